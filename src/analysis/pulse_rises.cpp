#include "analysis/pulse_rises.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "analysis/clinical_figures.h"

namespace nivarel {
namespace {

static_assert(
    [] {
      for (int pr = 0; pr < 256; ++pr) {
        const auto rate = static_cast<std::uint8_t>(pr);
        if (ValidPulseRate(rate) != (IsValidPulseRate(pr) ? rate : 0)) return false;
      }
      return true;
    }(),
    "ValidPulseRate keeps exactly the valid rates");

}  // namespace

// The detector's parts, named outside this file only by PulseRiseFinder.
namespace pulse_rise_detection {

// Each second's valid pulse rate (0 = none), from bytes as ValidPulseRate gives them.
class RateBytes {
 public:
  explicit RateBytes(std::span<const std::uint8_t> rates) : rates_(rates) {}
  int Count() const { return static_cast<int>(rates_.size()); }
  std::uint8_t At(int second) const { return rates_[static_cast<std::size_t>(second)]; }

 private:
  std::span<const std::uint8_t> rates_;
};

// The same read straight from the samples, when every second is analysed: no copy of the night.
class SampleRates {
 public:
  explicit SampleRates(std::span<const SampleRecord> samples) : samples_(samples) {}
  int Count() const { return static_cast<int>(samples_.size()); }
  std::uint8_t At(int second) const {
    return ValidPulseRate(samples_[static_cast<std::size_t>(second)].byPulseRate);
  }

 private:
  std::span<const SampleRecord> samples_;
};

template <class Rates>
class RiseDetector {
 public:
  RiseDetector(const Rates& rates, const PulseRateBlocks& blocks)
      : rates_(rates), blocks_(blocks) {}

  // Looks at the seconds from where it stopped to before `limit`, whose blocks are all known.
  void LookBefore(int limit) {
    while (next_ < limit) {
      if (next_ % kPulseRateBlockSeconds == 0 && blocks_.Calm(PulseRateBlocks::BlockOf(next_))) {
        next_ += kPulseRateBlockSeconds;
      } else {
        next_ = Visit(next_);
      }
    }
  }

  std::vector<PulseRise> Run() {
    LookBefore(Count());
    return std::move(rises_);
  }

 private:
  int Count() const { return rates_.Count(); }
  int At(int second) const { return rates_.At(second); }

  // The median of the valid rates of the onset window before `second`; 0 when fewer than half
  // of its seconds are valid.
  int LevelBefore(int second) const {
    std::array<int, kPulseRiseOnsetSeconds> rates{};
    std::size_t count = 0;
    for (int s = std::max(0, second - kPulseRiseOnsetSeconds); s < second; ++s) {
      if (At(s) != 0) rates[count++] = At(s);
    }
    if (count * 2 < rates.size()) return 0;
    // The rate that sorting would put in the middle: as many below it as lie before the middle.
    // Counted without branches, which beats a selection on so few.
    const std::size_t middle = count / 2;
    const auto inTheMiddle = [&](std::size_t i) {
      std::size_t below = 0;
      std::size_t atOrBelow = 0;
      for (std::size_t j = 0; j < count; ++j) {
        below += rates[j] < rates[i];
        atOrBelow += rates[j] <= rates[i];
      }
      return below <= middle && middle < atOrBelow;
    };
    std::size_t i = 0;
    while (!inTheMiddle(i)) ++i;
    return rates[i];
  }

  // Whether some valid rate of the onset window before `second` lies kPulseRiseBpm below `pr`:
  // only then can the window's median lie that far below. Without branches on the rates.
  bool RoseFrom(int second, int pr) const {
    std::uint8_t lowestLessOne = 255;  // a second without a rate (0) wraps round to 255
    for (int s = std::max(0, second - kPulseRiseOnsetSeconds); s < second; ++s) {
      lowestLessOne = std::min(lowestLessOne, static_cast<std::uint8_t>(rates_.At(s) - 1));
    }
    return pr > lowestLessOne + kPulseRiseBpm;
  }

