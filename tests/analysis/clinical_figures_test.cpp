/*
 * Checks ComputeClinicalFigures in four ways. Small hand-worked series cover invalid readings,
 * range ends, medians, artefacts, the limits, ODI events and the home-oxygen rule. Seeded random
 * walks with gaps show that the ODI counts and the burden come from FindDesaturations' one list.
 * The demo night's dips, found independently, must each count once, and a long random night under
 * edits is checked against a plain count of its analysed seconds.
 */
#include "analysis/clinical_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "analysis/desaturations.h"
#include "demo_recording.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;
using testing::Samples;

// Compares the figures field by field so that a failure names the figure, with the doubles held to
// EXPECT_DOUBLE_EQ's tolerance; the excluded and outside-period counts are not checked here.
void ExpectFigures(const ClinicalFigures& actual, const ClinicalFigures& expected) {
  EXPECT_EQ(actual.validSeconds, expected.validSeconds);
  EXPECT_EQ(actual.invalidSeconds, expected.invalidSeconds);
  EXPECT_EQ(actual.below50Seconds, expected.below50Seconds);
  EXPECT_EQ(actual.artefactSeconds, expected.artefactSeconds);
  EXPECT_EQ(actual.spo2Nadir, expected.spo2Nadir);
  EXPECT_DOUBLE_EQ(actual.spo2Mean, expected.spo2Mean);
  EXPECT_DOUBLE_EQ(actual.spo2Median, expected.spo2Median);
  EXPECT_EQ(actual.prMin, expected.prMin);
  EXPECT_DOUBLE_EQ(actual.prMean, expected.prMean);
  EXPECT_EQ(actual.prMax, expected.prMax);
  EXPECT_EQ(actual.below90Seconds, expected.below90Seconds);
  EXPECT_EQ(actual.atOrBelow88Seconds, expected.atOrBelow88Seconds);
  EXPECT_EQ(actual.below80Seconds, expected.below80Seconds);
  EXPECT_DOUBLE_EQ(actual.below90Share, expected.below90Share);
  EXPECT_DOUBLE_EQ(actual.atOrBelow88Share, expected.atOrBelow88Share);
  EXPECT_DOUBLE_EQ(actual.below80Share, expected.below80Share);
  EXPECT_EQ(actual.homeOxygenRule, expected.homeOxygenRule);
  EXPECT_DOUBLE_EQ(actual.area90, expected.area90);
  EXPECT_EQ(actual.odi3Events, expected.odi3Events);
  EXPECT_DOUBLE_EQ(actual.odi3, expected.odi3);
  EXPECT_EQ(actual.odi4Events, expected.odi4Events);
  EXPECT_DOUBLE_EQ(actual.odi4, expected.odi4);
  EXPECT_DOUBLE_EQ(actual.desaturationBurden, expected.desaturationBurden);
}

struct FiguresCase {
  std::string name;
  std::vector<int> spo2;
  std::vector<int> pulseRate;  // empty: 60 throughout
  // A case lists only the figures it expects to differ from their defaults; any field it leaves
  // out takes its default value.
  ClinicalFigures expected;
};

