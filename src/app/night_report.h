#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/messages.h"
#include "store/night_edits.h"
#include "store/progress.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::app {

// What a night report says beyond the recording: where the night came from and the night's
// edits (analysis period, excluded stretches, report details).
struct NightReportOptions {
  std::string fileName;  // the night's file name; empty for a recording just downloaded
  NightEdits edits;
  // The date printed beside the reviewer; empty: the day the report details were last saved.
  std::string reviewDate;
  bool summaryOnly = false;  // the two summary pages alone
};

// The whole night as one PDF on A4 paper: the two pages of the overnight oximetry summary, then
// the analysis page, the clinical page, the whole night's review page, the list of desaturations
// and every trend page of the recording, each under a caption that names its rule. Every page
// carries the identification line and "page x of y". The file replaces `path` only once it is
// complete. nullopt on success, else the message to show. `progress` hears the pages drawn of the
// pages to draw.
std::optional<Message> WriteNightReport(const RecordingStore& store, const Settings& settings,
                                        const StringTable& strings,
                                        const std::filesystem::path& path,
                                        const NightReportOptions& options,
                                        const ProgressReport& progress = {});

}  // namespace nivarel::app
