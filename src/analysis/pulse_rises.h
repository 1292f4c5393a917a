#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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

// The lowest and the highest valid pulse rate of each block of kPulseRateBlockSeconds seconds
// from the recording's first. Where a block and the one before it lie within kPulseRiseBpm of each
// other no rise can begin in it, so the detector passes over it without reading its seconds; the
// blocks can be gathered while the night is read for other figures.
inline constexpr int kPulseRateBlockSeconds = 16;
static_assert(kPulseRateBlockSeconds >= kPulseRiseOnsetSeconds);

// The lowest and the highest of some valid rates (ValidPulseRate: 0 = none), without branches.
struct PulseRateRange {
  std::uint8_t lowLessOne = 255;  // the lowest less one: 0 wraps round to 255
  std::uint8_t high = 0;

  void Add(std::uint8_t validRate) {
    lowLessOne = std::min(lowLessOne, static_cast<std::uint8_t>(validRate - 1));
    high = std::max(high, validRate);
  }
  void Merge(PulseRateRange other) {
    lowLessOne = std::min(lowLessOne, other.lowLessOne);
    high = std::max(high, other.high);
  }
};

class PulseRateBlocks {
 public:
  explicit PulseRateBlocks(int seconds)
      : ranges_(static_cast<std::size_t>(BlockOf(seconds + kPulseRateBlockSeconds - 1))) {}

  static constexpr int BlockOf(int second) { return second / kPulseRateBlockSeconds; }

  // Takes in some of the rates of `block`.
  void Take(int block, PulseRateRange range) {
    ranges_[static_cast<std::size_t>(block)].Merge(range);
  }

  // Whether the rates of `block` and of the block before it lie within kPulseRiseBpm.
  bool Calm(int block) const;

 private:
  std::vector<PulseRateRange> ranges_;
};

// The one list of pulse rises: the clinical figures, the Review page, the events CSV, the EDF+
// annotations and the night report take their pulse events from here. In time order.
// Seconds the night's edits leave out count as missing.
std::vector<PulseRise> FindPulseRises(std::span<const SampleRecord> samples,
                                      const AnalysisEdits& edits = {});
// The same from each second's pulse rate as ValidPulseRate gives it.
std::vector<PulseRise> FindPulseRises(std::span<const std::uint8_t> validPulseRate);

// The same for a night whose every second is analysed, found while the night is read for other
// figures: once the blocks before a second are gathered, the seconds before it are looked at
// while their samples are still at hand.
class PulseRiseFinder {
 public:
  // `blocks` is filled in as the night is read.
  PulseRiseFinder(std::span<const SampleRecord> samples, const PulseRateBlocks& blocks);
  ~PulseRiseFinder();
  PulseRiseFinder(const PulseRiseFinder&) = delete;
  PulseRiseFinder& operator=(const PulseRiseFinder&) = delete;

  // Looks at the seconds up to before `second`, a second that begins a block or the night's end.
  void LookBefore(int second);
  // Looks at the rest of the night; its rises.
  std::vector<PulseRise> Finish();

 private:
  struct Looking;
  std::unique_ptr<Looking> looking_;
};

}  // namespace nivarel
