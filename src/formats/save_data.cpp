/*
 * Saves the shown recording. The chosen file's extension picks a format, and the displayed
 * recording with its edits is written in it. The patient record then goes into the slot of the
 * first sample's ID. SavedFileWritten reads back from the returned messages whether the file
 * itself was written.
 */
#include "formats/save_data.h"

#include "formats/file_formats.h"

namespace nivarel {

std::string ProposedSaveName(const RecordingStore& store) {
  return "ID " + std::to_string(store.g_Patient.nId) + "  Name " +
         FieldText(store.g_Patient.szName);
}

std::vector<Message> SaveData(RecordingStore& store,
                              const std::optional<std::filesystem::path>& chosen,
                              const PatientFile& patients, const Settings& settings,
                              const ProgressReport& progress, const NightEdits& edits) {
  // The first sample's ID decides both the .dat warning and which patient slot is written.
  const int firstId = store.g_Samples[0].byId;
  // A cancelled dialog or an unknown extension writes no file, but the slot is still stored below.
  if (const FileFormat* format = chosen ? FileFormatOf(*chosen) : nullptr) {
    if (auto failure =
            WriteInFormat(*format, DisplayedRecording(store, edits), settings, *chosen, progress)) {
      // A write failure returns at once, alone, so the slot is not touched.
      return {*failure};
    }
    // Only a .dat file keeps the ID, so only there does an ID without a slot deserve a word.
    if (format->extension == "dat" && !IsTableId(firstId)) return {MessageId::kPatientIdInvalid};
  }
  if (IsTableId(firstId)) {
    if (const WriteResult stored = patients.StorePatientSlot(store, firstId); !stored) {
      return {Message(MessageId::kCantOpenPatientFile, stored.reason())};
    }
  }
  return {};
}

// The two messages that can only come after the write step count as written.
bool SavedFileWritten(const std::vector<Message>& messages) {
  return messages.empty() || messages.front().id == MessageId::kPatientIdInvalid ||
         messages.front().id == MessageId::kCantOpenPatientFile;
}

}  // namespace nivarel
