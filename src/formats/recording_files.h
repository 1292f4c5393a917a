#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "formats/night_samples.h"
#include "store/messages.h"
#include "store/patient_file.h"
#include "store/recording_store.h"

namespace nivarel {

struct FileFormat;

// Why a recording could not be opened: the message "can't open the file" alone for a file that
// is not there or may not be read, else a text that names the file and says what is wrong: "NAME,
// line 12: ..." for a recording that cannot be read, "NAME is not a recording Nivarel can read:
// ..." with what the file looked like for any other file.
struct OpenFault {
  MessageId message = MessageId::kCantOpenFile;
  std::string text;  // empty: the message says it
};

// "NAME is not a recording Nivarel can read: WHY".
std::string NotARecording(const std::filesystem::path& path, std::string_view why);

// Reads any recording the program reads, whatever its name, keeping no more of the file than
// the night it holds; the format is known by the file's start (UTF-16 text is read as the UTF-8
// text it holds). Setting `stop` (from another thread) ends the reading soon with the fault "can't
// open the file".
std::variant<ReadNight, OpenFault> ReadRecordingFile(const std::filesystem::path& path,
                                                     const std::atomic<bool>* stop = nullptr);

// The format a recording file is read as, known by its first kRecognitionBytes alone; null when
// the file cannot be opened.
const FileFormat* RecordingFormat(const std::filesystem::path& path);

// Opens any recording the program reads, whatever its name: our .dat file (its ID, title and
// patient slot, as Open Saved Data does) or another program's night, which gets the first free
// recording ID, an empty patient record (with the name the file gives, if any) and keeps the
// report title. On a fault the store is left exactly as it was. `stop` as for ReadRecordingFile.
std::optional<OpenFault> OpenRecording(RecordingStore& store, const std::filesystem::path& path,
                                       const PatientFile& patients,
                                       const std::atomic<bool>* stop = nullptr);

// The second half of OpenRecording, for a night read elsewhere (on another thread): makes the
// night read from `path` the store's recording, or leaves the store exactly as it was on a fault.
std::optional<OpenFault> ShowReadRecording(RecordingStore& store, const std::filesystem::path& path,
                                           ReadNight night, const PatientFile& patients);

}  // namespace nivarel
