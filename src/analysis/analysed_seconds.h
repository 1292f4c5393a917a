#pragma once

#include <limits>
#include <vector>

#include "store/night_edits.h"

namespace nivarel {

// Seconds from the recording's first, `begin` included, `end` not.
struct SecondSpan {
  int begin = 0;
  int end = 0;

  int Length() const { return end > begin ? end - begin : 0; }
  friend bool operator==(const SecondSpan&, const SecondSpan&) = default;
};

// An end past any recording: a period that runs to the recording's last second.
inline constexpr int kRecordingEnd = std::numeric_limits<int>::max();

// The night's edits as the analysis takes them: the analysis period (lights off to lights on)
// and the stretches a reader excluded. The default analyses the whole recording. Spans may
// overlap, come in any order and reach past the recording; they are clipped to it.
struct AnalysisEdits {
  SecondSpan period{0, kRecordingEnd};
  std::vector<SecondSpan> excluded;

  friend bool operator==(const AnalysisEdits&, const AnalysisEdits&) = default;
};

// The period and the excluded stretches of a night's edits.
AnalysisEdits AnalysisEditsOf(const NightEdits& edits);

// The same edits as seen from second `first` of the recording: for the figures of a part of it.
AnalysisEdits EditsFrom(const AnalysisEdits& edits, int first);

// The seconds of a recording that are analysed, and how many are not for each reason.
struct AnalysedSeconds {
  std::vector<SecondSpan> spans;  // in order, apart, none empty
  int outsidePeriod = 0;          // before lights off or after lights on
  int excluded = 0;               // inside the period and excluded

  int Count() const;
};

AnalysedSeconds ResolveAnalysedSeconds(const AnalysisEdits& edits, int recordingSeconds);

// Whether second `second` of a recording of `recordingSeconds` seconds is analysed.
bool IsAnalysed(const AnalysisEdits& edits, int second, int recordingSeconds);

}  // namespace nivarel