TEST(ClinicalFigures, SmallSeriesWithArtifacts) {
  // In the range-ends case only the seconds 50/20 and 100/250 are valid, so the mean is (50 + 100)
  // / 2 = 75 and area90 is (90 − 50) / 2 = 20 per valid second. In the limits case, 91 down to 79
  // gives 5 seconds below 90, 4 at or below 88 and 1 below 80. Its area adds 1 + 2 + 5 + 8 + 11
  // over 7 seconds, and its nadir of 82 is the lower of the last pair held over two seconds,
  // max(82, 79).
  const std::vector<FiguresCase> cases = {
      {"no samples", {}, {}, {}},
      {"all invalid: every figure 0 and the rule not met",
       {0, 127, 255, 0},
       {0, 255, 255, 0},
       {.invalidSeconds = 4}},
      {"0, 127 and 255 are left out of SpO2 and pulse rate",
       {96, 0, 98, 127, 255, 97},
       {60, 0, 70, 255, 255, 80},
       {.validSeconds = 3,
        .invalidSeconds = 3,
        .spo2Nadir = 96,
        .spo2Mean = 97.0,
        .spo2Median = 97.0,
        .prMin = 60,
        .prMean = 70.0,
        .prMax = 80}},
      {"the valid ranges include their ends; 49 is time below 50",
       {49, 50, 100, 101},
       {19, 20, 250, 251},
       // 50 is held for one second only: the nadir is the 100 held over both.
       {.validSeconds = 2,
        .invalidSeconds = 2,
        .below50Seconds = 1,
        .spo2Nadir = 100,
        .spo2Mean = 75.0,
        .spo2Median = 75.0,
        .prMin = 20,
        .prMean = 135.0,
        .prMax = 250,
        .below90Seconds = 1,
        .atOrBelow88Seconds = 1,
        .below80Seconds = 1,
        .below90Share = 50.0,
        .atOrBelow88Share = 50.0,
        .below80Share = 50.0,
        .area90 = 40.0 / 2}},
      {"the median of an even count is the mean of the middle two",
       {96, 93, 95, 91},
       {},
       {.validSeconds = 4,
        .spo2Nadir = 95,
        .spo2Mean = 375.0 / 4,
        .spo2Median = 94.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60}},
      {"an artefact counts for no figure, a reading below 50 for none but its own",
       {96, 60, 96, 96, 30},
       {},
       {.validSeconds = 3,
        .invalidSeconds = 2,
        .below50Seconds = 1,
        .artefactSeconds = 1,
        .spo2Nadir = 96,
        .spo2Mean = 96.0,
        .spo2Median = 96.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60}},
      {"time below the limits, their shares and the area below 90",
       {91, 90, 89, 88, 85, 82, 79},
       {},
       // Too few seconds before the fall for a baseline: no desaturation.
       {.validSeconds = 7,
        .spo2Nadir = 82,
        .spo2Mean = 604.0 / 7,
        .spo2Median = 88.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .below90Seconds = 5,
        .atOrBelow88Seconds = 4,
        .below80Seconds = 1,
        .below90Share = 100.0 * 5 / 7,
        .atOrBelow88Share = 100.0 * 4 / 7,
        .below80Share = 100.0 * 1 / 7,
        .area90 = (1 + 2 + 5 + 8 + 11) / 7.0}},
      {"a fall of 4 held for 10 samples counts for ODI 3 and ODI 4",
       Concat({Repeat(97, 12), Repeat(93, 10), {97}}),
       {},
       {.validSeconds = 23,
        .spo2Nadir = 93,
        .spo2Mean = (97.0 * 13 + 930) / 23,
        .spo2Median = 97.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 23,
        .odi4Events = 1,
        .odi4 = 3600.0 / 23,
        .desaturationBurden = 40.0 / 60 * 3600 / 23}},
      {"a fall of 3 counts for ODI 3 only",
       Concat({Repeat(97, 12), Repeat(94, 10), {97}}),
       {},
       {.validSeconds = 23,
        .spo2Nadir = 94,
        .spo2Mean = (97.0 * 13 + 940) / 23,
        .spo2Median = 97.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 23,
        .desaturationBurden = 30.0 / 60 * 3600 / 23}},
      {"a missing second inside a fall keeps it whole and out of its area",
       Concat({Repeat(97, 12), Repeat(93, 5), {0}, Repeat(93, 5), {97}}),
       {},
       {.validSeconds = 23,
        .invalidSeconds = 1,
        .spo2Nadir = 93,
        .spo2Mean = (97.0 * 13 + 930) / 23,
        .spo2Median = 97.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 23,
        .odi4Events = 1,
        .odi4 = 3600.0 / 23,
        .desaturationBurden = 40.0 / 60 * 3600 / 23}},
      {"four missing seconds end a long fall; the level after them is the next baseline",
       Concat({Repeat(97, 12), Repeat(93, 10), Repeat(127, 4), Repeat(96, 12), Repeat(92, 10)}),
       {},
       {.validSeconds = 44,
        .invalidSeconds = 4,
        .spo2Nadir = 92,
        .spo2Mean = 4166.0 / 44,
        .spo2Median = 96.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 2,
        .odi3 = 2 * 3600.0 / 44,
        .odi4Events = 2,
        .odi4 = 2 * 3600.0 / 44,
        .desaturationBurden = 80.0 / 60 * 3600 / 44}},
      {"a long gap is no fall: the stretch after it starts afresh at its own top",
       Concat({Repeat(97, 3), Repeat(0, 30), Repeat(93, 10)}),
       {},
       {.validSeconds = 13,
        .invalidSeconds = 30,
        .spo2Nadir = 93,
        .spo2Mean = 1221.0 / 13,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60}},
      {"an artifact of 255 neither ends an event nor splits it in two",
       Concat({Repeat(97, 12), Repeat(93, 10), {255}, Repeat(93, 9), {97}}),
       {},
       {.validSeconds = 32,
        .invalidSeconds = 1,
        .spo2Nadir = 93,
        .spo2Mean = (97.0 * 13 + 93 * 19) / 32,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 32,
        .odi4Events = 1,
        .odi4 = 3600.0 / 32,
        .desaturationBurden = 76.0 / 60 * 3600 / 32}},
      {"a fall is measured from the level held before it, not from an older top",
       Concat({{97, 96}, Repeat(95, 29), {96}, Repeat(96, 32), Repeat(93, 10), {96}}),
       {},
       {.validSeconds = 75,
        .spo2Nadir = 93,
        .spo2Mean = 7142.0 / 75,
        .spo2Median = 95.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 75,
        .desaturationBurden = 30.0 / 60 * 3600 / 75}},
      {"300 seconds at 88 meet the home-oxygen rule",
       Repeat(88, 300),
       {},
       {.validSeconds = 300,
        .spo2Nadir = 88,
        .spo2Mean = 88.0,
        .spo2Median = 88.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .below90Seconds = 300,
        .atOrBelow88Seconds = 300,
        .below90Share = 100.0,
        .atOrBelow88Share = 100.0,
        .homeOxygenRule = true,
        .area90 = 2.0}},
      {"299 seconds at 88 do not",
       Concat({Repeat(88, 299), {89}}),
       {},
       {.validSeconds = 300,
        .spo2Nadir = 88,
        .spo2Mean = (88.0 * 299 + 89) / 300,
        .spo2Median = 88.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .below90Seconds = 300,
        .atOrBelow88Seconds = 299,
        .below90Share = 100.0,
        .atOrBelow88Share = 100.0 * 299 / 300,
        .area90 = (2.0 * 299 + 1) / 300}},
  };
  // ODI is events per hour of valid time: one event in 23 valid seconds gives 3600 / 23. The
  // burden turns an area of 4 points × 10 seconds = 40 %·s into minutes per hour, 40 / 60 × 3600 /
  // 23.
  for (const FiguresCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFigures(ComputeClinicalFigures(Samples(c.spo2, c.pulseRate)), c.expected);
  }
}

