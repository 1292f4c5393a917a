#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/night_files.h"
#include "library/night_library.h"
#include "store/patient_file.h"

namespace nivarel {

// Whose nights the files are: a patient of the library, a new one, or the one each recording
// names (found by name, else created).
struct PatientChoice {
  std::optional<std::int64_t> id;
  std::optional<std::string> newName;
  std::string nameless;  // the patient of a recording that names none; empty: refuse it
};

// A rebuilt library, or a folder added under the recordings' own names, keeps every night: those
// whose recording names nobody go to one patient of this name.
inline constexpr std::string_view kNamelessPatient = "Unnamed";

// The patient of a new night by `choice`; a new patient is created once and then reused. Nullopt
// with a reason when the recording names nobody and the choice has no patient for it.
std::optional<std::int64_t> PatientFor(NightLibrary& library, PatientChoice& choice,
                                       const NightSummary& night, std::string& why);

// "added", "already in the library", "found again", "read again", "not added".
std::string_view AddedText(AddResult result);

// Where a night is read from beside its file: the patient file that names a .dat file's patient
// and the user's data folder that may hold the night's edits.
struct NightSources {
  const PatientFile& patients;
  std::filesystem::path userDataFolder;
};

// How a batch of recordings went: a count of each outcome and every file not added, with why.
struct AddTally {
  std::size_t added = 0;
  std::size_t alreadyThere = 0;
  std::size_t reFound = 0;
  std::size_t reRead = 0;
  std::vector<UnreadableFile> notAdded;
  bool cancelled = false;
};

// One file's outcome, told as soon as it is known, in path order.
using AddReport = std::function<void(const std::filesystem::path&, const AddOutcome&)>;

// Reads the recordings on `jobs` threads and adds them to the library in path order, from the
// calling thread. Once `stop` is set no new file is read and the batch ends with the ones being
// read; the tally says it was cancelled.
AddTally AddRecordings(NightLibrary& library, const RecordingFiles& found, PatientChoice choice,
                       const NightSources& sources, unsigned jobs, const AddReport& report,
                       const std::atomic<bool>* stop = nullptr);

}  // namespace nivarel
