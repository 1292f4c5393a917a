#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sha256.h"

namespace nivarel {

// Who made an edit and when: the login name and the time in UTC as "YYYY-MM-DDThh:mm:ssZ".
struct EditStamp {
  std::string when;
  std::string who;

  friend bool operator==(const EditStamp&, const EditStamp&) = default;
};

// The stamp of an edit made now by the user running the program.
EditStamp StampNow();
EditStamp StampAt(std::time_t time, std::string who);

// The reasons offered for excluding a stretch; any other text may be given too.
inline constexpr std::string_view kExclusionReasons[] = {"probe off", "artefact", "awake", "other"};

// Seconds from the recording's first sample: `start` included, `end` not.
struct ExcludedStretch {
  int start = 0;
  int end = 0;
  std::string reason;
  EditStamp stamp;

  friend bool operator==(const ExcludedStretch&, const ExcludedStretch&) = default;
};

// Lights off or lights on: a second from the recording's first sample.
struct PeriodMark {
  int second = 0;
  EditStamp stamp;

  friend bool operator==(const PeriodMark&, const PeriodMark&) = default;
};

// What the night report prints about the patient and the reading of the night; free texts.
struct ReportDetails {
  std::string dateOfBirth;
  std::string recordNumber;
  std::string reviewer;
  std::string interpretation;  // may hold several lines
  EditStamp stamp;             // the last change of any of them

  bool Empty() const;
  friend bool operator==(const ReportDetails&, const ReportDetails&) = default;
};

// A reader's corrections of one night. Lights off before lights on; without either the analysis
// runs from the first or to the last second.
struct NightEdits {
  std::optional<PeriodMark> lightsOff;
  std::optional<PeriodMark> lightsOn;
  std::vector<ExcludedStretch> excluded;  // in the order they were made
  ReportDetails report;

  bool Empty() const;
  friend bool operator==(const NightEdits&, const NightEdits&) = default;
};

// The edits a reader makes; each returns false, and leaves the edits as they were, for one that
// is out of order: lights off at or after lights on (or the other way round), an empty stretch,
// nothing excluded where a stretch is to be included again, an index past the list.
bool SetLightsOff(NightEdits& edits, int second, const EditStamp& stamp);
bool SetLightsOn(NightEdits& edits, int second, const EditStamp& stamp);
bool ExcludeStretch(NightEdits& edits, int start, int end, std::string reason,
                    const EditStamp& stamp);
// Takes the seconds from `start` to before `end` out of every excluded stretch; a stretch cut in
// two keeps its reason and stamp in both parts.
bool IncludeAgain(NightEdits& edits, int start, int end);
bool RemoveExclusion(NightEdits& edits, std::size_t index);
// The excluded stretch covering `second`, if any (the last made when several do).
std::optional<std::size_t> ExclusionAt(const NightEdits& edits, int second);

// A hash of what the edits change about the analysis (period and excluded stretches, not who or
// when, nor the report details): figures computed with edits of the same hash are the same. The
// hash of no edits is that of an empty text.
std::string AnalysisEditsHash(const NightEdits& edits);

}  // namespace nivarel
