#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "store/messages.h"
#include "store/progress.h"
#include "store/recording.h"
#include "store/settings.h"

namespace nivarel {

// One kind of file a recording can be saved as. The writer reads what it needs from the
// settings file when it runs ("UnitSetup" for the patient texts, the analysis thresholds for the
// events of an EDF+ file) and returns false when the file could not be written; an existing file
// is then left as it was. The workbook writers tell `progress` how far they have come.
struct FileFormat {
  std::string_view extension;  // without the dot; a file name must end in exactly this
  std::string_view caption;    // the file type as the save dialog lists it
  bool (*write)(const Recording& recording, const Settings& settings,
                const std::filesystem::path& path, const ProgressReport& progress);
  // Why the format cannot hold `recording`, asked before writing; null when it holds any.
  std::optional<MessageId> (*cannotHold)(const Recording& recording) = nullptr;
};

// Writes `recording` in `format`: nullopt when written, else the message that says why not
// ("Can't create the file" unless the format cannot hold the recording; nothing is created
// then). `progress` hears how far a workbook's rows are.
std::optional<MessageId> WriteInFormat(const FileFormat& format, const Recording& recording,
                                       const Settings& settings, const std::filesystem::path& path,
                                       const ProgressReport& progress = {});

// Every format, in the order the save dialog lists them: "(*.dat)", "(*.txt)", "(*.xls)",
// "(*.xlsx)", "(*.edf)".
std::span<const FileFormat> FileFormats();

// The format whose extension the name of `path` ends in (case-sensitive), or null.
const FileFormat* FileFormatOf(const std::filesystem::path& path);

}  // namespace nivarel
