#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/messages.h"
#include "store/night_edits.h"
#include "store/patient_file.h"
#include "store/progress.h"
#include "store/recording_store.h"
#include "store/settings.h"

namespace nivarel {

// The file name the save dialog proposes: "ID <n>  Name <name>".
std::string ProposedSaveName(const RecordingStore& store);

// The Save Data command after its dialog: `chosen` is the picked file, nullopt when cancelled.
// The extension decides the format among SaveFormats() (case-sensitive); a name with any other
// extension writes no file. The patient record is then written into the slot of the first
// sample's ID. An EDF+ file annotates the night's `edits`. Returns the messages to show, with why
// a file could not be written. `progress` hears how far a workbook's rows are.
std::vector<Message> SaveData(RecordingStore& store,
                              const std::optional<std::filesystem::path>& chosen,
                              const PatientFile& patients, const Settings& settings = Settings(),
                              const ProgressReport& progress = {}, const NightEdits& edits = {});

// Whether the file SaveData was given is written, judged by the messages it returned: a file
// that was not written gives its one message, before the patient slot is tried.
bool SavedFileWritten(const std::vector<Message>& messages);

}  // namespace nivarel
