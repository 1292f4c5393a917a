#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_source.h"
#include "formats/night_samples.h"
#include "store/messages.h"
#include "store/progress.h"
#include "store/recording.h"
#include "store/settings.h"
#include "store/write_result.h"

namespace nivarel {

// One kind of file a recording can be saved as, opened from, or both; a new format is one more
// row of the table behind FileFormats().
//
// The writer reads what it needs from the settings file when it runs ("UnitSetup" for the
// patient texts, the analysis thresholds for the events of an EDF+ file) and returns why the file
// could not be written, if it could not; an existing file is then left as it was. The workbook
// writers tell `progress` how far they have come.
//
// A reader knows its files by their content: `recognises` looks for the format's mark (an EDF
// header, a CSV header line, a binary header) in the first kRecognitionBytes of a file; the one
// format without a mark, our own .dat, is tried when no other format recognises a file. `read`
// takes the file from its first byte.
struct FileFormat {
  std::string_view extension;   // without the dot; a saved file's name must end in exactly this
  std::string_view caption;     // the file type as the save dialog lists it; empty: not written
  std::string_view openFilter;  // the file type as the open dialog lists it; empty: not read
  WriteResult (*write)(const Recording& recording, const Settings& settings,
                       const std::filesystem::path& path, const ProgressReport& progress);
  // Why the format cannot hold `recording`, asked before writing; null when it holds any.
  std::optional<MessageId> (*cannotHold)(const Recording& recording);
  bool (*recognises)(std::span<const std::uint8_t> head);
  ReadOutcome (*read)(ByteSource& source);
};

// How much of a file's start its format is known by: more than any header line of a CSV file
// the readers take.
inline constexpr std::size_t kRecognitionBytes = 8192;

// Writes `recording` in `format`: nullopt when written, else the message that says why not
// ("Can't create the file" with the reason the write failed, unless the format cannot hold the
// recording; nothing is created then). `progress` hears how far a workbook's rows are.
std::optional<Message> WriteInFormat(const FileFormat& format, const Recording& recording,
                                     const Settings& settings, const std::filesystem::path& path,
                                     const ProgressReport& progress = {});

// Every format: first those a recording can be saved as, in the save dialog's order.
std::span<const FileFormat> FileFormats();

// The formats a recording can be saved as, in the order the save dialog lists them: "(*.dat)",
// "(*.txt)", "(*.xls)", "(*.xlsx)", "(*.edf)".
std::vector<const FileFormat*> SaveFormats();

// The format a recording is saved as when the name of `path` ends in its extension
// (case-sensitive), or null.
const FileFormat* FileFormatOf(const std::filesystem::path& path);

// The format that reads a file starting with `head` (its first kRecognitionBytes): the one that
// recognises it, else our own .dat.
const FileFormat& FormatOfContent(std::span<const std::uint8_t> head);

// The file types of the open dialog: "All recordings(...)" with the patterns of every readable
// format, then one type per readable format ("Data file(*.dat)" first).
std::vector<std::string> OpenFilters();

// The file-name patterns of every readable format, once each: "*.dat", "*.edf", ….
std::vector<std::string> OpenPatterns();

// A readable format's name as the open dialog lists it, without its pattern: "Data file".
std::string_view FormatName(const FileFormat& format);

}  // namespace nivarel
