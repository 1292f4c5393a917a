#include "analysis/pulse_rises.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "analysis/byte_flags.h"
#include "analysis/clinical_figures.h"
#include "analysis/night_columns.h"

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

// The night is looked at in blocks of kBlockSeconds seconds from its first. Where the rates of
// a block and of the block before it lie within kPulseRiseBpm of each other no rise can begin in
// it (each second's onset window lies within them), so the detector passes over it without
// reading its seconds one by one; kCalmStretch seconds are tried at once first.
constexpr int kBlockSeconds = 16;
constexpr int kCalmStretch = 4 * kBlockSeconds;
static_assert(kBlockSeconds >= kPulseRiseOnsetSeconds);
static_assert(kBlockSeconds == std::tuple_size_v<SixteenFlags>);

class RiseDetector {
 public:
  explicit RiseDetector(std::span<const std::uint8_t> rates) : rates_(rates) {}

  std::vector<PulseRise> Run() {
    for (int second = 0; second < Count();) {
      if (second % kBlockSeconds != 0) {
        second = VisitBlockFrom(second);
      } else if (second % kCalmStretch == 0 && Calm(second, kCalmStretch)) {
        second += kCalmStretch;
      } else if (Calm(second, kBlockSeconds)) {
        second += kBlockSeconds;
      } else {
        second = VisitBlockFrom(second);
      }
    }
    return std::move(rises_);
  }

 private:
  int Count() const { return static_cast<int>(rates_.size()); }
  int At(int second) const { return rates_[static_cast<std::size_t>(second)]; }

  // Whether the valid rates from a block before `second` to `length` seconds after it lie within
  // kPulseRiseBpm of each other.
  bool Calm(int second, int length) const {
    const int from = second - kBlockSeconds;
    if (from >= 0 && second + length <= Count()) {
      const std::uint8_t* const first = rates_.data() + from;
      return length == kCalmStretch ? WithinRiseOfEachOther<kBlockSeconds + kCalmStretch>(first)
                                    : WithinRiseOfEachOther<2 * kBlockSeconds>(first);
    }
    const auto begin = static_cast<std::size_t>(std::max(0, from));
    const auto end = static_cast<std::size_t>(std::min(Count(), second + length));
    return WithinRiseOfEachOther(rates_.subspan(begin, end - begin));
  }

  // A loop of fixed length, which the compiler runs on all of it at once.
  template <std::size_t kLength>
  static bool WithinRiseOfEachOther(const std::uint8_t* first) {
    return WithinRiseOfEachOther(std::span<const std::uint8_t, kLength>(first, kLength));
  }

  template <std::size_t kExtent>
  static bool WithinRiseOfEachOther(std::span<const std::uint8_t, kExtent> rates) {
    std::uint8_t lowestLessOne = 255;  // LessOne of the lowest rate
    std::uint8_t highest = 0;
    for (const std::uint8_t rate : rates) {
      lowestLessOne = std::min(lowestLessOne, LessOne(rate));
      highest = std::max(highest, rate);
    }
    return highest <= lowestLessOne + kPulseRiseBpm;
  }

  // The onset window before a second: its valid rates, 0 for the rest and for seconds before the
  // recording, in a table of fixed length that loops over it run on all of it at once.
  using Window = std::array<std::uint8_t, 16>;
  static_assert(kPulseRiseOnsetSeconds <= 16);

  Window OnsetWindow(int second) const {
    Window window{};
    const int from = std::max(0, second - kPulseRiseOnsetSeconds);
    std::copy(rates_.begin() + from, rates_.begin() + second, window.begin());
    return window;
  }

  // How many of the window's rates lie from `low` to `high`, both included (`low` at least 1).
  static int CountIn(const Window& window, int low, int high) {
    const auto from = static_cast<std::uint8_t>(std::clamp(low, 1, 255));
    const auto to = static_cast<std::uint8_t>(std::clamp(high, 0, 255));
    int count = 0;
    for (const std::uint8_t rate : window) count += rate >= from && rate <= to;
    return count;
  }

  // The rate that sorting the window's `valid` rates would put in the middle: as many lie below
  // it as before the middle.
  static int Median(const Window& window, int valid) {
    const int middle = valid / 2;
    for (const std::uint8_t rate : window) {
      if (rate != 0 && CountIn(window, 1, rate - 1) <= middle &&
          middle < CountIn(window, 1, rate)) {
        return rate;
      }
    }
    return 0;
  }

  // Whether some valid rate of the onset window before `second` lies kPulseRiseBpm below `pr`:
  // only then can the window's median lie that far below. Without branches on the rates.
  bool RoseFrom(int second, int pr) const {
    std::uint8_t lowestLessOne = 255;  // LessOne of the lowest rate
    for (int s = std::max(0, second - kPulseRiseOnsetSeconds); s < second; ++s) {
      lowestLessOne = std::min(lowestLessOne, LessOne(rates_[static_cast<std::size_t>(s)]));
    }
    return pr > lowestLessOne + kPulseRiseBpm;
  }

