#include "analysis/desaturations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;
using testing::Samples;

std::vector<Desaturation> Find(const std::vector<int>& spo2) {
  return FindDesaturations(Samples(spo2));
}

// `values` with ±1 point of sensor noise that repeats every three seconds.
std::vector<int> Noisy(std::vector<int> values) {
  for (std::size_t i = 0; i < values.size(); ++i) values[i] += static_cast<int>(i % 3) - 1;
  return values;
}

struct DetectorCase {
  std::string name;
  std::vector<int> spo2;
  std::vector<Desaturation> expected;
};

TEST(Desaturations, HandMadeSeries) {
  const std::vector<DetectorCase> cases{
      {"a plain dip",
       Concat({Repeat(96, 60), Repeat(92, 12), Repeat(96, 20)}),
       {{.startSecond = 60,
         .durationSeconds = 12,
         .baseline = 96,
         .nadir = 92,
         .depth = 4,
         .areaPercentSeconds = 48}}},
      {"nine seconds are too short", Concat({Repeat(96, 60), Repeat(92, 9), Repeat(96, 20)}), {}},
      {"a fall by 2 points is none", Concat({Repeat(96, 60), Repeat(94, 30), Repeat(96, 20)}), {}},
      {"a fall by 3 points counts",
       Concat({Repeat(96, 60), Repeat(93, 10), Repeat(96, 20)}),
       {{.startSecond = 60,
         .durationSeconds = 10,
         .baseline = 96,
         .nadir = 93,
         .depth = 3,
         .areaPercentSeconds = 30}}},
      {"the baseline is a level held, not one high second",
       Concat({Repeat(96, 60), {99}, Repeat(93, 15), Repeat(96, 10)}),
       {{.startSecond = 61,
         .durationSeconds = 15,
         .baseline = 96,
         .nadir = 93,
         .depth = 3,
         .areaPercentSeconds = 45}}},
      {"recovery to within 2 points of the baseline ends it",
       Concat({Repeat(96, 60), Repeat(90, 12), Repeat(93, 5), Repeat(94, 5), Repeat(96, 20)}),
       {{.startSecond = 60,
         .durationSeconds = 17,
         .baseline = 96,
         .nadir = 90,
         .depth = 6,
         .areaPercentSeconds = 12 * 6 + 5 * 3}}},
      {"the nadir is held for two seconds",
       Concat({Repeat(95, 60), Repeat(91, 5), {88}, Repeat(91, 5), {89, 89}, Repeat(95, 20)}),
       {{.startSecond = 60,
         .durationSeconds = 13,
         .baseline = 95,
         .nadir = 89,
         .depth = 6,
         .areaPercentSeconds = 10 * 4 + 7 + 2 * 6}}},
      {"a long desaturation has no length cap",
       Concat({Repeat(95, 120), Repeat(88, 1800), Repeat(95, 60)}),
       {{.startSecond = 120,
         .durationSeconds = 1800,
         .baseline = 95,
         .nadir = 88,
         .depth = 7,
         .areaPercentSeconds = 1800 * 7}}},
      {"an event open at the end ends with the last second",
       Concat({Repeat(96, 60), Repeat(92, 15)}),
       {{.startSecond = 60,
         .durationSeconds = 15,
         .baseline = 96,
         .nadir = 92,
         .depth = 4,
         .areaPercentSeconds = 60}}},
      {"without a baseline before it, a low start is no event", Repeat(85, 60), {}},
  };
  for (const DetectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.spo2), c.expected);
  }
}

