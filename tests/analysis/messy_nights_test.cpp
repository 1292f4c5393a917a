// Generated nights as messy as real ones: sensor noise, a slowly wandering level, drifts of one
// or two points below a brief peak, short dropouts, and the sensor coming back after a gap from
// far too low. Each night knows where its dips, drifts and comebacks lie, so the detector can be
// judged on them: the dips found, no false event beyond one an hour, no event stretched along a
// drift, and no nadir set by the sensor settling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "value_series.h"

namespace nivarel {
namespace {

// Seconds from `first` to `last`, both included.
struct Stretch {
  int first = 0;
  int last = 0;

  bool Overlaps(const Desaturation& d) const {
    return d.startSecond <= last && d.startSecond + d.durationSeconds > first;
  }
};

struct MessyNightCase {
  std::string name;
  unsigned seed = 0;
  bool dips = false;       // real dips: falls of 1-3 points a second, recoveries of 1-5
  bool drifts = false;     // a brief peak, then 1-2 points below it for 2-5 minutes
  bool comebacks = false;  // a gap, a few wild seconds, a climb from far too low
  bool dropouts = false;   // 1-3 seconds without a reading, anywhere
};

struct MessyNight {
  static constexpr int kHours = 8;
  std::vector<int> spo2;
  std::vector<Stretch> dips;
  std::vector<Stretch> drifts;
  std::vector<Stretch> comebacks;
};

// Builds a night from its parts: the wandering level, what lies below it second by second, and
// the seconds whose reading is set outright (gaps and comebacks).
class MessyNightMaker {
 public:
  explicit MessyNightMaker(const MessyNightCase& c)
      : case_(c), random_(c.seed), below_(kSeconds, 0.0), setTo_(kSeconds, -1) {}

  MessyNight Make() {
    std::vector<int> kinds;
    if (case_.dips) kinds.push_back(0);
    if (case_.drifts) kinds.push_back(1);
    if (case_.comebacks) kinds.push_back(2);
    int lastComeback = -1000;
    for (int t = Between(60, 240); t < kSeconds - 600; t += Between(60, 240)) {
      switch (kinds[static_cast<std::size_t>(Between(0, static_cast<int>(kinds.size()) - 1))]) {
        case 0:
          // The level before a dip is known only once the sensor has held it a while.
          t = std::max(t, lastComeback + 150);
          t = AddDip(t);
          break;
        case 1:
          t = AddDrift(t);
          break;
        default:
          t = AddComeback(t);
          lastComeback = t;
          break;
      }
    }
    return Readings();
  }

 private:
  static constexpr int kSeconds = MessyNight::kHours * 3600;

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static double Level(int t) {
    return 95 + 1.5 * std::sin(2 * std::numbers::pi * t / 7000.0) +
           std::sin(2 * std::numbers::pi * t / 2300.0);
  }

  // A fall by 4-12 points at 1-3 points a second, held 10-40 s, recovering at 1-5 a second.
  int AddDip(int t) {
    const int depth = Between(4, 12);
    const int fallRate = Between(1, 3);
    const int fall = (depth + fallRate - 1) / fallRate;
    const int hold = Between(10, 40);
    const int riseRate = Between(1, 5);
    const int rise = (depth + riseRate - 1) / riseRate;
    for (int i = 0; i < fall + hold + rise; ++i) {
      const double shape = i < fall          ? (i + 1.0) / fall
                           : i < fall + hold ? 1.0
                                             : 1.0 - (i - fall - hold + 1.0) / rise;
      below_[static_cast<std::size_t>(t + i)] = depth * std::max(0.0, shape);
    }
    night_.dips.push_back({t, t + fall + hold + rise - 1});
    return t + fall + hold + rise;
  }

  // 6-10 s two points above the level, then 1-2 points below it for 2-5 minutes.
  int AddDrift(int t) {
    const int peak = Between(6, 10);
    const int drift = Between(120, 300);
    for (int i = 0; i < peak; ++i) below_[static_cast<std::size_t>(t + i)] = -2;
    for (int i = peak; i < peak + drift; ++i) {
      below_[static_cast<std::size_t>(t + i)] = i < peak + drift / 2 ? 1 : 2;
    }
    night_.drifts.push_back({t, t + peak + drift - 1});
    return t + peak + drift;
  }

  // 10-60 s without a reading; 3-6 wild seconds, near the level or below 50 by turns; then a
  // climb from 66-75, each reading held 1-2 s and 2-4 points above the one before, as a real
  // sensor's climb back runs.
  int AddComeback(int t) {
    const int first = t;
    for (const int gapEnd = t + Between(10, 60); t < gapEnd; ++t) SetTo(t, 0);
    for (int i = Between(3, 6); i > 0; --i, ++t) {
      SetTo(t, i % 2 == 0 ? static_cast<int>(Level(t)) + Between(-2, 1) : Between(25, 45));
    }
    for (int reading = Between(66, 75); reading < Level(t) - 1; reading += Between(2, 4)) {
      for (int held = Between(1, 2); held > 0; --held, ++t) SetTo(t, reading);
    }
    night_.comebacks.push_back({first, t - 1});
    return t;
  }