// A random walk of SpO2 between 80 and 100 with dips, broken by gaps of missing readings (0, 127,
// 255) of 1 to 40 samples.
std::vector<int> WalkWithGaps(unsigned seed, int count, int gapOneIn) {
  // A seeded mt19937 makes the series the same on every run for a given seed.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(-3, 3);
  std::uniform_int_distribution<int> oneIn(0, gapOneIn - 1);
  std::uniform_int_distribution<int> gapLength(1, 40);
  std::uniform_int_distribution<int> artifact(0, 2);
  std::vector<int> spo2;
  int value = 95;
  while (static_cast<int>(spo2.size()) < count) {
    // On each step there is a one-in-gapOneIn chance of a gap of one of the three missing values,
    // repeated 1 to 40 times; after the gap the walk resumes from its last value.
    if (oneIn(random) == 0) {
      const std::vector<int> gap =
          Repeat(std::array{0, 127, 255}[artifact(random)], gapLength(random));
      spo2.insert(spo2.end(), gap.begin(), gap.end());
      continue;
    }
    // Steps run from −3 to +3 and are clamped to 80..100, so at 99 a step of +3 gives 100.
    value = std::clamp(value + step(random), 80, 100);
    spo2.push_back(value);
  }
  return spo2;
}

// ODI 3 and ODI 4 count the one list of desaturations, by depth: ODI 4's events are ODI 3's
// events of at least 4 points, and the burden is their area.
TEST(ClinicalFigures, DesaturationFiguresComeFromTheOneList) {
  // A gapOneIn of 1000000 leaves the walk nearly unbroken, while 25 breaks it often; every setting
  // must still yield more than 10 ODI 4 events for the comparison to count.
  for (const int gapOneIn : {1000000, 400, 25}) {
    SCOPED_TRACE(gapOneIn);
    const std::vector<SampleRecord> samples = Samples(WalkWithGaps(7, 20000, gapOneIn));
    const std::vector<Desaturation> events = FindDesaturations(samples);
    const ClinicalFigures figures = ComputeClinicalFigures(samples);
    EXPECT_GT(figures.odi4Events, 10);
    EXPECT_EQ(figures.odi3Events, static_cast<int>(events.size()));
    EXPECT_EQ(figures.odi4Events,
              std::ranges::count_if(events, [](const Desaturation& d) { return d.depth >= 4; }));
    double area = 0.0;
    for (const Desaturation& d : events) area += d.areaPercentSeconds;
    // The burden is the summed area in %·s, divided by 60 into minutes and scaled to an hour of
    // valid time.
    EXPECT_DOUBLE_EQ(figures.desaturationBurden, area / 60 * 3600 / figures.validSeconds);
  }
}

