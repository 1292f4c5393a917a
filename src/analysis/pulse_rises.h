#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "analysis/clinical_figures.h"
#include "store/records.h"

namespace nivarel {

// The rules of a pulse-rate rise, the pulse events of every page of ours (the README gives them
// with their reasons). A rise begins at a second whose valid pulse rate lies at least
// kPulseRiseBpm above the preceding level: the median of the valid rates of the
// kPulseRiseOnsetSeconds before it, when at least half of them are valid. So the rate got there
// within that many seconds.
inline constexpr int kPulseRiseBpm = 6;
inline constexpr int kPulseRiseOnsetSeconds = 10;
// It ends at the first valid second back within kPulseRiseReturnMargin bpm of that level, and
// counts when it lasted at least kMinPulseRiseSeconds. A rate not back within
// kMaxPulseRiseSeconds has changed its level rather than risen for a while, as do rates broken
// by more than kPulseRiseGapSeconds without a valid reading: neither counts.
inline constexpr int kPulseRiseReturnMargin = 2;
inline constexpr int kMinPulseRiseSeconds = 3;
inline constexpr int kMaxPulseRiseSeconds = 60;
inline constexpr int kPulseRiseGapSeconds = 3;

struct PulseRise {
  int startSecond = 0;
  int durationSeconds = 0;
  int baseline = 0;  // the preceding level, bpm
  int peak = 0;      // the highest rate within the rise
  int rise = 0;      // peak - baseline

  friend bool operator==(const PulseRise&, const PulseRise&) = default;
};

// A second's pulse rate when it is valid, 0 otherwise, in byte arithmetic so that a loop over
// many runs on many at once.
constexpr std::uint8_t ValidPulseRate(std::uint8_t pr) {
  const auto aboveLow = static_cast<std::uint8_t>(pr - kValidPulseRateLow);
  return aboveLow <= kValidPulseRateHigh - kValidPulseRateLow ? pr : std::uint8_t{0};
}

// The one list of pulse rises: the clinical figures, the Review page, the events CSV, the EDF+
// annotations and the night report take their pulse events from here. In time order.
// Seconds the night's edits leave out count as missing.
std::vector<PulseRise> FindPulseRises(std::span<const SampleRecord> samples,
                                      const AnalysisEdits& edits = {});
// The same from each second's pulse rate as ValidPulseRate gives it.
std::vector<PulseRise> FindPulseRises(std::span<const std::uint8_t> validPulseRate);

}  // namespace nivarel
