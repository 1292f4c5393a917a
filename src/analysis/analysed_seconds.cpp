#include "analysis/analysed_seconds.h"

#include <algorithm>

namespace nivarel {

int AnalysedSeconds::Count() const {
  int count = 0;
  for (const SecondSpan& span : spans) count += span.Length();
  return count;
}

AnalysisEdits AnalysisEditsOf(const NightEdits& edits) {
  AnalysisEdits analysis;
  if (edits.lightsOff) analysis.period.begin = edits.lightsOff->second;
  if (edits.lightsOn) analysis.period.end = edits.lightsOn->second;
  for (const ExcludedStretch& s : edits.excluded) analysis.excluded.push_back({s.start, s.end});
  return analysis;
}

bool IsAnalysed(const AnalysisEdits& edits, int second, int recordingSeconds) {
  if (second < 0 || second >= recordingSeconds) return false;
  if (second < edits.period.begin || second >= edits.period.end) return false;
  for (const SecondSpan& s : edits.excluded) {
    if (second >= s.begin && second < s.end) return false;
  }
  return true;
}

AnalysisEdits EditsFrom(const AnalysisEdits& edits, int first) {
  const auto shifted = [first](int second) {
    return second == kRecordingEnd ? kRecordingEnd : second - first;
  };
  AnalysisEdits from{{shifted(edits.period.begin), shifted(edits.period.end)}, {}};
  for (const SecondSpan& s : edits.excluded)
    from.excluded.push_back({s.begin - first, s.end - first});
  return from;
}

AnalysedSeconds ResolveAnalysedSeconds(const AnalysisEdits& edits, int recordingSeconds) {
  const int first = std::clamp(edits.period.begin, 0, recordingSeconds);
  const int end = std::clamp(edits.period.end, first, recordingSeconds);
  std::vector<SecondSpan> excluded;
  for (const SecondSpan& span : edits.excluded) {
    const SecondSpan clipped{std::max(span.begin, first), std::min(span.end, end)};
    if (clipped.Length() > 0) excluded.push_back(clipped);
  }
  std::sort(excluded.begin(), excluded.end(),
            [](const SecondSpan& a, const SecondSpan& b) { return a.begin < b.begin; });
  AnalysedSeconds analysed;
  analysed.outsidePeriod = recordingSeconds - (end - first);
  int next = first;  // the first second not yet placed
  for (const SecondSpan& span : excluded) {
    if (span.begin > next) analysed.spans.push_back({next, span.begin});
    analysed.excluded += std::max(span.end, next) - std::max(span.begin, next);
    next = std::max(next, span.end);
  }
  if (end > next) analysed.spans.push_back({next, end});
  return analysed;
}

}  // namespace nivarel