// A partial recovery by 3 points and a new fall make two desaturations: the first ends at the
// recovery's peak, the second is measured from that peak.
TEST(Desaturations, PartialRecoveryAndANewFallMakeTwo) {
  const std::vector<Desaturation> events = Find(Concat(
      {Repeat(96, 60), {93}, Repeat(90, 14), Repeat(93, 5), Repeat(89, 15), Repeat(96, 20)}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (Desaturation{.startSecond = 60,
                                     .durationSeconds = 15,
                                     .baseline = 96,
                                     .nadir = 90,
                                     .depth = 6,
                                     .areaPercentSeconds = 3 + 14 * 6}));
  EXPECT_EQ(events[1], (Desaturation{.startSecond = 80,
                                     .durationSeconds = 15,
                                     .baseline = 93,
                                     .nadir = 89,
                                     .depth = 4,
                                     .areaPercentSeconds = 60}));
}

// A return to within 2 points of the baseline ends a desaturation; the next one is measured from
// the level before the first, whose own seconds stay out of the baseline.
TEST(Desaturations, AfterARecoveryTheLevelBeforeHolds) {
  const std::vector<Desaturation> events =
      Find(Concat({Repeat(96, 60), Repeat(92, 15), Repeat(94, 5), Repeat(90, 15), Repeat(96, 20)}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].durationSeconds, 15);
  EXPECT_EQ(events[1].startSecond, 80);
  EXPECT_EQ(events[1].baseline, 96);
  EXPECT_EQ(events[1].depth, 6);
}

// The example of a fall from 97 to 87 that ±1 point of noise used to hide, and noise alone.
TEST(Desaturations, NoiseOfOnePointNeitherStartsNorEndsOne) {
  const std::vector<Desaturation> events =
      Find(Noisy(Concat({Repeat(97, 120), {94, 91}, Repeat(87, 20), {91, 94}, Repeat(97, 60)})));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_GE(events[0].depth, 9);
  EXPECT_GE(events[0].durationSeconds, 20);
  EXPECT_TRUE(Find(Noisy(Repeat(95, 3600))).empty());

  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-1, 1);
  std::vector<int> calm(7200);
  for (int& v : calm) v = 95 + noise(random);
  EXPECT_TRUE(Find(calm).empty());
}

// Missing seconds: up to three inside a desaturation leave it whole and out of its area; four
// end it.
TEST(Desaturations, ShortGapsLeaveItWholeLongerOnesEndIt) {
  for (int gap = 1; gap <= 3; ++gap) {
    SCOPED_TRACE(gap);
    const std::vector<Desaturation> events =
        Find(Concat({Repeat(95, 60), Repeat(91, 5), Repeat(0, gap), Repeat(91, 5), Repeat(95, 9)}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].durationSeconds, 10 + gap);
    EXPECT_EQ(events[0].areaPercentSeconds, 40);
  }
  const std::vector<Desaturation> split =
      Find(Concat({Repeat(95, 60), Repeat(91, 12), Repeat(127, 4), Repeat(91, 12), Repeat(95, 9)}));
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split[0].startSecond, 60);
  EXPECT_EQ(split[0].durationSeconds, 12);

  // Twelve dips, each with one missing second 4 to 8 seconds in: all twelve are found.
  std::vector<int> night = Repeat(95, 120);
  for (int dip = 0; dip < 12; ++dip) {
    std::vector<int> low = Repeat(91, 15);
    low[static_cast<std::size_t>(4 + dip % 5)] = 0;
    night = Concat({night, low, Repeat(95, 60)});
  }
  EXPECT_EQ(Find(night).size(), 12u);
}

// Seconds far from the seconds on both sides are no reading: they neither make a dip nor end
// one, and the nadir passes over them (spo2_artefacts_test.cpp has the rule itself).
TEST(Desaturations, ArtefactsAreLeftOut) {
  EXPECT_TRUE(Find(Concat({Repeat(96, 60), {60}, Repeat(96, 60)})).empty());
  const std::vector<Desaturation> events =
      Find(Concat({Repeat(94, 60), Repeat(90, 6), {97}, {55}, Repeat(90, 6), Repeat(94, 9)}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].durationSeconds, 14);
  EXPECT_EQ(events[0].nadir, 90);
}

