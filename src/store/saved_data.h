#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dat_file.h"
#include "store/messages.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/string_table.h"

namespace nivarel {

// The Open Saved Data command after its dialog. On failure the store is untouched and the
// message is returned; on success the recording, title and patient record are replaced (the
// record holds only the ID when the patient file has nothing for it).
std::optional<MessageId> OpenSavedData(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients);

// Makes a recording read from a .dat file the one on display: its samples and title, the ID
// byte as the patient's ID with that ID's patient slot loaded.
void ShowSavedRecording(RecordingStore& store, SavedRecording recording,
                        const PatientFile& patients);

// The lines of the "Open other ID data" list, one for each downloaded ID in ascending order.
std::vector<std::string> OtherIdLines(const RecordingStore& store, const StringTable& strings);

// Makes a downloaded ID the recording on display, with its stored patient record if any.
void ChooseOtherId(RecordingStore& store, int id, const PatientFile& patients);

}  // namespace nivarel
