#include "analysis/desaturations.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/clinical_figures.h"

namespace nivarel {
namespace {

// A missing reading is -1 from here on.
constexpr int kMissing = -1;

int Spo2At(std::span<const SampleRecord> samples, int i) {
  if (i < 0 || i >= static_cast<int>(samples.size())) return kMissing;
  const int spo2 = samples[static_cast<std::size_t>(i)].bySpo2;
  return IsValidSpo2(spo2) ? spo2 : kMissing;
}

// One step of an open desaturation and what the detector does next.
enum class Outcome { kContinues, kEnds, kSplits };

// The desaturation being followed, from its first second on.
class OpenEvent {
 public:
  OpenEvent(int start, int baseline) : start_(start), baseline_(baseline) {}

  int Baseline() const { return baseline_; }
  int LastValid() const { return lastValid_; }
  int SplitSecond() const { return peakSecond_; }

  // The next valid second: recovered, split by a new fall after a real recovery, or going on.
  Outcome Step(int second, int spo2) {
    if (spo2 >= baseline_ - kDesaturationRecoveryMargin) return Outcome::kEnds;
    if (peak_ - spo2 >= kDesaturationDrop && peak_ - lowest_ >= kDesaturationDrop) {
      return Outcome::kSplits;
    }
    if (spo2 < lowest_) lowest_ = spo2;
    if (spo2 == lowest_ || spo2 > peak_) {
      peak_ = spo2;
      peakSecond_ = second;
      beforePeak_ = {area_, heldNadir_};
    }
    if (lastValid_ == second - 1) heldNadir_ = std::min(heldNadir_, std::max(previous_, spo2));
    area_ += baseline_ - spo2;
    previous_ = spo2;
    lastValid_ = second;
    return Outcome::kContinues;
  }

  // The event as it stands when it ends just before `end`; at a split the seconds from the
  // recovery peak on belong to what follows.
  Desaturation Close(int end, bool split) const {
    Desaturation d;
    d.startSecond = start_;
    d.durationSeconds = end - start_;
    d.baseline = baseline_;
    const Totals totals = split ? beforePeak_ : Totals{area_, heldNadir_};
    d.nadir = totals.heldNadir == kNoNadir ? lowest_ : totals.heldNadir;
    d.depth = baseline_ - d.nadir;
    d.areaPercentSeconds = totals.area;
    return d;
  }

 private:
  static constexpr int kNoNadir = std::numeric_limits<int>::max();

  struct Totals {
    double area = 0.0;
    int heldNadir = kNoNadir;
  };

  int start_;
  int baseline_;
  int lowest_ = kNoNadir;  // lowest single valid second
  int peak_ = 0;           // highest second since the lowest
  int peakSecond_ = 0;
  int previous_ = 0;
  int lastValid_ = -2;
  double area_ = 0.0;
  int heldNadir_ = kNoNadir;  // lowest level held over two consecutive valid seconds
  Totals beforePeak_;         // the totals of the seconds before the recovery peak
};

// The baseline: the highest level held over two consecutive valid seconds within the window
// before the current second, the window starting no earlier than the end of the last event.
class BaselineWindow {
 public:
  // Drops what lies before `from`.
  void StartAt(int from) {
    from_ = std::max(from_, from);
    while (!pairs_.empty() && pairs_.front().first < from_) pairs_.pop_front();
  }

  // Adds second `second`, whose valid value `spo2` follows `previous` (kMissing when the second
  // before is missing or out of the window).
  void Add(int second, int previous, int spo2) {
    if (previous == kMissing || second - 1 < from_) return;
    const int held = std::min(previous, spo2);
    while (!pairs_.empty() && pairs_.back().second <= held) pairs_.pop_back();
    pairs_.emplace_back(second - 1, held);
  }

  bool Known() const { return !pairs_.empty(); }
  int Level() const { return pairs_.front().second; }

 private:
  int from_ = 0;
  std::deque<std::pair<int, int>> pairs_;  // (first second of the pair, level), levels falling
};

class Detector {
 public:
  explicit Detector(std::span<const SampleRecord> samples) : samples_(samples) {}

