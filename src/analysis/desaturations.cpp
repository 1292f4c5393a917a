#include "analysis/desaturations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/clinical_figures.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// One step of an open desaturation and what the detector does next.
enum class Outcome { kContinues, kEnds, kSplits, kGap };

// The desaturation being followed, from its first second on. Only what decides its end is kept
// second by second; its nadir and area are taken from its seconds when it closes.
class OpenEvent {
 public:
  OpenEvent(int start, int baseline) : start_(start), baseline_(baseline) {}

  int LastValid() const { return lastValid_; }
  int SplitSecond() const { return peakSecond_; }

  // The next valid second: recovered, split by a new fall after a real recovery, or going on.
  Outcome Step(int second, int spo2) {
    if (spo2 >= baseline_ - kDesaturationRecoveryMargin) return Outcome::kEnds;
    if (peak_ - spo2 >= kDesaturationDrop && peak_ - lowest_ >= kDesaturationDrop) {
      return Outcome::kSplits;
    }
    // Selected through a mask, which the compiler keeps free of branches: the readings rise and
    // fall at random, so a branch would often be guessed wrong.
    lowest_ = std::min(lowest_, spo2);
    const int peak = -static_cast<int>(spo2 == lowest_ || spo2 > peak_);  // all ones at a peak
    peak_ = (spo2 & peak) | (peak_ & ~peak);
    peakSecond_ = (second & peak) | (peakSecond_ & ~peak);
    lastValid_ = second;
    return Outcome::kContinues;
  }

  // The event as it stands when it ends just before `end` (at a split, the recovery peak).
  Desaturation Close(const UsableSpo2& spo2, int end) const {
    Desaturation d;
    d.startSecond = start_;
    d.durationSeconds = end - start_;
    d.baseline = baseline_;
    const int held = spo2.LowestHeld(start_, end);
    d.nadir = held != UsableSpo2::kNone ? held : lowest_;
    d.depth = baseline_ - d.nadir;
    d.areaPercentSeconds = static_cast<double>(spo2.AreaBelow(baseline_, start_, end));
    return d;
  }

 private:
  int start_;
  int baseline_;
  int lowest_ = std::numeric_limits<int>::max();  // lowest single valid second
  int peak_ = 0;                                  // highest second since the lowest
  int peakSecond_ = 0;
  int lastValid_ = -2;
};

// The baseline's pool: the levels held over pairs of consecutive usable seconds within the
// baseline's reach before the second asked about, after the last longer gap and outside the
// desaturations found so far. The reach is short, so the pool is taken afresh each time, its
// pairs side by side in loops of fixed length.
class BaselinePool {
 public:
  BaselinePool(const UsableSpo2& spo2, const std::vector<Desaturation>& events)
      : spo2_(spo2), events_(events) {}

  // The upper quartile of the pool before `second`; 0 with fewer than kMinBaselinePairs pairs.
  // Asked about seconds in order.
  int LevelBefore(int second) {
    const int reach = second - kDesaturationBaselineSeconds;
    Held held = HeldFrom(reach, second);
    LeaveOutEvents(reach, held);
    // The highest level that a quarter of the pairs hold or exceed (kValidSpo2Low when none
    // above it does), looked for from the level found last: the pool moves little from one
    // second asked about to the next, so one pass over it mostly settles it.
    int level = lastLevel_;
    const Counts counts = CountAtOrAbove(held, level);
    const int pairs = counts.pairs;
    if (pairs < kMinBaselinePairs) return 0;
    const auto inUpperQuarter = [&](int atLeast) {
      return CountAtOrAbove(held, atLeast).atLeast * 4 >= pairs;
    };
    if (counts.atLeast * 4 >= pairs) {
      if (level < kValidSpo2High && counts.atLeastOneMore * 4 >= pairs) {
        ++level;
        while (level < kValidSpo2High && inUpperQuarter(level + 1)) ++level;
      }
    } else {
      --level;
      while (level > kValidSpo2Low && !inUpperQuarter(level)) --level;
    }
    lastLevel_ = level;
    return level;
  }

