#include "formats/recording_files.h"

#include "formats/file_formats.h"
#include "store/file_io.h"
#include "store/saved_data.h"

namespace nivarel {
namespace {

// A sleep lab's EDF file with many fast signals can run to hundreds of megabytes; past this a
// file is no recording.
constexpr std::size_t kMaxRecordingFileSize = std::size_t{1} << 30;

OpenFault FaultIn(const std::filesystem::path& path, const ReadFault& fault) {
  std::string text = path.filename().string();
  if (fault.line > 0) text += ", line " + std::to_string(fault.line);
  return {MessageId::kCantOpenFile, text + ": " + fault.text};
}

std::optional<OpenFault> ShowForeignNight(RecordingStore& store, const std::filesystem::path& path,
                                          ReadNight night, const PatientFile& patients) {
  if (night.samples.empty()) return FaultIn(path, {0, "the file holds no readings"});
  const int id = patients.FirstFreeId(store);
  if (id == 0) {
    return FaultIn(path, {0, "every recording ID from 1 to " + std::to_string(kIdCount) +
                                 " is in use; delete a patient's information to free one"});
  }
  for (SampleRecord& sample : night.samples) sample.byId = static_cast<std::uint8_t>(id);
  store.ReplaceSamples(night.samples, std::move(night.motion));
  store.g_Patient = PatientRecord{};
  store.g_Patient.nId = id;
  SetFieldText(store.g_Patient.szName, night.patientName);
  store.g_nViewPage = 0;
  return std::nullopt;
}

}  // namespace

std::optional<OpenFault> OpenRecording(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients) {
  const auto bytes = ReadRegularFile(path, kMaxRecordingFileSize);
  if (!bytes) return OpenFault{};
  const FileFormat& format = FormatOfContent(*bytes);
  ReadOutcome outcome = format.read(*bytes);
  if (const auto* fault = std::get_if<ReadFault>(&outcome)) {
    // A file no format recognises and that is no .dat file either is no recording at all.
    return format.recognises ? FaultIn(path, *fault) : OpenFault{};
  }
  ReadNight& night = std::get<ReadNight>(outcome);
  if (!night.id) return ShowForeignNight(store, path, std::move(night), patients);
  ShowSavedRecording(store,
                     SavedRecording{static_cast<std::uint8_t>(*night.id), std::move(night.samples),
                                    std::move(*night.title)},
                     patients);
  return std::nullopt;
}

}  // namespace nivarel