  void SetTo(int t, int reading) { setTo_[static_cast<std::size_t>(t)] = reading; }

  MessyNight Readings() {
    std::uniform_int_distribution<int> noise(-1, 1);
    for (int t = 0; t < kSeconds; ++t) {
      const auto i = static_cast<std::size_t>(t);
      const int reading = static_cast<int>(std::lround(Level(t) - below_[i])) + noise(random_);
      night_.spo2.push_back(setTo_[i] >= 0 ? setTo_[i] : std::min(reading, 100));
    }
    for (int t = 0; case_.dropouts && t < kSeconds; ++t) {
      if (Between(0, 299) != 0) continue;
      for (int i = Between(1, 3); i > 0 && t < kSeconds; --i, ++t) {
        night_.spo2[static_cast<std::size_t>(t)] = 0;
      }
    }
    return night_;
  }

  MessyNightCase case_;
  std::mt19937 random_;
  std::vector<double> below_;
  std::vector<int> setTo_;
  MessyNight night_;
};

const std::vector<MessyNightCase>& NightsWithDips() {
  static const std::vector<MessyNightCase> cases{
      {"noise and a wandering level", 11, true, false, false, false},
      {"with dropouts", 12, true, false, false, true},
      {"with drifts below brief peaks", 13, true, true, false, false},
      {"with the sensor coming back from far too low", 14, true, false, true, false},
      {"everything at once", 15, true, true, true, true},
      {"everything at once, another night", 16, true, true, true, true},
  };
  return cases;
}

const std::vector<MessyNightCase>& CalmNights() {
  static const std::vector<MessyNightCase> cases{
      {"calm, drifting", 21, false, true, false, false},
      {"calm, drifting, with dropouts", 22, false, true, false, true},
      {"calm, the sensor coming back from far too low", 23, false, false, true, true},
      {"calm, everything at once", 24, false, true, true, true},
      {"calm, everything at once, another night", 25, false, true, true, true},
  };
  return cases;
}

// The events that overlap none of the night's dips.
int FalseEvents(const MessyNight& night, const std::vector<Desaturation>& events) {
  return static_cast<int>(std::ranges::count_if(events, [&](const Desaturation& d) {
    return std::ranges::none_of(night.dips, [&](const Stretch& dip) { return dip.Overlaps(d); });
  }));
}

TEST(MessyNights, AtLeast95PercentOfTheKnownDipsAreFound) {
  for (const MessyNightCase& c : NightsWithDips()) {
    SCOPED_TRACE(c.name);
    const MessyNight night = MessyNightMaker(c).Make();
    const std::vector<Desaturation> events = FindDesaturations(testing::Samples(night.spo2));
    const int dips = static_cast<int>(night.dips.size());
    ASSERT_GT(dips, 25);
    const auto found = [&](int depth) {
      return std::ranges::count_if(night.dips, [&](const Stretch& dip) {
        return std::ranges::any_of(
            events, [&](const Desaturation& d) { return d.depth >= depth && dip.Overlaps(d); });
      });
    };
    EXPECT_GE(found(3) * 100, dips * 95);
    EXPECT_LE(FalseEvents(night, events), MessyNight::kHours);
  }
}

TEST(MessyNights, CalmDriftingNightsHoldAtMostOneEventAnHour) {
  for (const MessyNightCase& c : CalmNights()) {
    SCOPED_TRACE(c.name);
    const MessyNight night = MessyNightMaker(c).Make();
    ASSERT_GT(night.drifts.size() + night.comebacks.size(), 30u);
    const ClinicalFigures figures = ComputeClinicalFigures(testing::Samples(night.spo2));
    EXPECT_LE(figures.odi3Events, MessyNight::kHours);
    // The lowest level held is the drifting level, never the sensor settling after a gap.
    EXPECT_GE(figures.spo2Nadir, 88);
  }
}

// An event ends when SpO2 is back near the level it fell from: it neither runs on along the
// drift after its dip nor spans a drift it was no part of.
TEST(MessyNights, NoEventIsLongerThanTheDriftItSitsOn) {
  std::vector<MessyNightCase> cases = NightsWithDips();
  cases.insert(cases.end(), CalmNights().begin(), CalmNights().end());
  for (const MessyNightCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MessyNight night = MessyNightMaker(c).Make();
    for (const Desaturation& d : FindDesaturations(testing::Samples(night.spo2))) {
      SCOPED_TRACE(d.startSecond);
      const auto dip =
          std::ranges::find_if(night.dips, [&](const Stretch& s) { return s.Overlaps(d); });
      if (dip != night.dips.end()) {
        EXPECT_LE(d.startSecond + d.durationSeconds - 1, dip->last + 10);
        continue;
      }
      for (const Stretch& drift : night.drifts) {
        if (drift.Overlaps(d)) {
          EXPECT_LT(d.durationSeconds * 2, drift.last - drift.first + 1);
        }
      }
      EXPECT_LT(d.durationSeconds, 60);
    }
  }
}

}  // namespace
}  // namespace nivarel
