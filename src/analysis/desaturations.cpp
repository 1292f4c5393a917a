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
    // Written as selections rather than branches: the readings rise and fall at random.
    lowest_ = std::min(lowest_, spo2);
    const bool peak = spo2 == lowest_ || spo2 > peak_;
    peak_ = peak ? spo2 : peak_;
    peakSecond_ = peak ? second : peakSecond_;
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

// The baseline's pool: the levels held over pairs of consecutive usable seconds outside the
// desaturations found so far, within the baseline's reach and after the last longer gap, as a
// histogram that slides forward with the seconds asked about. A pair goes to the table of its
// first second's parity, so that a level held on goes on being counted without waiting for its
// last count.
class BaselinePool {
 public:
  BaselinePool(const UsableSpo2& spo2, const std::vector<Desaturation>& events)
      : spo2_(spo2), events_(events) {}

  // The upper quartile of the pool before `second`; 0 with fewer than kMinBaselinePairs pairs.
  int LevelBefore(int second) {
    // Seconds far behind are passed over: only the reach and enough before it to see a gap.
    const int lookBack = kDesaturationBaselineSeconds + kDesaturationGapSeconds + 2;
    if (second - end_ > lookBack) Clear(second - lookBack);
    AddUpTo(second);
    RemoveBefore(second - kDesaturationBaselineSeconds);
    if (pairs_ < kMinBaselinePairs) return 0;
    int above = 0;
    int level = kValidSpo2High;
    for (; level > kValidSpo2Low; --level) {
      const auto i = static_cast<std::size_t>(level);
      above += levels_[0][i] + levels_[1][i];
      if (above * 4 >= pairs_) break;
    }
    return level;
  }

 private:
  static constexpr int kNever = std::numeric_limits<int>::max();

  // The seconds of a desaturation, `begin` included and `end` not.
  struct EventSeconds {
    int begin = kNever;
    int end = kNever;
  };

  void Clear(int from) {
    for (auto& table : levels_) table.fill(0);
    pairs_ = 0;
    missing_ = 0;
    end_ = removeFrom_ = from;
  }

  // Takes in the seconds from end_ to before `second`, and the pairs that end with them.
  void AddUpTo(int second) {
    EventSeconds event = EventFrom(addCursor_, end_ - 1);
    int missing = missing_;
    int pairs = pairs_;
    for (int s = end_; s < second; ++s) {
      if (spo2_.At(s) == 0) {
        if (++missing > kDesaturationGapSeconds) {
          Clear(s + 1);
          pairs = missing = 0;
        }
        continue;
      }
      missing = 0;
      const int first = s - 1;
      if (first < removeFrom_ || spo2_.At(first) == 0) continue;
      if (first >= event.end) event = EventFrom(addCursor_, first);
      if (first + 1 >= event.begin) continue;
      ++levels_[static_cast<std::size_t>(first & 1)][Held(first)];
      ++pairs;
    }
    end_ = second;
    missing_ = missing;
    pairs_ = pairs;
  }

  // Takes out the pairs whose first second lies before `limit`.
  void RemoveBefore(int limit) {
    EventSeconds event = EventFrom(removeCursor_, removeFrom_);
    int pairs = pairs_;
    for (int first = removeFrom_; first < limit; ++first) {
      if (spo2_.At(first) == 0 || spo2_.At(first + 1) == 0) continue;
      if (first >= event.end) event = EventFrom(removeCursor_, first);
      if (first + 1 >= event.begin) continue;
      --levels_[static_cast<std::size_t>(first & 1)][Held(first)];
      --pairs;
    }
    removeFrom_ = std::max(removeFrom_, limit);
    pairs_ = pairs;
  }

  std::size_t Held(int first) const {
    return static_cast<std::size_t>(std::min(spo2_.At(first), spo2_.At(first + 1)));
  }

  // The first desaturation that does not end by `first`; `cursor` walks the desaturations along
  // with the seconds asked about.
  EventSeconds EventFrom(std::size_t& cursor, int first) const {
    while (cursor < events_.size() &&
           events_[cursor].startSecond + events_[cursor].durationSeconds <= first) {
      ++cursor;
    }
    if (cursor == events_.size()) return {};
    const Desaturation& d = events_[cursor];
    return {d.startSecond, d.startSecond + d.durationSeconds};
  }

  const UsableSpo2& spo2_;
  const std::vector<Desaturation>& events_;
  std::array<std::array<int, 256>, 2> levels_{};
  int pairs_ = 0;
  int missing_ = 0;     // missing seconds in a row up to end_
  int end_ = 0;         // the next second to take in
  int removeFrom_ = 0;  // the first second of the oldest pair that may still be in the pool
  std::size_t addCursor_ = 0;
  std::size_t removeCursor_ = 0;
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
