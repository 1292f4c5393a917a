#include "analysis/pulse_rises.h"

#include <algorithm>
#include <array>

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

constexpr int kPulseChunkLength = 64;

class RiseDetector {
 public:
  explicit RiseDetector(std::span<const std::uint8_t> pr) : pr_(pr) {}

  std::vector<PulseRise> Run() {
    for (int second = 0; second < Count();) {
      if (second % kPulseChunkLength == 0 && NoneBegins(second)) {
        second += kPulseChunkLength;
      } else {
        second = Visit(second);
      }
    }
    return rises_;
  }

 private:
  int Count() const { return static_cast<int>(pr_.size()); }
  int At(int second) const { return pr_[static_cast<std::size_t>(second)]; }

  // Whether no rise can begin in the chunk from `begin`: its rates and those of the onset window
  // before it lie within kPulseRiseBpm of each other.
  bool NoneBegins(int begin) const {
    const int first = std::max(0, begin - kPulseRiseOnsetSeconds);
    const int end = std::min(Count(), begin + kPulseChunkLength);
    std::uint8_t low = 255;
    std::uint8_t high = 0;
    for (int second = first; second < end; ++second) {
      const std::uint8_t pr = pr_[static_cast<std::size_t>(second)];
      low = std::min(low, pr == 0 ? std::uint8_t{255} : pr);
      high = std::max(high, pr);
    }
    return high < low + kPulseRiseBpm;
  }

  // The median of the valid rates of the onset window before `second`; 0 when fewer than half
  // of its seconds are valid.
  int LevelBefore(int second) const {
    std::array<int, kPulseRiseOnsetSeconds> rates{};
    std::size_t count = 0;
    for (int s = std::max(0, second - kPulseRiseOnsetSeconds); s < second; ++s) {
      if (At(s) != 0) rates[count++] = At(s);
    }
    if (count * 2 < rates.size()) return 0;
    const auto middle = rates.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(rates.begin(), middle, rates.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
  }

  // Whether some rate of the onset window before `second` lies kPulseRiseBpm below `pr`: the
  // level can then be that far below too.
  bool RoseFrom(int second, int pr) const {
    for (int s = std::max(0, second - kPulseRiseOnsetSeconds); s < second; ++s) {
      if (At(s) != 0 && At(s) + kPulseRiseBpm <= pr) return true;
    }
    return false;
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

  std::span<const std::uint8_t> pr_;
  std::vector<PulseRise> rises_;
};

}  // namespace

std::vector<PulseRise> FindPulseRises(std::span<const std::uint8_t> validPulseRate) {
  return RiseDetector(validPulseRate).Run();
}

std::vector<PulseRise> FindPulseRises(std::span<const SampleRecord> samples,
                                      const AnalysisEdits& edits) {
  std::vector<std::uint8_t> pr(samples.size(), 0);
  for (const SecondSpan& span :
       ResolveAnalysedSeconds(edits, static_cast<int>(samples.size())).spans) {
    for (int second = span.begin; second < span.end; ++second) {
      const auto i = static_cast<std::size_t>(second);
      pr[i] = ValidPulseRate(samples[i].byPulseRate);
    }
  }
  return FindPulseRises(pr);
}

}  // namespace nivarel