 private:
  // The pairs whose first second lies from the reach on and that end before the second asked
  // about, side by side; the rest of the table stays 0.
  static constexpr std::size_t kTable = 128;
  static constexpr std::size_t kPairs = kDesaturationBaselineSeconds - 1;
  static_assert(kPairs <= kTable);
  using Held = std::array<std::uint8_t, kTable>;
  // The readings from kDesaturationGapSeconds before the reach, where a gap that ends within the
  // reach may begin, to the second asked about: 0 before the recording, kNone after.
  static constexpr std::size_t kBefore = kDesaturationGapSeconds;
  static constexpr std::size_t kSeen = kBefore + kDesaturationBaselineSeconds;
  using Seen = std::array<std::uint8_t, kTable + 8>;

  // The level each pair holds (0 = none), from the first second after a longer gap on.
  Held HeldFrom(int reach, int second) const {
    const int first = reach - static_cast<int>(kBefore);
    const std::span<const std::uint8_t> readings = spo2_.Readings();
    // Within the recording the readings are read where they lie (those from `second` on are
    // passed over below); at its edges from a copy with 0 before it and kNone after.
    Seen padded;
    const std::uint8_t* seen = readings.data() + std::max(0, first);
    if (first < 0 || first + static_cast<int>(padded.size()) > spo2_.Count()) {
      padded.fill(UsableSpo2::kNone);
      const int from = std::max(0, first);
      std::fill_n(padded.begin(), from - first, std::uint8_t{0});
      std::copy(readings.begin() + from, readings.begin() + second,
                padded.begin() + (from - first));
      seen = padded.data();
    }
    Held held;
    for (std::size_t i = 0; i < kTable; ++i) {
      held[i] = std::min(seen[i + kBefore], seen[i + kBefore + 1]);
    }
    std::fill(held.begin() + kPairs, held.end(), std::uint8_t{0});
    const int afterGap = static_cast<int>(AfterLastGap(seen)) - static_cast<int>(kBefore);
    std::fill_n(held.begin(), std::max(0, afterGap), std::uint8_t{0});
    return held;
  }

  // The index just after the last run of more than kDesaturationGapSeconds missing readings
  // among the kSeen from `seen`; 0 without one. A table's worth is looked at at once first.
  static std::size_t AfterLastGap(const std::uint8_t* seen) {
    std::uint8_t lowest = UsableSpo2::kNone;
    for (std::size_t i = 0; i < std::tuple_size_v<Seen>; ++i) lowest = std::min(lowest, seen[i]);
    if (lowest != 0) return 0;
    int missing = 0;
    std::size_t after = 0;
    for (std::size_t i = 0; i < kSeen; ++i) {
      missing = seen[i] == 0 ? missing + 1 : 0;
      if (missing > kDesaturationGapSeconds) after = i + 1;
    }
    return after;
  }

  // Sets to 0 the pairs that touch a desaturation's seconds.
  void LeaveOutEvents(int reach, Held& held) {
    while (cursor_ < events_.size() && End(events_[cursor_]) <= reach) ++cursor_;
    for (std::size_t e = cursor_; e < events_.size(); ++e) {
      const int first = std::max(0, events_[e].startSecond - 1 - reach);
      const int last = std::min(static_cast<int>(kTable) - 1, End(events_[e]) - 1 - reach);
      if (first <= last) std::fill(held.begin() + first, held.begin() + last + 1, std::uint8_t{0});
    }
  }

  static int End(const Desaturation& d) { return d.startSecond + d.durationSeconds; }

  // How many pairs there are, and how many hold `level` or more, and level + 1 or more.
  struct Counts {
    int pairs = 0;
    int atLeast = 0;
    int atLeastOneMore = 0;
  };

