/*
 * Keeps the table of file formats and answers questions from it. These cover which formats the
 * save dialog offers (rows with a writer), which writable format a name's extension selects, which
 * reader takes a file judged by its first bytes, and the open dialog's filter strings. Each writer
 * row adapts one exporter to the shared signature, reading the unit setting or running the
 * analysis as that exporter needs. WriteInFormat asks cannotHold before it writes, so a refused
 * recording creates no file. Table order matters throughout: save formats are listed and matched
 * in it, the first recognising reader wins, and the open filters follow it.
 */
#include "formats/file_formats.h"

#include <algorithm>

#include "analysis/statistics.h"
#include "formats/csv_nights.h"
#include "formats/edf_export.h"
#include "formats/edf_night.h"
#include "formats/ring_file.h"
#include "formats/text_export.h"
#include "formats/xls_export.h"
#include "formats/xlsx_export.h"
#include "store/dat_file.h"
#include "store/file_io.h"

namespace nivarel {
namespace {

WriteResult WriteDat(const Recording& recording, const Settings&, const std::filesystem::path& path,
                     const ProgressReport&) {
  return WriteDatFile(recording, path);
}

ReadOutcome ReadDat(ByteSource& source) {
  // Reading one byte past the limit tells a file over the limit from one exactly at it, without
  // reading the whole of an oversized file.
  const std::vector<std::uint8_t> bytes = ReadBytes(source, kMaxDatFileSize + 1);
  if (bytes.size() > kMaxDatFileSize) {
    return ReadFault{0, "it is larger than any data file Nivarel saves"};
  }
  auto decoded = DecodeDatFileOrSayWhy(bytes);
  if (auto* why = std::get_if<std::string>(&decoded)) return ReadFault{0, std::move(*why)};
  auto& saved = std::get<SavedRecording>(decoded);
  // A .dat night brings its own ID and title but no patient name or motion.
  return ReadNight{std::move(saved.samples), saved.id, std::move(saved.title), {}};
}

WriteResult WriteText(const Recording& recording, const Settings& settings,
                      const std::filesystem::path& path, const ProgressReport&) {
  return ExportText(recording, settings.Read(kUnitSetup), path);
}

WriteResult WriteXls(const Recording& recording, const Settings& settings,
                     const std::filesystem::path& path, const ProgressReport& progress) {
  return ExportXls(recording, settings.Read(kUnitSetup), path, progress);
}

WriteResult WriteXlsx(const Recording& recording, const Settings& settings,
                      const std::filesystem::path& path, const ProgressReport& progress) {
  return ExportXlsx(recording, settings.Read(kUnitSetup), path, progress);
}

// The EDF+ file carries the events found with the thresholds of the settings file.
WriteResult WriteEdf(const Recording& recording, const Settings& settings,
                     const std::filesystem::path& path, const ProgressReport&) {
  AnalysisResults results;
  // The events are computed here from the thresholds in settings, so the EDF+ file does not depend
  // on any analysis already held for the recording.
  ComputeStatistics(recording.samples, ReadAnalysisThresholds(settings), results);
  return ExportEdf(recording, results, path);
}

// A row with a null write is never offered for saving. The .dat row is the only readable row with
// a null recognises, which makes it the fallback reader. The three "csv" rows have no writer, so
// FileFormatOf never selects them.
constexpr FileFormat kFileFormats[] = {
    {"dat", "(*.dat)", "Data file(*.dat)", WriteDat, nullptr, nullptr, ReadDat},
    {"txt", "(*.txt)", "", WriteText, nullptr, nullptr, nullptr},
    {"xls", "(*.xls)", "", WriteXls, nullptr, nullptr, nullptr},
    {"xlsx", "(*.xlsx)", "", WriteXlsx, nullptr, nullptr, nullptr},
    {"edf", "(*.edf)", "EDF/EDF+ file(*.edf)", WriteEdf, EdfCannotHold, IsEdf, ReadEdf},
    {"csv", "", "Ring/wrist oximeter phone app CSV(*.csv)", nullptr, nullptr, IsPhoneAppCsv,
     ReadPhoneAppCsv},
    {"csv", "", "Ring/wrist oximeter desktop app CSV(*.csv)", nullptr, nullptr, IsDesktopAppCsv,
     ReadDesktopAppCsv},
    {"csv", "", "Fingertip logger CSV(*.csv)", nullptr, nullptr, IsFingertipCsv, ReadFingertipCsv},
    // Named by its start time, "20231026224836", without an extension: "20" and twelve "?"
    // (escaped, as two question marks before a bracket would make a trigraph).
    {"", "", "Ring recorder file(20\?\?\?\?\?\?\?\?\?\?\?\?)", nullptr, nullptr, IsRingFile,
     ReadRingFile},
};

// "*.dat" of "Data file(*.dat)".
std::string_view PatternOf(std::string_view filter) {
  // The pattern runs from after the last '(' to just before the final character. For "Data
  // file(*.dat)", open is 9, giving substr(10, 5) = "*.dat". Every non-empty openFilter in the
  // table contains '('.
  const auto open = filter.rfind('(');
  return filter.substr(open + 1, filter.size() - open - 2);
}

}  // namespace

std::span<const FileFormat> FileFormats() {
  return kFileFormats;
}

std::optional<Message> WriteInFormat(const FileFormat& format, const Recording& recording,
                                     const Settings& settings, const std::filesystem::path& path,
                                     const ProgressReport& progress) {
  // Asked before write, so a recording the format cannot hold leaves any existing file untouched.
  if (format.cannotHold) {
    if (auto why = format.cannotHold(recording)) return *why;
  }
  const WriteResult written = format.write(recording, settings, path, progress);
  if (!written) return Message(MessageId::kCantCreateFile, written.reason());
  return std::nullopt;
}

std::vector<const FileFormat*> SaveFormats() {
  std::vector<const FileFormat*> formats;
  for (const FileFormat& format : kFileFormats) {
    if (format.write) formats.push_back(&format);
  }
  return formats;
}

const FileFormat* FileFormatOf(const std::filesystem::path& path) {
  const std::string extension = FileExtension(path);
  // Only writable rows are searched, with an exact comparison, so "TXT" or "csv" gives null.
  for (const FileFormat* format : SaveFormats()) {
    if (format->extension == extension) return format;
  }
  return nullptr;
}

const FileFormat& FormatOfContent(std::span<const std::uint8_t> head) {
  const FileFormat* unmarked = nullptr;
  // The first recognising row wins. A readable row without a recogniser is remembered and returned
  // only when no row recognises the head.
  for (const FileFormat& format : kFileFormats) {
    if (!format.read) continue;
    if (format.recognises && format.recognises(head)) return format;
    if (!format.recognises) unmarked = &format;
  }
  return *unmarked;
}

std::vector<std::string> OpenPatterns() {
  std::vector<std::string> patterns;
  for (const FileFormat& format : kFileFormats) {
    if (format.openFilter.empty()) continue;
    const std::string pattern(PatternOf(format.openFilter));
    // The three CSV rows all give "*.csv", which is kept once, so the patterns are "*.dat",
    // "*.edf", "*.csv" and the ring recorder's pattern.
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
      patterns.push_back(pattern);
    }
  }
  return patterns;
}

std::vector<std::string> OpenFilters() {
  // The first entry is reserved here and filled after the per-format filters are collected.
  std::vector<std::string> filters{""};
  for (const FileFormat& format : kFileFormats) {
    if (!format.openFilter.empty()) filters.emplace_back(format.openFilter);
  }
  const std::vector<std::string> patterns = OpenPatterns();
  filters.front() = "All recordings(";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    filters.front() += (i ? " " : "") + patterns[i];
  }
  filters.front() += ")";
  return filters;
}

std::string_view FormatName(const FileFormat& format) {
  // Everything before the last '(', so "Data file(*.dat)" gives "Data file".
  return format.openFilter.substr(0, format.openFilter.rfind('('));
}

}  // namespace nivarel
