#include "analysis/clinical_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "demo_recording.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;

// SpO2 follows `spo2`; the pulse rate follows `pulseRate`, or stays at 60 when it is empty.
std::vector<SampleRecord> Samples(const std::vector<int>& spo2,
                                  const std::vector<int>& pulseRate = {}) {
  std::vector<SampleRecord> samples(spo2.size());
  for (std::size_t i = 0; i < spo2.size(); ++i) {
    samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
    samples[i].byPulseRate = static_cast<std::uint8_t>(pulseRate.empty() ? 60 : pulseRate[i]);
  }
  return samples;
}

void ExpectFigures(const ClinicalFigures& actual, const ClinicalFigures& expected) {
  EXPECT_EQ(actual.validSeconds, expected.validSeconds);
  EXPECT_EQ(actual.invalidSeconds, expected.invalidSeconds);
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
}

struct FiguresCase {
  std::string name;
  std::vector<int> spo2;
  std::vector<int> pulseRate;  // empty: 60 throughout
  ClinicalFigures expected;
};

TEST(ClinicalFigures, SmallSeriesWithArtifacts) {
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
      {"the valid ranges include their ends",
       {49, 50, 100, 101},
       {19, 20, 250, 251},
       {.validSeconds = 2,
        .invalidSeconds = 2,
        .spo2Nadir = 50,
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
       {99, 90, 95, 91},
       {},
       {.validSeconds = 4,
        .spo2Nadir = 90,
        .spo2Mean = 375.0 / 4,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60}},
      {"time below the limits, their shares and the area below 90",
       {91, 90, 89, 88, 85, 79, 75},
       {},
       // ODI 3 opens at the 88 (3 below the top 91) and ODI 4 at the 85: both too short.
       {.validSeconds = 7,
        .spo2Nadir = 75,
        .spo2Mean = 597.0 / 7,
        .spo2Median = 88.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .below90Seconds = 5,
        .atOrBelow88Seconds = 4,
        .below80Seconds = 2,
        .below90Share = 100.0 * 5 / 7,
        .atOrBelow88Share = 100.0 * 4 / 7,
        .below80Share = 100.0 * 2 / 7,
        .area90 = (1 + 2 + 5 + 11 + 15) / 7.0}},
      {"a fall of 4 held for 10 samples counts for ODI 3 and ODI 4",
       Concat({{97}, Repeat(93, 10), {97}}),
       {},
       {.validSeconds = 12,
        .spo2Nadir = 93,
        .spo2Mean = 1124.0 / 12,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 300.0,
        .odi4Events = 1,
        .odi4 = 300.0}},
      {"a fall of 3 counts for ODI 3 only",
       Concat({{97}, Repeat(94, 10), {97}}),
       {},
       {.validSeconds = 12,
        .spo2Nadir = 94,
        .spo2Mean = 1134.0 / 12,
        .spo2Median = 94.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 300.0}},
      {"a short gap inside a fall ends the event before it is long enough",
       Concat({{97}, Repeat(93, 5), {0}, Repeat(93, 5), {97}}),
       {},
       {.validSeconds = 12,
        .invalidSeconds = 1,
        .spo2Nadir = 93,
        .spo2Mean = 1124.0 / 12,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60}},
      {"a gap after a long fall keeps its event; the next stretch finds its own",
       Concat({{97}, Repeat(93, 10), Repeat(127, 3), {96}, Repeat(92, 10)}),
       {},
       {.validSeconds = 22,
        .invalidSeconds = 3,
        .spo2Nadir = 92,
        .spo2Mean = 2043.0 / 22,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 2,
        .odi3 = 2 * 3600.0 / 22,
        .odi4Events = 2,
        .odi4 = 2 * 3600.0 / 22}},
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
      {"an artifact of 255 is no rise that ends an event",
       Concat({{97}, Repeat(93, 10), {255}, Repeat(93, 9), {97}}),
       {},
       // The event ends at the 255 with its 10 samples; the 9 after it open nothing.
       {.validSeconds = 21,
        .invalidSeconds = 1,
        .spo2Nadir = 93,
        .spo2Mean = (97.0 * 2 + 93 * 19) / 21,
        .spo2Median = 93.0,
        .prMin = 60,
        .prMean = 60.0,
        .prMax = 60,
        .odi3Events = 1,
        .odi3 = 3600.0 / 21,
        .odi4Events = 1,
        .odi4 = 3600.0 / 21}},
      {"a flat stretch after a rise falls from its own top, not from an older one",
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
        .odi3 = 3600.0 / 75}},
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
  for (const FiguresCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFigures(ComputeClinicalFigures(Samples(c.spo2, c.pulseRate)), c.expected);
  }
}

