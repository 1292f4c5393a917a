#pragma once

#include <filesystem>
#include <optional>

#include "store/messages.h"
#include "store/night_edits.h"
#include "store/progress.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::app {

// The whole night as one PDF on A4 paper: the analysis page, the clinical summary page, the list
// of desaturations (time, duration, depth), then every trend page of the recording in order, drawn
// as the print path draws them. The file replaces `path` only once it is complete. nullopt on
// success, else the message to show. `progress` hears the pages drawn of the pages to draw.
std::optional<MessageId> WriteNightReport(const RecordingStore& store, const NightEdits& edits,
                                          const Settings& settings, const StringTable& strings,
                                          const std::filesystem::path& path,
                                          const ProgressReport& progress = {});

}  // namespace nivarel::app
