#include "library/night_summary.h"

#include "formats/file_formats.h"
#include "formats/recording_files.h"
#include "store/file_io.h"
#include "store/records.h"
#include "store/sample_time_text.h"

namespace nivarel {
namespace {

// As OpenRecording allows: a sleep lab's EDF file runs to hundreds of megabytes.
constexpr std::size_t kMaxNightFileSize = std::size_t{1} << 30;

std::string FormatOfFile(const std::filesystem::path& path) {
  const auto bytes = ReadRegularFile(path, kMaxNightFileSize);
  return bytes ? std::string(FormatName(FormatOfContent(*bytes))) : std::string();
}

}  // namespace

std::variant<NightSummary, std::string> SummariseNight(const std::filesystem::path& path,
                                                       const PatientFile& patients) {
  RecordingStore store;
  if (const auto fault = OpenRecording(store, path, patients)) {
    return fault->text.empty() ? std::string(DefaultMessageText(fault->message)) : fault->text;
  }
  const Recording recording = DisplayedRecording(store);
  if (recording.samples.empty()) return std::string("the file holds no readings");
  NightSummary night;
  night.format = FormatOfFile(path);
  night.start = SampleIsoDateTimeText(recording.samples.front());
  night.end = SampleIsoDateTimeText(recording.samples.back());
  night.patientName = FieldText(recording.patient.szName);
  night.samples = static_cast<int>(recording.samples.size());
  night.clinical = ComputeClinicalFigures(store);
  return night;
}

}  // namespace nivarel