// A random walk of SpO2 between 80 and 100 with dips, broken by gaps of missing readings (0, 127,
// 255) of 1 to 40 samples.
std::vector<int> WalkWithGaps(unsigned seed, int count, int gapOneIn) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(-3, 3);
  std::uniform_int_distribution<int> oneIn(0, gapOneIn - 1);
  std::uniform_int_distribution<int> gapLength(1, 40);
  std::uniform_int_distribution<int> artifact(0, 2);
  std::vector<int> spo2;
  int value = 95;
  while (static_cast<int>(spo2.size()) < count) {
    if (oneIn(random) == 0) {
      const std::vector<int> gap =
          Repeat(std::array{0, 127, 255}[artifact(random)], gapLength(random));
      spo2.insert(spo2.end(), gap.begin(), gap.end());
      continue;
    }
    value = std::clamp(value + step(random), 80, 100);
    spo2.push_back(value);
  }
  return spo2;
}

// The desaturations the analysis page finds in each stretch of valid samples on its own.
int AnalysisEventsPerStretch(const std::vector<SampleRecord>& samples, int threshold) {
  int events = 0;
  std::size_t begin = 0;
  while (begin < samples.size()) {
    std::size_t end = begin;
    while (end < samples.size() && IsValidSpo2(samples[end].bySpo2)) ++end;
    AnalysisResults results;
    ComputeStatistics(std::span(samples).subspan(begin, end - begin),
                      AnalysisThresholds{.desatEvent = threshold}, results);
    events += results.m_nSpo2Events;
    begin = end + 1;
  }
  return events;
}

// The desaturations are exactly those the analysis page counts at the same threshold in each
// stretch of valid samples taken alone.
TEST(ClinicalFigures, DesaturationsAgreeWithTheAnalysisStretchByStretch) {
  for (const int gapOneIn : {1000000, 400, 25}) {
    const std::vector<SampleRecord> samples = Samples(WalkWithGaps(7, 20000, gapOneIn));
    const ClinicalFigures figures = ComputeClinicalFigures(samples);
    for (const auto& [threshold, events] :
         {std::pair{3, figures.odi3Events}, std::pair{4, figures.odi4Events}}) {
      SCOPED_TRACE(::testing::Message()
                   << "gaps one in " << gapOneIn << ", threshold " << threshold);
      const int expected = AnalysisEventsPerStretch(samples, threshold);
      EXPECT_GT(expected, 10);
      EXPECT_EQ(events, expected);
    }
  }
}

// The same on a calm night with dips, where most blocks of samples are passed over whole.
TEST(ClinicalFigures, DesaturationsAgreeOnACalmNightWithGaps) {
  std::vector<SampleRecord> samples = MakeDemoRecording(3, 60000);
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> where(0, samples.size() - 50);
  std::uniform_int_distribution<std::size_t> length(1, 50);
  for (int gap = 0; gap < 60; ++gap) {
    const std::size_t begin = where(random);
    const std::size_t end = begin + length(random);
    for (std::size_t i = begin; i < end; ++i) samples[i].bySpo2 = 127;
  }
  const ClinicalFigures figures = ComputeClinicalFigures(samples);
  EXPECT_EQ(figures.odi3Events, AnalysisEventsPerStretch(samples, 3));
  EXPECT_EQ(figures.odi4Events, AnalysisEventsPerStretch(samples, 4));
  EXPECT_GT(figures.odi4Events, 50);
}

}  // namespace
}  // namespace nivarel
