/*
 * Tests ComputeStatistics on small hand-built series: which falls open and close events, the event
 * summary figures and their integer truncation, the whole-recording extremes, averages and strict
 * limit counts, how missing readings are left out, and re-reading the settings file on every run.
 * Series varies one channel and keeps the other flat, so each event case also checks that the
 * other channel finds nothing. With default thresholds, a SpO2 fall of 4 held for 10 samples and a
 * pulse fall of 6 held for 8 are events, and the limits are 94 and 88 for SpO2 and 150 and 60 for
 * pulse.
 */
#include "analysis/statistics.h"
#include "support/temp_dir.h"
#include "value_series.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;

// Selects which field Series makes follow the values.
enum class Channel { kSpo2, kPulseRate };

// Samples whose given channel follows `values`; the other channel stays flat.
std::vector<SampleRecord> Series(Channel channel, const std::vector<int>& values) {
  std::vector<SampleRecord> samples(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // 96 and 70 are valid readings that never fall, so the flat channel has figures but no events.
    samples[i].bySpo2 = static_cast<std::uint8_t>(channel == Channel::kSpo2 ? values[i] : 96);
    samples[i].byPulseRate =
        static_cast<std::uint8_t>(channel == Channel::kPulseRate ? values[i] : 70);
  }
  return samples;
}

struct EventCase {
  std::string name;
  Channel channel;
  std::vector<int> values;
  std::vector<EventNode> expected;
};