  // Each second from `begin` to before `end` (a block, or what the night holds of it) whose rate
  // RoseFrom its onset window, as the bits of a mask. A whole block with a whole window before it
  // is looked at in loops of fixed length over its seconds side by side.
  std::uint32_t RisingSeconds(int begin, int end) const {
    SixteenFlags rose{};
    if (begin < kPulseRiseOnsetSeconds || end - begin < kBlockSeconds) {
      for (int second = begin; second < end; ++second) {
        rose[static_cast<std::size_t>(second - begin)] = RoseFrom(second, At(second));
      }
      return FlagBits(rose);
    }
    const std::uint8_t* const first = rates_.data() + begin;
    std::array<std::uint8_t, kBlockSeconds> lowestLessOne;  // as in RoseFrom
    lowestLessOne.fill(255);
    for (int back = 1; back <= kPulseRiseOnsetSeconds; ++back) {
      std::array<std::uint8_t, kBlockSeconds> earlier;
      std::copy_n(first - back, kBlockSeconds, earlier.data());
      for (std::size_t i = 0; i < kBlockSeconds; ++i) {
        lowestLessOne[i] = std::min(lowestLessOne[i], LessOne(earlier[i]));
      }
    }
    std::array<std::uint8_t, kBlockSeconds> now;
    std::copy_n(first, kBlockSeconds, now.data());
    for (std::size_t i = 0; i < kBlockSeconds; ++i) {
      rose[i] = now[i] > lowestLessOne[i] + kPulseRiseBpm;
    }
    return FlagBits(rose);
  }

  // Looks at the seconds from `second` to the end of its block; returns the next second to look
  // at, past a rise that began in it.
  int VisitBlockFrom(int second) {
    const int begin = second - second % kBlockSeconds;
    const int end = std::min(begin + kBlockSeconds, Count());
    std::uint32_t rising = RisingSeconds(begin, end) & (~0u << (second - begin));
    while (rising != 0) {
      const int next = Visit(begin + std::countr_zero(rising));
      if (next >= end) return next;
      rising &= ~0u << (next - begin);
    }
    return end;
  }

  // Looks at a `second` that RoseFrom its onset window; returns the next second to look at.
  // The preceding level is the window's median, when at least half of its seconds are valid.
  int Visit(int second) {
    const int pr = At(second);
    const Window window = OnsetWindow(second);
    const int valid = CountIn(window, 1, 255);
    if (valid * 2 < kPulseRiseOnsetSeconds) return second + 1;
    // The median lies kPulseRiseBpm below only when more than half of the rates do.
    if (CountIn(window, 1, pr - kPulseRiseBpm) <= valid / 2) return second + 1;
    return Follow(second, Median(window, valid));
  }

  // Follows a rise from `start` to its end; returns the second after it. A block of seconds that
  // all stay above the return level (so none is missing either) is taken at once.
  int Follow(int start, int level) {
    const int returned = level + kPulseRiseReturnMargin;
    int peak = At(start);
    int lastValid = start;
    const int end = std::min(Count(), start + kMaxPulseRiseSeconds + 1);
    for (int second = start + 1; second < end;) {
      if (second + kBlockSeconds <= end) {
        const BlockRange range = RangeOf(second);
        if (range.lowest > returned) {
          peak = std::max(peak, static_cast<int>(range.highest));
          lastValid = second + kBlockSeconds - 1;
          second += kBlockSeconds;
          continue;
        }
      }
      const int pr = At(second);
      if (pr == 0) {
        if (second - lastValid > kPulseRiseGapSeconds) return second;
      } else if (pr <= returned) {
        if (second - start >= kMinPulseRiseSeconds) {
          rises_.push_back({start, second - start, level, peak, peak - level});
        }
        return second;
      } else {
        peak = std::max(peak, pr);
        lastValid = second;
      }
      ++second;
    }
    return end;
  }

  struct BlockRange {
    std::uint8_t lowest = 255;
    std::uint8_t highest = 0;
  };

  // The lowest and the highest rate (0 for a missing one) of the kBlockSeconds from `first`, in a
  // loop of fixed length.
  BlockRange RangeOf(int first) const {
    BlockRange range;
    for (const std::uint8_t rate :
         rates_.subspan(static_cast<std::size_t>(first)).first<kBlockSeconds>()) {
      range.lowest = std::min(range.lowest, rate);
      range.highest = std::max(range.highest, rate);
    }
    return range;
  }

  std::span<const std::uint8_t> rates_;
  std::vector<PulseRise> rises_;
};

}  // namespace

std::vector<PulseRise> FindPulseRises(std::span<const std::uint8_t> validPulseRate) {
  return RiseDetector(validPulseRate).Run();
}

std::vector<PulseRise> FindPulseRises(std::span<const SampleRecord> samples,
                                      const AnalysisEdits& edits) {
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(edits, static_cast<int>(samples.size()));
  return FindPulseRises(NightColumns(samples, analysed).PulseRate());
}

}  // namespace nivarel