  std::vector<Desaturation> Run() {
    const int count = static_cast<int>(samples_.size());
    for (int second = 0; second < count; ++second) Visit(second, Usable(second));
    if (open_) Finish(open_->LastValid() + 1, false);
    return events_;
  }

 private:
  // The SpO2 of a second, or kMissing when it is missing or a lone artefact.
  int Usable(int second) const {
    const int spo2 = Spo2At(samples_, second);
    return IsSpo2Artefact(samples_, second) ? kMissing : spo2;
  }

  void Visit(int second, int spo2) {
    if (spo2 == kMissing) {
      if (open_ && second - open_->LastValid() > kDesaturationGapSeconds) {
        Finish(open_->LastValid() + 1, false);
      }
      return;
    }
    // The level before a longer gap says nothing of a fall seen only after it.
    const bool afterGap = second - lastValid_ - 1 > kDesaturationGapSeconds;
    window_.StartAt(afterGap ? second : second - kDesaturationBaselineSeconds);
    if (open_) Follow(second, spo2);
    if (!open_ && window_.Known() && spo2 <= window_.Level() - kDesaturationDrop) {
      open_.emplace(second, window_.Level());
      open_->Step(second, spo2);
    }
    window_.Add(second, lastValid_ == second - 1 ? lastSpo2_ : kMissing, spo2);
    lastValid_ = second;
    lastSpo2_ = spo2;
  }

  void Follow(int second, int spo2) {
    switch (open_->Step(second, spo2)) {
      case Outcome::kContinues:
        return;
      case Outcome::kEnds:
        Finish(second, false);
        return;
      case Outcome::kSplits:
        Finish(open_->SplitSecond(), true);
        Refill(second);
        return;
    }
  }

  // After a split the window holds the seconds from the recovery peak on.
  void Refill(int second) {
    window_ = BaselineWindow{};
    window_.StartAt(lastEnd_);
    for (int s = lastEnd_; s < second; ++s) {
      const int spo2 = Usable(s);
      if (spo2 != kMissing) window_.Add(s, s > lastEnd_ ? Usable(s - 1) : kMissing, spo2);
    }
  }

  // A fall too short or too shallow to count leaves the baseline as it was, unless a recovery
  // peak split it off: the peak is the level the next fall is measured from.
  void Finish(int end, bool split) {
    const Desaturation d = open_->Close(end, split);
    open_.reset();
    const bool counts =
        d.durationSeconds >= kMinDesaturationSeconds && d.depth >= kDesaturationDrop;
    if (counts) events_.push_back(d);
    if (counts || split) {
      lastEnd_ = end;
      window_.StartAt(end);
    }
  }

  std::span<const SampleRecord> samples_;
  BaselineWindow window_;
  std::optional<OpenEvent> open_;
  int lastValid_ = -2;
  int lastSpo2_ = kMissing;
  int lastEnd_ = 0;
  std::vector<Desaturation> events_;
};

}  // namespace

bool IsSpo2Artefact(std::span<const SampleRecord> samples, int second) {
  const int spo2 = Spo2At(samples, second);
  const int before = Spo2At(samples, second - 1);
  const int after = Spo2At(samples, second + 1);
  if (spo2 == kMissing || before == kMissing || after == kMissing) return false;
  const int rate = kPlausibleSpo2PointsPerSecond;
  return (before - spo2 > rate && after - spo2 > rate) ||
         (spo2 - before > rate && spo2 - after > rate);
}

std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples) {
  return Detector(samples).Run();
}

int HeldSpo2Nadir(std::span<const SampleRecord> samples) {
  int held = std::numeric_limits<int>::max();
  int single = held;
  int previous = kMissing;
  for (int second = 0; second < static_cast<int>(samples.size()); ++second) {
    const int spo2 = IsSpo2Artefact(samples, second) ? kMissing : Spo2At(samples, second);
    if (spo2 != kMissing) {
      single = std::min(single, spo2);
      if (previous != kMissing) held = std::min(held, std::max(previous, spo2));
    }
    previous = spo2;
  }
  if (held != std::numeric_limits<int>::max()) return held;
  return single != std::numeric_limits<int>::max() ? single : 0;
}

}  // namespace nivarel
