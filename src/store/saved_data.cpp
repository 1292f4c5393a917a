#include "store/saved_data.h"

#include <cstdio>

#include "store/dat_file.h"

namespace nivarel {

std::optional<MessageId> OpenSavedData(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients) {
  auto recording = ReadDatFile(path);
  if (!recording) return MessageId::kCantOpenFile;
  store.g_Patient.nId = recording->id;
  store.ReplaceSamples(recording->samples);
  store.g_strReportTitle = std::move(recording->title);
  patients.LoadPatientSlot(store, recording->id - 1);
  store.g_nViewPage = 0;
  return std::nullopt;
}

std::vector<std::string> OtherIdLines(const RecordingStore& store) {
  std::vector<std::string> lines;
  for (int id = 1; id <= kIdCount; ++id) {
    const int count = store.g_nIdSampleCount[id - 1];
    if (count <= 0) continue;
    char line[64];
    std::snprintf(line, sizeof line, "ID %3d     total %10d Groups", id, count);
    lines.emplace_back(line);
  }
  return lines;
}

int IdFromOtherIdLine(std::string_view line) {
  const std::string_view head = line.substr(0, 6);
  const std::string_view tail = head.substr(head.size() > 4 ? head.size() - 4 : 0);
  int id = 0;
  for (char c : tail) {
    if (c >= '0' && c <= '9') id = id * 10 + (c - '0');
  }
  return id;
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