TEST(DetectEvents, EdgeCaseSeries) {
  // In the first case the run's top stays 97 while the values fall by one. At index 5 the value 93
  // is 4 below the top, so the event opens there with level 93 and trigger drop 1, the last step.
  // The final 95 is above the level and closes it.
  const std::vector<EventCase> cases = {
      {"falls in steps of one from a flat top",
       Channel::kSpo2,
       Concat({{97, 97, 96, 95, 94}, Repeat(93, 10), {95}}),
       {{.nStart = 5, .nLength = 10, .nMax = 93, .nMin = 93, .nTriggerDrop = 1}}},
      {"nine samples are too short", Channel::kSpo2, Concat({{97}, Repeat(93, 9), {97}}), {}},
      {"closed by the end of data",
       Channel::kSpo2,
       Concat({{97}, Repeat(93, 10)}),
       {{.nStart = 1, .nLength = 10, .nMax = 93, .nMin = 93, .nTriggerDrop = 4}}},
      {"a rise restarts the run from the new top",
       Channel::kSpo2,
       Concat({{98, 97, 98, 96, 95, 94}, Repeat(93, 10), {98}}),
       {{.nStart = 5, .nLength = 11, .nMax = 94, .nMin = 93, .nTriggerDrop = 1}}},
      {"a value above the level closes the event early",
       Channel::kSpo2,
       Concat({{97, 93}, Repeat(92, 8), {94}}),
       {}},
      {"rises within the level continue the event",
       Channel::kSpo2,
       Concat({{97, 93, 92, 93, 91, 93}, Repeat(93, 5), {97}}),
       {{.nStart = 1, .nLength = 10, .nMax = 93, .nMin = 91, .nTriggerDrop = 4}}},
      {"an event opened on the last sample is dropped", Channel::kSpo2, {97, 97, 93}, {}},
      {"two events one after the other",
       Channel::kSpo2,
       Concat({{97}, Repeat(93, 10), {97}, Repeat(92, 10), {97}}),
       {{.nStart = 1, .nLength = 10, .nMax = 93, .nMin = 93, .nTriggerDrop = 4},
        {.nStart = 12, .nLength = 10, .nMax = 92, .nMin = 92, .nTriggerDrop = 5}}},
      {"a pulse rise never opens an event",
       Channel::kPulseRate,
       Concat({{70}, Repeat(100, 20)}),
       {}},
      {"a pulse fall of six held for eight samples",
       Channel::kPulseRate,
       Concat({{70, 70}, Repeat(64, 8), {70}}),
       {{.nStart = 2, .nLength = 8, .nMax = 64, .nMin = 64, .nTriggerDrop = 6}}},
      {"a pulse fall held for seven samples is too short",
       Channel::kPulseRate,
       Concat({{70, 70}, Repeat(64, 7), {70}}),
       {}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisResults results;
    ComputeStatistics(Series(c.channel, c.values), AnalysisThresholds{}, results);
    // The channel not under test must find no event in its flat series.
    const auto& found = c.channel == Channel::kSpo2 ? results.spo2Events : results.prEvents;
    const auto& other = c.channel == Channel::kSpo2 ? results.prEvents : results.spo2Events;
    EXPECT_EQ(found, c.expected);
    EXPECT_TRUE(other.empty());
    // The count member must match the length of the event list.
    const int count = c.channel == Channel::kSpo2 ? results.m_nSpo2Events : results.m_nPrEvents;
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
  }
}

TEST(DetectEvents, SummaryFiguresTruncate) {
  // Two desaturations: lengths 10 and 13, maxima 93 and 92, minima 93 and 90, drops 4 and 5.
  auto values = Concat({{97}, Repeat(93, 10), {97}, Repeat(92, 3), Repeat(90, 10), {97}});
  // Padding to 1800 valid seconds makes half an hour, so 2 events give an index of 4 per hour.
  values.resize(1800, 97);
  AnalysisResults results;
  ComputeStatistics(Series(Channel::kSpo2, values), AnalysisThresholds{}, results);
  ASSERT_EQ(results.m_nSpo2Events, 2);
  EXPECT_EQ(results.m_nSpo2TotalDur, 23);
  // Integer division: 23 / 2 is 11, (93 + 92) / 2 is 92 and (93 + 90) / 2 is 91.
  EXPECT_EQ(results.m_nSpo2AvgDur, 11);
  EXPECT_EQ(results.m_nSpo2AvgMax, 92);
  EXPECT_EQ(results.m_nSpo2AvgMin, 91);
  EXPECT_EQ(results.m_nSpo2MaxDrop, 5);
  EXPECT_EQ(results.m_nSpo2MaxDur, 13);
  EXPECT_FLOAT_EQ(results.m_fSpo2Index, 4.0f);
  // With no pulse events the index stays exactly 0.
  EXPECT_EQ(results.m_fPrIndex, 0.0f);
  EXPECT_EQ(results.m_nPrTotalDur, 0);
}

TEST(DetectEvents, OneEventInHalfAnHourIsTwoPerHour) {
  auto values = Concat({{97}, Repeat(93, 10), {97}});
  values.resize(1800, 97);
  AnalysisResults results;
  ComputeStatistics(Series(Channel::kSpo2, values), AnalysisThresholds{}, results);
  // 1 event over 0.5 hours is exactly 2.0, so exact float equality holds.
  EXPECT_EQ(results.m_fSpo2Index, 2.0f);
}

TEST(ComputeStatistics, ExtremesAveragesAndStrictCounts) {
  std::vector<SampleRecord> samples(4);
  const int spo2[] = {95, 96, 94, 88};  // 94 equals the high limit, 88 the low limit
  const int pr[] = {150, 151, 60, 59};  // 150 and 60 equal the limits
  for (int i = 0; i < 4; ++i) {
    samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
    samples[i].byPulseRate = static_cast<std::uint8_t>(pr[i]);
  }
  AnalysisResults results;
  ComputeStatistics(samples, AnalysisThresholds{}, results);
  const RecordingStats& s = results.g_Stats;
  EXPECT_EQ(s.nSpo2Max, 96);
  EXPECT_EQ(s.nSpo2Min, 88);
  EXPECT_EQ(s.nSpo2Avg, 93);  // 373 / 4 = 93.25
  // The counts are strict: 95 and 96 are above 94 but 94 is not, and 88 is not below 88. Likewise
  // only 151 counts above 150 and only 59 below 60.
  EXPECT_EQ(s.nSpo2AboveCount, 2);
  EXPECT_EQ(s.nSpo2BelowCount, 0);
  EXPECT_EQ(s.nPrMax, 151);
  EXPECT_EQ(s.nPrMin, 59);
  EXPECT_EQ(s.nPrAvg, 105);  // 420 / 4
  EXPECT_EQ(s.nPrAboveCount, 1);
  EXPECT_EQ(s.nPrBelowCount, 1);

  ComputeStatistics(Series(Channel::kSpo2, {95, 96}), AnalysisThresholds{}, results);
  // 191 / 2 truncates to 95. A second call replaces the earlier figures.
  EXPECT_EQ(results.g_Stats.nSpo2Avg, 95);
}

TEST(ComputeStatistics, EmptyAndSingleSampleRecordings) {
  AnalysisResults results;
  ComputeStatistics(Series(Channel::kSpo2, {97, 93, 93}), AnalysisThresholds{}, results);
  // An empty recording after a non-empty one resets every figure and list to 0 or empty.
  ComputeStatistics(std::vector<SampleRecord>{}, AnalysisThresholds{}, results);
  EXPECT_EQ(results.g_Stats.nSpo2Max, 0);
  EXPECT_EQ(results.g_Stats.nPrMin, 0);
  EXPECT_EQ(results.m_fSpo2Index, 0.0f);
  EXPECT_TRUE(results.spo2Events.empty());

  // A single sample has no predecessor, so it cannot open an event. The pulse average is the flat
  // 70.
  ComputeStatistics(Series(Channel::kSpo2, {91}), AnalysisThresholds{}, results);
  EXPECT_EQ(results.g_Stats.nSpo2Max, 91);
  EXPECT_EQ(results.g_Stats.nSpo2Min, 91);
  EXPECT_EQ(results.g_Stats.nPrAvg, 70);
  EXPECT_EQ(results.g_Stats.nSpo2BelowCount, 0);
  EXPECT_EQ(results.m_nSpo2Events, 0);
}

// A finger out for the night's middle (SpO2 127, pulse rate 255) and seconds of 0: the figures
// cover the valid readings of each channel only, and the missing ones make no event.
TEST(ComputeStatistics, MissingReadingsCountForNothing) {
  std::vector<SampleRecord> samples(3600);
  for (int i = 0; i < 3600; ++i) {
    const bool fingerOut = i >= 1000 && i < 2800;
    // SpO2 127 and pulse 255 are missing readings. Outside the gap, seconds 0 to 900 and 2800 to
    // 3500 in steps of 100 are 0: 10 + 8 = 18.
    samples[i].bySpo2 = static_cast<std::uint8_t>(fingerOut ? 127 : i % 100 == 0 ? 0 : 96);
    samples[i].byPulseRate = static_cast<std::uint8_t>(fingerOut ? 255 : 60);
  }
  // One real desaturation by 5 points, 12 seconds long, before the finger slips out; 18 seconds
  // of 0 leave 1782 valid ones.
  for (int i = 520; i < 532; ++i) samples[i].bySpo2 = 91;
  AnalysisResults results;
  ComputeStatistics(samples, AnalysisThresholds{}, results);
  const RecordingStats& s = results.g_Stats;
  EXPECT_EQ(s.nSpo2Max, 96);
  EXPECT_EQ(s.nSpo2Min, 91);
  EXPECT_EQ(s.nSpo2Avg, 95);  // (1800 - 18 - 12) * 96 + 12 * 91 over 1782 valid seconds
  // Of 1782 valid seconds, the 12 at 91 are not above 94.
  EXPECT_EQ(s.nSpo2AboveCount, 1770);
  EXPECT_EQ(s.nSpo2BelowCount, 0);
  EXPECT_EQ(s.nPrMax, 60);
  EXPECT_EQ(s.nPrAboveCount, 0);
  EXPECT_EQ(results.spo2Events,
            (std::vector<EventNode>{
                {.nStart = 520, .nLength = 12, .nMax = 91, .nMin = 91, .nTriggerDrop = 5}}));
  EXPECT_TRUE(results.prEvents.empty());
  // Per hour of valid SpO2: 1 × 3600 / 1782.
  EXPECT_FLOAT_EQ(results.m_fSpo2Index, 1.0f / static_cast<float>(1782.0 / 3600.0));

  // With no valid SpO2 every SpO2 figure is 0, and the index stays 0 instead of dividing by zero
  // hours.
  for (SampleRecord& sample : samples) sample.bySpo2 = 127;
  ComputeStatistics(samples, AnalysisThresholds{}, results);
  EXPECT_EQ(results.g_Stats.nSpo2Max, 0);
  EXPECT_EQ(results.g_Stats.nSpo2Min, 0);
  EXPECT_EQ(results.g_Stats.nSpo2Avg, 0);
  EXPECT_EQ(results.g_Stats.nSpo2AboveCount, 0);
  EXPECT_EQ(results.m_nSpo2Events, 0);
  EXPECT_EQ(results.m_fSpo2Index, 0.0f);
}

// A missing second ends an open event, kept when it is long enough; the next valid second starts
// afresh as the top.
TEST(DetectEvents, AMissingReadingEndsAnEventAndStartsAfresh) {
  // In the third case, 127 breaks the run and the first 93 has no valid predecessor, so it only
  // becomes the new top and the equal values after it never fall.
  const std::vector<EventCase> cases = {
      {"kept when long enough",
       Channel::kSpo2,
       Concat({{97}, Repeat(93, 10), {0}, Repeat(93, 10), {97}}),
       {{.nStart = 1, .nLength = 10, .nMax = 93, .nMin = 93, .nTriggerDrop = 4}}},
      {"dropped when short", Channel::kSpo2, Concat({{97}, Repeat(93, 5), {0}, Repeat(93, 5)}), {}},
      {"no fall across a gap", Channel::kSpo2, Concat({{97}, {127}, Repeat(93, 12)}), {}},
      {"a pulse gap of 255",
       Channel::kPulseRate,
       Concat({{70}, Repeat(64, 8), {255}}),
       {{.nStart = 1, .nLength = 8, .nMax = 64, .nMin = 64, .nTriggerDrop = 6}}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisResults results;
    ComputeStatistics(Series(c.channel, c.values), AnalysisThresholds{}, results);
    EXPECT_EQ(c.channel == Channel::kSpo2 ? results.spo2Events : results.prEvents, c.expected);
  }
}

TEST(ComputeStatistics, ReadsTheSettingsFileAtEveryRun) {
  const testing::TempDir folder;
  // The settings file does not exist yet, so the first run uses the defaults 94 and 60.
  const Settings settings(folder / "Nivarel.ini");

  RecordingStore store;
  const auto series = Series(Channel::kSpo2, Concat({{97}, Repeat(94, 10), {97}}));
  // The store holds a fixed array, so g_nSampleCount marks how many of its samples are used.
  std::copy(series.begin(), series.end(), store.g_Samples.begin());
  store.g_nSampleCount = static_cast<int>(series.size());

  AnalysisResults results;
  ComputeStatistics(store, settings, results);
  EXPECT_EQ(results.m_nSatHigh, 94);
  EXPECT_EQ(results.m_nPrLow, 60);
  EXPECT_EQ(results.m_nSpo2Events, 0);  // a fall of 3 is below the default 4

  ASSERT_TRUE(settings.Write(kDesaturationsEvent, 3));
  ASSERT_TRUE(settings.Write(kSaturationsHigh, 96));
  // With a high limit of 96, both 97s count above it. A threshold of 3 makes the fall from 97 to
  // 94, held for 10 seconds, one event.
  ComputeStatistics(store, settings, results);
  EXPECT_EQ(results.m_nSatHigh, 96);
  EXPECT_EQ(results.g_Stats.nSpo2AboveCount, 2);
  EXPECT_EQ(results.m_nSpo2Events, 1);
}

}  // namespace
}  // namespace nivarel