// Every dip of the demo night (5 to 10 points below 96 under ±1 point of noise) is counted, once.
TEST(ClinicalFigures, EveryDipOfTheDemoNightCounts) {
  const std::vector<SampleRecord> samples = MakeDemoRecording(3, 8 * 3600);
  // The dips, from outside: runs of seconds at or below 92, which noise alone never reaches.
  std::vector<std::pair<int, int>> dips;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    if (samples[static_cast<std::size_t>(i)].bySpo2 > 92) continue;
    // A low reading within 5 seconds of the previous low one extends the current dip; one further
    // off starts a new dip. Low seconds at 100, 104 and 112 make a dip from 100 to 104 and another
    // from 112.
    if (!dips.empty() && i - dips.back().second <= 5) {
      dips.back().second = i;
    } else {
      dips.emplace_back(i, i);
    }
  }
  // Ensures the night has enough dips for the counts to mean something.
  ASSERT_GT(dips.size(), 50u);
  const ClinicalFigures figures = ComputeClinicalFigures(samples);
  // Each dip must be exactly one event for both ODI 3 and ODI 4, so none is missed, split in two
  // or counted twice.
  EXPECT_EQ(figures.odi3Events, static_cast<int>(dips.size()));
  EXPECT_EQ(figures.odi4Events, static_cast<int>(dips.size()));
}

// The counted figures over a night long enough to be counted in many rounds, with a tail that
// fills no whole round and seconds the edits leave out, beside a plain count of the analysed
// seconds. Every byte value occurs, valid or not.
TEST(ClinicalFigures, CountedFiguresOfALongNightWithEdits) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::vector<int> spo2;
  std::vector<int> pulseRate;
  // Every seventh SpO2 is an arbitrary byte and the rest are 95, while every pulse rate is an
  // arbitrary byte, so valid and invalid values of both occur.
  for (int i = 0; i < 70015; ++i) {
    spo2.push_back(i % 7 == 0 ? anyByte(random) : 95);
    pulseRate.push_back(anyByte(random));
  }
  const std::vector<SampleRecord> samples = Samples(spo2, pulseRate);
  // The period starts at 13, and the stretches 100 to 4200 (4100 seconds) and 65000 to 65017 (17
  // seconds) are excluded; the final checks expect exactly these counts.
  const AnalysisEdits edits{{13, kRecordingEnd}, {{100, 4200}, {65000, 65017}}};
  int validRates = 0;
  long long rateSum = 0;
  // The starting values are the ends of a byte's range, so any valid rate replaces them.
  int lowestRate = 255;
  int highestRate = 0;
  int below50 = 0;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    // The plain count goes through IsAnalysed with the same edits, so it covers exactly the
    // seconds the figures should.
    if (!IsAnalysed(edits, i, static_cast<int>(samples.size()))) continue;
    const int pr = pulseRate[static_cast<std::size_t>(i)];
    const int reading = spo2[static_cast<std::size_t>(i)];
    // Counts readings from 1 up to but not including kValidSpo2Low, so a 0 is never counted; it is
    // counted before the rate check, so an invalid pulse rate does not remove it.
    below50 += reading >= 1 && reading < kValidSpo2Low;
    if (!IsValidPulseRate(pr)) continue;
    ++validRates;
    rateSum += pr;
    lowestRate = std::min(lowestRate, pr);
    highestRate = std::max(highestRate, pr);
  }
  const ClinicalFigures figures = ComputeClinicalFigures(samples, edits);
  EXPECT_EQ(figures.prMin, lowestRate);
  EXPECT_EQ(figures.prMax, highestRate);
  EXPECT_DOUBLE_EQ(figures.prMean, static_cast<double>(rateSum) / validRates);
  EXPECT_EQ(figures.below50Seconds, below50);
  // Seconds 0 to 12 lie before the period, which makes 13 outside it.
  EXPECT_EQ(figures.outsidePeriodSeconds, 13);
  EXPECT_EQ(figures.excludedSeconds, 4100 + 17);
}

}  // namespace
}  // namespace nivarel
