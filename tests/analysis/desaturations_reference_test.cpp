// The desaturation detector beside a plain second-by-second model of the same rules: the
// baseline's pool gathered afresh and sorted for every second that may begin a desaturation, the
// artefacts of the whole recording known before the first second is looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "analysis/spo2_artefacts.h"
#include "analysis/usable_spo2.h"
#include "demo_recording.h"
#include "value_series.h"

namespace nivarel {
namespace {

// A missing reading is -1 from here on.
constexpr int kMissing = -1;

// Each second's SpO2, kMissing where it is missing, below 50 % or an artefact.
std::vector<int> UsableReadings(std::span<const SampleRecord> samples) {
  const std::vector<bool> artefact = Spo2ArtefactMask(ValidSpo2Readings(samples));
  std::vector<int> usable;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int spo2 = samples[i].bySpo2;
    usable.push_back(IsValidSpo2(spo2) && !artefact[i] ? spo2 : kMissing);
  }
  return usable;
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

class ReferenceDetector {
 public:
  explicit ReferenceDetector(std::span<const SampleRecord> samples)
      : spo2_(UsableReadings(samples)), inEvent_(spo2_.size(), false) {}

  std::vector<Desaturation> Run() {
    for (int second = 0; second < static_cast<int>(spo2_.size()); ++second) {
      Visit(second, spo2_[static_cast<std::size_t>(second)]);
    }
    if (open_) Finish(open_->LastValid() + 1, false);
    return events_;
  }

 private:
  int At(int second) const { return spo2_[static_cast<std::size_t>(second)]; }

  void Visit(int second, int spo2) {
    if (spo2 == kMissing) {
      if (open_ && second - open_->LastValid() > kDesaturationGapSeconds) {
        Finish(open_->LastValid() + 1, false);
      }
      return;
    }
    if (open_) Follow(second, spo2);
    if (!open_) {
      const int baseline = Baseline(second);
      if (baseline != 0 && spo2 <= baseline - kDesaturationDrop) {
        split_ = false;
        open_.emplace(second, baseline);
        open_->Step(second, spo2);
      }
    }
  }

  // The first second after the last run of more than kDesaturationGapSeconds missing ones before
  // `second`.
  int AfterLastGap(int second) const {
    int missing = 0;
    for (int s = second - 1; s >= 0; --s) {
      missing = At(s) == kMissing ? missing + 1 : 0;
      if (missing > kDesaturationGapSeconds) return s + missing;
    }
    return 0;
  }

  int Baseline(int second) const {
    const int from = std::max(AfterLastGap(second), 0);
    if (split_ && second - splitEnd_ <= kDesaturationBaselineSeconds) {
      // The highest level held since the recovery peak.
      int level = 0;
      for (int s = std::max(from, splitEnd_); s + 1 < second; ++s) {
        if (At(s) != kMissing && At(s + 1) != kMissing) {
          level = std::max(level, std::min(At(s), At(s + 1)));
        }
      }
      return level;
    }
    std::vector<int> pool;
    for (int s = std::max(from, second - kDesaturationBaselineSeconds); s + 1 < second; ++s) {
      const auto both = [&](int a) { return At(a) != kMissing && !inEvent_[std::size_t(a)]; };
      if (both(s) && both(s + 1)) pool.push_back(std::min(At(s), At(s + 1)));
    }
    if (static_cast<int>(pool.size()) < kMinBaselinePairs) return 0;
    // The highest level at or above which a quarter of the pool lies.
    std::ranges::sort(pool, std::greater<>());
    return pool[(pool.size() + 3) / 4 - 1];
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
        return;
    }
  }

  void Finish(int end, bool split) {
    const Desaturation d = open_->Close(end, split);
    open_.reset();
    if (d.durationSeconds >= kMinDesaturationSeconds && d.depth >= kDesaturationDrop) {
      events_.push_back(d);
      for (int s = d.startSecond; s < end; ++s) inEvent_[static_cast<std::size_t>(s)] = true;
    }
    split_ = split;
    if (split) splitEnd_ = end;
  }

  std::vector<int> spo2_;
  std::vector<bool> inEvent_;
  std::optional<OpenEvent> open_;
  bool split_ = false;
  int splitEnd_ = 0;
  std::vector<Desaturation> events_;
};

// The lowest level held over two consecutive usable seconds, or the lowest single one.
int ReferenceNadir(std::span<const SampleRecord> samples) {
  int held = std::numeric_limits<int>::max();
  int single = held;
  int previous = kMissing;
  const std::vector<int> usable = UsableReadings(samples);
  for (int second = 0; second < static_cast<int>(samples.size()); ++second) {
    const int spo2 = usable[static_cast<std::size_t>(second)];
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