  // Looks at `second`; returns the next second to look at.
  int Visit(int second) {
    const int pr = At(second);
    if (pr == 0 || !RoseFrom(second, pr)) return second + 1;
    const int level = LevelBefore(second);
    if (level == 0 || pr < level + kPulseRiseBpm) return second + 1;
    return Follow(second, level);
  }

  // Follows a rise from `start` to its end; returns the second after it.
  int Follow(int start, int level) {
    int peak = At(start);
    int lastValid = start;
    const int end = std::min(Count(), start + kMaxPulseRiseSeconds + 1);
    for (int second = start + 1; second < end; ++second) {
      const int pr = At(second);
      if (pr == 0) {
        if (second - lastValid > kPulseRiseGapSeconds) return second;
        continue;
      }
      if (pr <= level + kPulseRiseReturnMargin) {
        if (second - start >= kMinPulseRiseSeconds) {
          rises_.push_back({start, second - start, level, peak, peak - level});
        }
        return second;
      }
      peak = std::max(peak, pr);
      lastValid = second;
    }
    return end;
  }

  const Rates& rates_;
  const PulseRateBlocks& blocks_;
  std::vector<PulseRise> rises_;
  int next_ = 0;  // the next second to look at
};

template <class Rates>
PulseRateBlocks BlocksOf(const Rates& rates) {
  PulseRateBlocks blocks(rates.Count());
  for (int begin = 0; begin < rates.Count(); begin += kPulseRateBlockSeconds) {
    PulseRateRange range;
    const int end = std::min(rates.Count(), begin + kPulseRateBlockSeconds);
    for (int second = begin; second < end; ++second) range.Add(rates.At(second));
    blocks.Take(PulseRateBlocks::BlockOf(begin), range);
  }
  return blocks;
}

}  // namespace pulse_rise_detection

using pulse_rise_detection::BlocksOf;
using pulse_rise_detection::RateBytes;
using pulse_rise_detection::RiseDetector;
using pulse_rise_detection::SampleRates;

bool PulseRateBlocks::Calm(int block) const {
  PulseRateRange range = ranges_[static_cast<std::size_t>(block)];
  if (block > 0) range.Merge(ranges_[static_cast<std::size_t>(block - 1)]);
  return range.high <= range.lowLessOne + kPulseRiseBpm;
}

std::vector<PulseRise> FindPulseRises(std::span<const std::uint8_t> validPulseRate) {
  const RateBytes rates(validPulseRate);
  return RiseDetector(rates, BlocksOf(rates)).Run();
}

struct PulseRiseFinder::Looking {
  Looking(std::span<const SampleRecord> samples, const PulseRateBlocks& blocks)
      : rates(samples), detector(rates, blocks) {}

  SampleRates rates;
  RiseDetector<SampleRates> detector;
};

PulseRiseFinder::PulseRiseFinder(std::span<const SampleRecord> samples,
                                 const PulseRateBlocks& blocks)
    : looking_(std::make_unique<Looking>(samples, blocks)) {}

PulseRiseFinder::~PulseRiseFinder() = default;

void PulseRiseFinder::LookBefore(int second) {
  looking_->detector.LookBefore(second);
}

std::vector<PulseRise> PulseRiseFinder::Finish() {
  return looking_->detector.Run();
}

std::vector<PulseRise> FindPulseRises(std::span<const SampleRecord> samples,
                                      const AnalysisEdits& edits) {
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(edits, static_cast<int>(samples.size()));
  if (analysed.Count() == static_cast<int>(samples.size())) {
    const SampleRates rates(samples);
    return RiseDetector(rates, BlocksOf(rates)).Run();
  }
  std::vector<std::uint8_t> pr(samples.size(), 0);
  for (const SecondSpan& span : analysed.spans) {
    for (int second = span.begin; second < span.end; ++second) {
      const auto i = static_cast<std::size_t>(second);
      pr[i] = ValidPulseRate(samples[i].byPulseRate);
    }
  }
  return FindPulseRises(pr);
}

}  // namespace nivarel
