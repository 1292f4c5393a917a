#include "formats/file_formats.h"

#include "analysis/statistics.h"
#include "formats/edf_export.h"
#include "formats/text_export.h"
#include "formats/xls_export.h"
#include "formats/xlsx_export.h"
#include "store/dat_file.h"
#include "store/file_io.h"

namespace nivarel {
namespace {

bool WriteDat(const Recording& recording, const Settings&, const std::filesystem::path& path,
              const ProgressReport&) {
  return WriteDatFile(recording, path);
}

bool WriteText(const Recording& recording, const Settings& settings,
               const std::filesystem::path& path, const ProgressReport&) {
  return ExportText(recording, settings.Read(kUnitSetup), path);
}

bool WriteXls(const Recording& recording, const Settings& settings,
              const std::filesystem::path& path, const ProgressReport& progress) {
  return ExportXls(recording, settings.Read(kUnitSetup), path, progress);
}

bool WriteXlsx(const Recording& recording, const Settings& settings,
               const std::filesystem::path& path, const ProgressReport& progress) {
  return ExportXlsx(recording, settings.Read(kUnitSetup), path, progress);
}

// The EDF+ file carries the events found with the thresholds of the settings file.
bool WriteEdf(const Recording& recording, const Settings& settings,
              const std::filesystem::path& path, const ProgressReport&) {
  AnalysisResults results;
  ComputeStatistics(recording.samples, ReadAnalysisThresholds(settings), results);
  return ExportEdf(recording, results, path);
}

constexpr FileFormat kFileFormats[] = {
    {"dat", "(*.dat)", WriteDat},
    {"txt", "(*.txt)", WriteText},
    {"xls", "(*.xls)", WriteXls},
    {"xlsx", "(*.xlsx)", WriteXlsx},
    {"edf", "(*.edf)", WriteEdf, EdfCannotHold},
};

}  // namespace

std::span<const FileFormat> FileFormats() {
  return kFileFormats;
}

std::optional<MessageId> WriteInFormat(const FileFormat& format, const Recording& recording,
                                       const Settings& settings, const std::filesystem::path& path,
                                       const ProgressReport& progress) {
  if (format.cannotHold) {
    if (auto why = format.cannotHold(recording)) return why;
  }
  if (!format.write(recording, settings, path, progress)) return MessageId::kCantCreateFile;
  return std::nullopt;
}

const FileFormat* FileFormatOf(const std::filesystem::path& path) {
  const std::string extension = FileExtension(path);
  for (const FileFormat& format : kFileFormats) {
    if (format.extension == extension) return &format;
  }
  return nullptr;
}

}  // namespace nivarel