// The baseline follows a slow decline: steps of 2 points each held two minutes are no
// desaturation, however far they go in all.
TEST(Desaturations, TheBaselineComesFromTheLastTwoMinutes) {
  EXPECT_TRUE(
      Find(Concat({Repeat(97, 130), Repeat(95, 130), Repeat(93, 130), Repeat(91, 130)})).empty());
  // A short peak does not set it, and a drift of 1 to 2 points below it is no event.
  EXPECT_TRUE(Find(Noisy(Concat({Repeat(96, 120), Repeat(97, 8), Repeat(95, 270)}))).empty());
  // After a long gap a few seconds that step off before the reading is steady are the sensor
  // settling, not a level to measure from.
  EXPECT_TRUE(Find(Concat({Repeat(96, 60), Repeat(0, 30), Repeat(96, 5), Repeat(92, 30)})).empty());
}

// A generated night: a wandering baseline with ±1 point of noise, dips of 4 to 12 points held 10
// to 40 seconds, and dropouts of 1 to 3 seconds anywhere.
struct GeneratedNight {
  std::vector<int> spo2;
  std::vector<std::pair<int, int>> dips;  // first and last second of each
};

GeneratedNight MakeNight(unsigned seed, int hours, bool withDips) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-1, 1);
  std::uniform_int_distribution<int> pause(40, 240);
  std::uniform_int_distribution<int> depth(4, 12);
  std::uniform_int_distribution<int> hold(10, 40);
  std::uniform_int_distribution<int> ramp(4, 12);
  std::uniform_int_distribution<int> dropoutOneIn(0, 299);
  std::uniform_int_distribution<int> dropoutLength(1, 3);
  const int seconds = hours * 3600;
  std::vector<double> dip(static_cast<std::size_t>(seconds), 0.0);
  GeneratedNight night;
  for (int t = pause(random); withDips && t < seconds - 200;) {
    const int d = depth(random), fall = ramp(random), h = hold(random), rise = ramp(random);
    for (int i = 0; i < fall + h + rise; ++i) {
      const double shape = i < fall       ? (i + 1.0) / fall
                           : i < fall + h ? 1.0
                                          : 1.0 - (i - fall - h + 1.0) / rise;
      dip[static_cast<std::size_t>(t + i)] = d * shape;
    }
    night.dips.emplace_back(t, t + fall + h + rise - 1);
    t += fall + h + rise + pause(random);
  }
  for (int t = 0; t < seconds; ++t) {
    const double wander = 1.5 * std::sin(2 * std::numbers::pi * t / 7000.0) +
                          std::sin(2 * std::numbers::pi * t / 2300.0);
    night.spo2.push_back(
        static_cast<int>(std::lround(95 + wander - dip[static_cast<std::size_t>(t)])) +
        noise(random));
  }
  for (int t = 0; t < seconds; ++t) {
    if (dropoutOneIn(random) != 0) continue;
    for (int i = dropoutLength(random); i > 0 && t < seconds; --i, ++t) {
      night.spo2[static_cast<std::size_t>(t)] = 0;
    }
  }
  return night;
}

// How many of the night's dips overlap at least one event of at least `depth`.
int DipsFound(const GeneratedNight& night, const std::vector<Desaturation>& events, int depth) {
  int found = 0;
  for (const auto& dip : night.dips) {
    const int first = dip.first;
    const int last = dip.second;
    found += std::ranges::any_of(events, [&](const Desaturation& d) {
      return d.depth >= depth && d.startSecond <= last && d.startSecond + d.durationSeconds > first;
    });
  }
  return found;
}

TEST(Desaturations, GeneratedNightsWithNoiseDriftAndDropouts) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const GeneratedNight night = MakeNight(seed, 8, true);
    const std::vector<Desaturation> events = FindDesaturations(Samples(night.spo2));
    const int dips = static_cast<int>(night.dips.size());
    ASSERT_GT(dips, 150);
    EXPECT_GE(DipsFound(night, events, 4) * 100, dips * 95);
    EXPECT_GE(DipsFound(night, events, 3) * 100, dips * 95);
    // Hardly one event beyond one a dip.
    EXPECT_LE(static_cast<int>(events.size()), dips + 8);

    const GeneratedNight calm = MakeNight(seed, 8, false);
    EXPECT_LE(FindDesaturations(Samples(calm.spo2)).size(), 8u);
  }
}

}  // namespace
}  // namespace nivarel
