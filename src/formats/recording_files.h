#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/messages.h"
#include "store/patient_file.h"
#include "store/recording_store.h"

namespace nivarel {

// Why a recording could not be opened: the message "can't open the file" for a file that cannot
// be read or is no recording at all, or a text that names the file (and its line) and says what
// is wrong.
struct OpenFault {
  MessageId message = MessageId::kCantOpenFile;
  std::string text;  // empty: the message says it
};

// Opens any recording the program reads, whatever its name: our .dat file (its ID, title and
// patient slot, as Open Saved Data does) or another program's night, which gets the first free
// recording ID, an empty patient record (with the name the file gives, if any) and keeps the
// report title. On a fault the store is left exactly as it was.
std::optional<OpenFault> OpenRecording(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients);

}  // namespace nivarel
