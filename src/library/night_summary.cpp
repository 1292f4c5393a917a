#include "library/night_summary.h"

#include "analysis/analysed_seconds.h"
#include "formats/file_formats.h"
#include "formats/recording_files.h"
#include "store/edits_sidecar.h"
#include "store/records.h"
#include "store/sample_time_text.h"
#include "store/sha256.h"

namespace nivarel {
namespace {

std::string FormatOfFile(const std::filesystem::path& path) {
  const FileFormat* format = RecordingFormat(path);
  return format ? std::string(FormatName(*format)) : std::string();
}

}  // namespace

std::variant<NightSummary, std::string> SummariseNight(const std::filesystem::path& path,
                                                       const PatientFile& patients,
                                                       const std::filesystem::path& userDataFolder,
                                                       const std::atomic<bool>* stop) {
  RecordingStore store;
  if (const auto fault = OpenRecording(store, path, patients, stop)) {
    return fault->text.empty() ? std::string(DefaultMessageText(fault->message)) : fault->text;
  }
  const Recording recording = DisplayedRecording(store);
  if (recording.samples.empty()) return std::string("the file holds no readings");
  const auto identity = IdentifyFile(path, stop);
  if (!identity) return std::string(DefaultMessageText(MessageId::kCantOpenFile));
  NightSummary night;
  night.contentHash = identity->sha256;
  night.fileBytes = identity->bytes;
  const SidecarLoad sidecar = LoadSidecar(path, *identity, userDataFolder);
  const NightEdits edits = sidecar.state == SidecarState::kApplied ? sidecar.edits : NightEdits{};
  if (sidecar.state == SidecarState::kOtherRecording || sidecar.state == SidecarState::kDamaged) {
    night.editsFault = sidecar.message;
  }
  night.editsHash = AnalysisEditsHash(edits);
  night.format = FormatOfFile(path);
  night.start = SampleIsoDateTimeText(recording.samples.front());
  night.end = SampleIsoDateTimeText(recording.samples.back());
  night.patientName = FieldText(recording.patient.szName);
  night.samples = static_cast<int>(recording.samples.size());
  night.clinical = ComputeClinicalFigures(store, AnalysisEditsOf(edits));
  return night;
}

}  // namespace nivarel
