#include "store/saved_data.h"

#include "store/id_total_line.h"

namespace nivarel {

std::optional<MessageId> OpenSavedData(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients) {
  auto recording = ReadDatFile(path);
  if (!recording) return MessageId::kCantOpenFile;
  ShowSavedRecording(store, std::move(*recording), patients);
  return std::nullopt;
}

void ShowSavedRecording(RecordingStore& store, SavedRecording recording,
                        const PatientFile& patients) {
  // The slot may hold nothing for this ID: the previous recording's patient must not stay.
  store.g_Patient = PatientRecord{};
  store.g_Patient.nId = recording.id;
  store.ReplaceSamples(recording.samples);
  store.g_strReportTitle = std::move(recording.title);
  patients.LoadPatientSlot(store, recording.id - 1);
  store.g_nViewPage = 0;
}

std::vector<std::string> OtherIdLines(const RecordingStore& store, const StringTable& strings) {
  std::vector<std::string> lines;
  for (int id = 1; id <= kIdCount; ++id) {
    const int count = store.g_nIdSampleCount[id - 1];
    if (count > 0) lines.push_back(IdTotalLine(id, count, strings));
  }
  return lines;
}

void ChooseOtherId(RecordingStore& store, int id, const PatientFile& patients) {
  store.g_Patient = PatientRecord{};
  store.SelectRecording(id);
  if (IsTableId(id) && store.g_IdState[id - 1].bPatientStored == 1) {
    patients.LoadPatientSlot(store, id - 1);
  }
  store.g_nViewPage = 0;
}

}  // namespace nivarel
