/*
 * Adds a batch of found recording files to a NightLibrary. AddRecordings has RunInOrder summarise
 * each file on the worker jobs and hand each result back by index. The library receives it with
 * PatientFor as the callback that chooses the patient, and each outcome is counted in an AddTally.
 * The PatientChoice is taken by value, so a patient created from it is reused for the rest of the
 * batch without changing the caller's choice.
 */
#include "library/night_adding.h"

#include <variant>

#include "library/ordered_batch.h"

namespace nivarel {
namespace {

Patient NamedPatient(const std::string& name) {
  Patient patient;
  patient.name = name;
  return patient;
}

void Count(AddTally& tally, AddResult result) {
  switch (result) {
    case AddResult::kAdded:
      ++tally.added;
      break;
    case AddResult::kAlreadyThere:
      ++tally.alreadyThere;
      break;
    case AddResult::kReFound:
      ++tally.reFound;
      break;
    case AddResult::kReRead:
      ++tally.reRead;
      break;
    case AddResult::kFailed:
      break;
  }
}

}  // namespace

std::optional<std::int64_t> PatientFor(NightLibrary& library, PatientChoice& choice,
                                       const NightSummary& night, std::string& why) {
  // A newName is spent on first use: its id replaces it, so later nights in the batch reuse that
  // patient.
  if (choice.newName) {
    choice.id = library.AddPatient(NamedPatient(*choice.newName));
    choice.newName.reset();
    // If the add fails, the choice is left with neither id nor newName, so later nights fall
    // through to the lookup by name.
    if (!choice.id) why = "the patient could not be added";
  }
  if (choice.id) return choice.id;
  // The recording's own name comes first; choice.nameless stands in only when the recording names
  // nobody.
  const std::string& name = night.patientName.empty() ? choice.nameless : night.patientName;
  if (name.empty()) {
    why = "the recording names no patient";
    return std::nullopt;
  }
  // An existing patient of that exact name is reused before a new one is created.
  if (const auto id = library.PatientNamed(name)) return id;
  const auto id = library.AddPatient(NamedPatient(name));
  if (!id) why = "the patient could not be added";
  return id;
}

std::string_view AddedText(AddResult result) {
  switch (result) {
    case AddResult::kAdded:
      return "added";
    case AddResult::kAlreadyThere:
      return "already in the library";
    case AddResult::kReFound:
      return "found again";
    case AddResult::kReRead:
      return "read again";
    case AddResult::kFailed:
      break;
  }
  return "not added";
}

AddTally AddRecordings(NightLibrary& library, const RecordingFiles& found, PatientChoice choice,
                       const NightSources& sources, unsigned jobs, const AddReport& report,
                       const std::atomic<bool>* stop) {
  AddTally tally;
  // Paths the search could not reach start the not-added list, ahead of the per-file failures.
  tally.notAdded = found.unreadable;
  using Read = std::variant<NightSummary, std::string>;
  RunInOrder<Read>(
      found.files.size(), jobs,
      [&](std::size_t i) {
        return SummariseNight(found.files[i], sources.patients, sources.userDataFolder);
      },
      [&](std::size_t i, Read&& read) {
        // A std::string in the variant is the reason summarising failed; it becomes the outcome's
        // message.
        const auto* night = std::get_if<NightSummary>(&read);
        const AddOutcome added =
            night ? library.AddNight(
                        [&](std::string& why) { return PatientFor(library, choice, *night, why); },
                        found.files[i], *night)
                  : AddOutcome{.message = std::get<std::string>(read)};
        if (added.result == AddResult::kFailed) {
          tally.notAdded.push_back({found.files[i], added.message});
        }
        // kFailed adds to no count, because those files are listed in notAdded instead.
        Count(tally, added.result);
        if (report) report(found.files[i], added);
      },
      stop);
  // cancelled reflects stop as it stands after the last file, so a stop set late still marks the
  // batch.
  tally.cancelled = stop && stop->load();
  return tally;
}

}  // namespace nivarel
