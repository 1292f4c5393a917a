#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/messages.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/settings.h"

namespace nivarel {

// The file name the save dialog proposes: "ID <n>  Name <name>".
std::string ProposedSaveName(const RecordingStore& store);

// The Save Data command after its dialog: `chosen` is the picked file, nullopt when cancelled.
// The extension decides the format (case-sensitive): "dat", "txt" (text export) or "xls"
// (workbook); the patient record is then written into the slot of the first sample's ID.
// "UnitSetup" for the exports' header is read from `settings`. Returns the messages to show.
std::vector<MessageId> SaveData(RecordingStore& store,
                                const std::optional<std::filesystem::path>& chosen,
                                const PatientFile& patients, const Settings& settings = Settings());

// Writes the recording on display as a .dat file; false when the file could not be written.
bool WriteDatFile(const RecordingStore& store, const std::filesystem::path& path);

// The Open Saved Data command after its dialog. On failure the store is untouched and the
// message is returned; on success the recording, title and patient record are replaced.
std::optional<MessageId> OpenSavedData(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients);

// The lines of the "Open other ID data" list, one for each downloaded ID in ascending order.
std::vector<std::string> OtherIdLines(const RecordingStore& store);

// The ID a line of that list stands for.
int IdFromOtherIdLine(std::string_view line);

// Makes a downloaded ID the recording on display, with its stored patient record if any.
void ChooseOtherId(RecordingStore& store, int id, const PatientFile& patients);

}  // namespace nivarel
