#include "analysis/desaturations.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/clinical_figures.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// A missing reading is -1 from here on.
constexpr int kMissing = -1;

// The artefact rule reads the samples as the device gave them, or their SpO2 as
// ValidSpo2Readings gives it.
int Reading(const SampleRecord& sample) {
  return sample.bySpo2;
}
int Reading(std::uint8_t validSpo2) {
  return validSpo2;
}

template <class Sample>
int Spo2At(std::span<const Sample> samples, int i) {
  if (i < 0 || i >= static_cast<int>(samples.size())) return kMissing;
  const int spo2 = Reading(samples[static_cast<std::size_t>(i)]);
  return IsValidSpo2(spo2) ? spo2 : kMissing;
}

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

// Follows the usable seconds in order: outside a desaturation each second is asked whether it
// begins one, inside one it is a step of it.
class Detector {
 public:
  explicit Detector(const UsableSpo2& spo2) : spo2_(spo2) {}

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

  // The highest level held over two consecutive usable seconds before `second`, within the
  // baseline's reach, after the end of the last desaturation and after the last longer gap.
  // When no pair within reach holds 0 (every second lies in a pair, so none is missing) it is
  // simply the highest of them.
  int Baseline(int second) const {
    const int from = std::max(second - kDesaturationBaselineSeconds, lastEnd_);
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

  // A fall too short or too shallow to count leaves the baseline as it was, unless a recovery
  // peak split it off: the peak is the level the next fall is measured from.
  void Finish(int end, bool split) {
    const Desaturation d = open_->Close(spo2_, end);
    open_.reset();
    const bool counts =
        d.durationSeconds >= kMinDesaturationSeconds && d.depth >= kDesaturationDrop;
    if (counts) events_.push_back(d);
    if (counts || split) lastEnd_ = end;
  }

  const UsableSpo2& spo2_;
  std::optional<OpenEvent> open_;
  int lastEnd_ = 0;
  int highestChunk_ = -1;
  int highest_ = 0;
  std::vector<Desaturation> events_;
};

// The reading a run is judged against on one side: the valid second next to it. When the other
// side is missing, that second must itself be borne out by the valid second beyond it.
template <class Sample>
int Neighbour(std::span<const Sample> samples, int next, int step, bool alone) {
  const int spo2 = Spo2At(samples, next);
  if (!alone || spo2 == kMissing) return spo2;
  const int beyond = Spo2At(samples, next + step);
  return beyond != kMissing && std::abs(beyond - spo2) <= kPlausibleSpo2PointsPerSecond ? spo2
                                                                                        : kMissing;
}

// Whether the valid seconds from `first` to `last` all lie further than a plausible change in a
// second beyond their neighbours, on the same side of them.
template <class Sample>
bool IsArtefactRun(std::span<const Sample> samples, int first, int last) {
  int low = kValidSpo2High, high = kValidSpo2Low;
  for (int k = first; k <= last; ++k) {
    const int spo2 = Spo2At(samples, k);
    if (spo2 == kMissing) return false;
    low = std::min(low, spo2);
    high = std::max(high, spo2);
  }
  const bool beforeMissing = Spo2At(samples, first - 1) == kMissing;
  const bool afterMissing = Spo2At(samples, last + 1) == kMissing;
  const int before = Neighbour(samples, first - 1, -1, afterMissing);
  const int after = Neighbour(samples, last + 1, 1, beforeMissing);
  if (before == kMissing && after == kMissing) return false;
  const int rate = kPlausibleSpo2PointsPerSecond;
  const auto below = [&](int n) { return n == kMissing || n - high > rate; };
  const auto above = [&](int n) { return n != kMissing && low - n > rate; };
  return (below(before) && below(after)) || (above(before) && above(after));
}

template <class Sample>
bool IsArtefact(std::span<const Sample> samples, int second) {
  for (int first = second - kMaxArtefactSeconds + 1; first <= second; ++first) {
    for (int last = second; last < first + kMaxArtefactSeconds; ++last) {
      if (IsArtefactRun(samples, first, last)) return true;
    }
  }
  return false;
}

}  // namespace

bool IsSpo2Artefact(std::span<const SampleRecord> samples, int second) {
  return IsArtefact(samples, second);
}

bool IsSpo2Artefact(std::span<const std::uint8_t> validSpo2, int second) {
  return IsArtefact(validSpo2, second);
}

Spo2Findings FindDesaturationsAndNadir(std::vector<std::uint8_t> validSpo2) {
  const UsableSpo2 spo2(std::move(validSpo2));
  return {Detector(spo2).Run(), spo2.HeldNadir()};
}

Spo2Findings FindDesaturationsAndNadir(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits) {
  const int seconds = static_cast<int>(samples.size());
  return FindDesaturationsAndNadir(
      ValidSpo2Readings(samples, ResolveAnalysedSeconds(edits, seconds)));
}

std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples,
                                            const AnalysisEdits& edits) {
  return FindDesaturationsAndNadir(samples, edits).desaturations;
}

}  // namespace nivarel