  // Counted in bytes, which runs on many at once: the table holds fewer than 256 pairs.
  static Counts CountAtOrAbove(const Held& held, int level) {
    static_assert(kTable < 256);
    const auto low = static_cast<std::uint8_t>(level);
    const auto high = static_cast<std::uint8_t>(level + 1);
    std::uint8_t pairs = 0;
    std::uint8_t atLeast = 0;
    std::uint8_t atLeastOneMore = 0;
    for (const std::uint8_t h : held) {
      pairs = static_cast<std::uint8_t>(pairs + (h != 0));
      atLeast = static_cast<std::uint8_t>(atLeast + (h >= low));
      atLeastOneMore = static_cast<std::uint8_t>(atLeastOneMore + (h >= high));
    }
    return {pairs, atLeast, atLeastOneMore};
  }

  const UsableSpo2& spo2_;
  const std::vector<Desaturation>& events_;
  std::size_t cursor_ = 0;  // the first desaturation that may reach the pool
  int lastLevel_ = kValidSpo2High;
};

// Follows the usable seconds in order: outside a desaturation each second is asked whether it
// begins one, inside one it is a step of it.
class Detector {
 public:
  explicit Detector(const UsableSpo2& spo2) : spo2_(spo2), pool_(spo2, events_) {}

  std::vector<Desaturation> Run() {
    for (int second = 0; second < spo2_.Count();) {
      if (open_) {
        second = Follow(second);
      } else if (second % UsableSpo2::kChunkLength == 0 && NothingBegins(second)) {
        second += UsableSpo2::kChunkLength;
      } else {
        // Only a reading kDesaturationDrop below the highest baseline the chunk can have may
        // begin one.
        const int chunkEnd = std::min(
            (second / UsableSpo2::kChunkLength + 1) * UsableSpo2::kChunkLength, spo2_.Count());
        second = spo2_.NextAtOrBelow(second, chunkEnd, HighestBaseline(second) - kDesaturationDrop);
        if (second < chunkEnd) {
          TryToBegin(second, spo2_.At(second));
          ++second;
        }
      }
    }
    if (open_) Finish(open_->LastValid() + 1, false);
    return events_;
  }

 private:
  // Whether no second of the chunk starting at `second` can begin a desaturation.
  bool NothingBegins(int second) {
    return spo2_.ChunkLow(second / UsableSpo2::kChunkLength) + kDesaturationDrop >
           HighestBaseline(second);
  }

  // The highest level any baseline within the chunk of `second` could have: the highest held
  // level of the chunks the baseline can reach back to, up to the chunk's end.
  int HighestBaseline(int second) {
    const int chunk = second / UsableSpo2::kChunkLength;
    if (chunk != highestChunk_) {
      const int reach = kDesaturationBaselineSeconds / UsableSpo2::kChunkLength + 1;
      highest_ = 0;
      for (int c = std::max(0, chunk - reach); c <= chunk; ++c) {
        highest_ = std::max(highest_, spo2_.ChunkHeld(c));
      }
      highestChunk_ = chunk;
    }
    return highest_;
  }

  // The level before `second`: after a split the highest held since the recovery peak, else the
  // pool's level.
  int Baseline(int second) {
    if (split_ && second - lastEnd_ <= kDesaturationBaselineSeconds) return PeakBaseline(second);
    return pool_.LevelBefore(second);
  }

  // The highest level held over two consecutive usable seconds from the recovery peak to before
  // `second`, after the last longer gap. When no pair within reach holds 0 (every second lies in
  // a pair, so none is missing) it is simply the highest of them.
  int PeakBaseline(int second) const {
    const int from = lastEnd_;
    const int last = second - 2;  // the last pair's first second
    if (last < from) return 0;
    const UsableSpo2::HeldLevels held = spo2_.HeldBetween(from, last);
    return held.lowest != 0 ? held.highest : GappedBaseline(from, second);
  }

