// The desaturation detector beside a plain second-by-second model of the same rules: a sliding
// window of held levels kept in a queue, every second judged for artefacts on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "demo_recording.h"
#include "value_series.h"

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

class ReferenceDetector {
 public:
  explicit ReferenceDetector(std::span<const SampleRecord> samples) : samples_(samples) {}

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

// The lowest level held over two consecutive usable seconds, or the lowest single one.
int ReferenceNadir(std::span<const SampleRecord> samples) {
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

// A wandering SpO2 with dips of every depth and length, ±1 noise, artefacts of one to three
// seconds and gaps of 1 to 60 missing seconds.
std::vector<int> RoughNight(unsigned seed, int seconds) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> noise(-1, 1);
  std::uniform_int_distribution<int> depth(2, 25);
  std::uniform_int_distribution<int> length(3, 90);
  std::uniform_int_distribution<int> gap(1, 60);
  std::vector<int> spo2;
  int level = 95;
  while (static_cast<int>(spo2.size()) < seconds) {
    const int roll = percent(random);
    if (roll < 3) {
      spo2.insert(spo2.end(), static_cast<std::size_t>(gap(random) % (roll + 2) + 1),
                  std::array{0, 127, 255}[static_cast<std::size_t>(roll)]);
    } else if (roll < 8) {
      spo2.insert(spo2.end(), static_cast<std::size_t>(roll % 3 + 1), level - depth(random) * 2);
    } else if (roll < 30) {
      const int d = depth(random), n = length(random);
      for (int i = 0; i < n; ++i)
        spo2.push_back(std::max(50, level - d * std::min(i, n - i) / (n / 2 + 1)) + noise(random));
    } else {
      level = std::clamp(level + noise(random), 88, 99);
      for (int i = 0; i < 20; ++i) spo2.push_back(level + noise(random));
    }
  }
  return spo2;
}

TEST(DesaturationsReference, TheDetectorFollowsThePlainModel) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<SampleRecord> samples = testing::Samples(RoughNight(seed, 6000));
    const std::vector<Desaturation> expected = ReferenceDetector(samples).Run();
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(FindDesaturations(samples), expected);
    EXPECT_EQ(FindDesaturationsAndNadir(samples).nadir, ReferenceNadir(samples));
  }
  const std::vector<SampleRecord> demo = MakeDemoRecording(3, 40000);
  EXPECT_EQ(FindDesaturations(demo), ReferenceDetector(demo).Run());
  EXPECT_EQ(FindDesaturationsAndNadir(demo).nadir, ReferenceNadir(demo));
}

}  // namespace
}  // namespace nivarel