  // Second by second back from `second`, stopping at a longer gap.
  int GappedBaseline(int from, int second) const {
    int level = 0;
    int missing = 0;
    int after = 0;  // the second after `s`, when it lies before `second`
    for (int s = second - 1; s >= from; --s) {
      const int spo2 = spo2_.At(s);
      if (spo2 == 0) {
        if (++missing > kDesaturationGapSeconds) break;
      } else {
        missing = 0;
        level = std::max(level, std::min(spo2, after));
      }
      after = spo2;
    }
    return level;
  }

  void TryToBegin(int second, int spo2) {
    if (spo2 == 0 || spo2 > HighestBaseline(second) - kDesaturationDrop) return;
    const int baseline = Baseline(second);
    if (baseline == 0 || spo2 > baseline - kDesaturationDrop) return;
    split_ = false;
    open_.emplace(second, baseline);
    open_->Step(second, spo2);
  }

  // Follows the open desaturation from `second` to its end; returns the second after the one that
  // ended it. The event is followed in a local copy, which stays in registers where the readings'
  // bytes could otherwise alias it.
  int Follow(int second) {
    OpenEvent event = *open_;
    Outcome outcome = Outcome::kContinues;
    int spo2 = 0;
    for (; second < spo2_.Count(); ++second) {
      spo2 = spo2_.At(second);
      if (spo2 == 0) {
        if (second - event.LastValid() <= kDesaturationGapSeconds) continue;
        outcome = Outcome::kGap;
        break;
      }
      outcome = event.Step(second, spo2);
      if (outcome != Outcome::kContinues) break;
    }
    *open_ = event;
    switch (outcome) {
      case Outcome::kContinues:  // the end of the recording
        return second;
      case Outcome::kGap:
        Finish(event.LastValid() + 1, false);
        return second + 1;
      case Outcome::kEnds:
        Finish(second, false);
        break;
      case Outcome::kSplits:
        Finish(event.SplitSecond(), true);
        break;
    }
    TryToBegin(second, spo2);
    return second + 1;
  }

  // A fall too short or too shallow to count is no desaturation: its seconds stay in the
  // baseline's pool. A recovery peak that split one off is the level the next fall is measured
  // from.
  void Finish(int end, bool split) {
    const Desaturation d = open_->Close(spo2_, end);
    open_.reset();
    if (d.durationSeconds >= kMinDesaturationSeconds && d.depth >= kDesaturationDrop) {
      events_.push_back(d);
    }
    split_ = split;
    if (split) lastEnd_ = end;
  }

  const UsableSpo2& spo2_;
  std::vector<Desaturation> events_;
  BaselinePool pool_;
  std::optional<OpenEvent> open_;
  bool split_ = false;  // the last one ended at a recovery peak
  int lastEnd_ = 0;     // where the last split ended
  int highestChunk_ = -1;
  int highest_ = 0;
};

}  // namespace

Spo2Findings FindDesaturationsAndNadir(std::span<std::uint8_t> validSpo2,
                                       std::span<const std::uint8_t> recorded) {
  const UsableSpo2 spo2(validSpo2, recorded);
  return {Detector(spo2).Run(), spo2.HeldNadir(), spo2.Artefacts(), spo2.NadirSecond()};
}

Spo2Findings FindDesaturationsAndNadir(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits) {
  const int seconds = static_cast<int>(samples.size());
  const std::vector<std::uint8_t> recorded = ValidSpo2Readings(samples);
  std::vector<std::uint8_t> analysed =
      ValidSpo2Readings(samples, ResolveAnalysedSeconds(edits, seconds));
  return FindDesaturationsAndNadir(analysed, recorded);
}

int Spo2NadirSecond(std::span<const SampleRecord> samples, const AnalysisEdits& edits) {
  const int seconds = static_cast<int>(samples.size());
  std::vector<std::uint8_t> analysed =
      ValidSpo2Readings(samples, ResolveAnalysedSeconds(edits, seconds));
  const UsableSpo2 spo2(analysed, ValidSpo2Readings(samples));
  return spo2.NadirSecond();
}

std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples,
                                            const AnalysisEdits& edits) {
  return FindDesaturationsAndNadir(samples, edits).desaturations;
}

}  // namespace nivarel
