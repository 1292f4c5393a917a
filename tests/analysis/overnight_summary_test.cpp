/*
 * Checks SummariseOvernight, which splits the lights-off to lights-on period into excluded,
 * missing, below-50 and analysed seconds, classes desaturations and pulse values, and finds held
 * extremes and the nadir. Each test builds samples with the value_series helpers and edits with
 * Edits. Where it can, a test compares the summary with what ComputeClinicalFigures or
 * FindDesaturations give for the same samples, so the summary and those functions must keep
 * agreeing.
 */
#include "analysis/overnight_summary.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "demo_recording.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;
using testing::Samples;

// Marks hold only a second, with the rest value-initialised. The period covers lightsOn minus
// lightsOff seconds, so Edits(50, 300, ...) gives the 250 checked below.
NightEdits Edits(int lightsOff, int lightsOn, std::vector<ExcludedStretch> excluded) {
  NightEdits edits;
  edits.lightsOff = PeriodMark{lightsOff, {}};
  edits.lightsOn = PeriodMark{lightsOn, {}};
  edits.excluded = std::move(excluded);
  return edits;
}

// The start value 0 makes the sum an int whatever the element type; it checks that class counts
// add up to a total.
int Sum(const auto& values) {
  return std::accumulate(values.begin(), values.end(), 0);
}

TEST(OvernightSummary, ThePeriodIsAnalysedExcludedMissingOrBelow50AndTheBandsHoldTheAnalysed) {
  // 100 s at 96, 20 s missing, 10 s at 45, 60 s at 91, 30 s at 86, 40 s at 72, 40 s at 60.
  std::vector<SampleRecord> samples =
      Samples(Concat({Repeat(96, 100), Repeat(0, 20), Repeat(45, 10), Repeat(91, 60),
                      Repeat(86, 30), Repeat(72, 40), Repeat(60, 40)}));
  // The two Movement stretches give 20 + 5 = 25 seconds, both inside the 96 stretch. The Off
  // stretch runs past lightsOn at 300, so only 290 to 300 counts.
  const NightEdits edits =
      Edits(50, 300, {{60, 80, "Movement", {}}, {90, 95, "Movement", {}}, {290, 400, "Off", {}}});
  const OvernightSummary s = SummariseOvernight(samples, edits);

  EXPECT_EQ(s.periodSeconds, 250);
  ASSERT_EQ(s.excludedByReason.size(), 2u);
  EXPECT_EQ(s.excludedByReason[0].reason, "Movement");
  EXPECT_EQ(s.excludedByReason[0].seconds, 25);
  EXPECT_EQ(s.excludedByReason[1].reason, "Off");
  EXPECT_EQ(s.excludedByReason[1].seconds, 10);  // cut at the period's end
  EXPECT_EQ(s.noReadingSeconds, 20);
  EXPECT_EQ(s.below50Seconds, 10);
  // 250 - 35 - 20 - 10 = 185. The next check shows that the four parts cover the period with no
  // overlap.
  EXPECT_EQ(s.analysedSeconds, 250 - 35 - 20 - 10);
  EXPECT_EQ(s.periodSeconds, s.analysedSeconds + 35 + s.noReadingSeconds + s.below50Seconds);
  // 96: 50 - 25 excluded; 91: 60; 86: 30; 72: 40; 60: 30 before the stretch excluded at 290.
  EXPECT_EQ(s.bandSeconds, (std::array<int, 6>{25, 60, 30, 0, 40, 30}));
  EXPECT_EQ(Sum(s.bandSeconds), s.analysedSeconds);
  // The clinical figures must equal a separate ComputeClinicalFigures run on the same edits, as
  // converted by AnalysisEditsOf.
  EXPECT_EQ(s.clinical, ComputeClinicalFigures(samples, AnalysisEditsOf(edits)));
  // The held nadir, 60, is first reached at second 260.
  EXPECT_EQ(s.clinical.spo2Nadir, 60);
  // Seconds count from the recording's first sample: 100 at 96, 20 missing, 10 at 45, 60 at 91, 30
  // at 86 and 40 at 72 end at second 259.
  EXPECT_EQ(s.nadirSecond, 260);
}

TEST(OvernightSummary,
     DesaturationsCountInOneClassOfDepthAndOfDurationAndKeepTheirRecordingSecond) {
  const std::vector<SampleRecord> samples = MakeDemoRecording(3, 7200);
  // Empty edits make the period the whole recording, from 0 to 7200.
  const OvernightSummary whole = SummariseOvernight(samples, NightEdits{});
  ASSERT_GT(whole.desaturations.size(), 5u);
  EXPECT_EQ(whole.desaturations, FindDesaturations(samples));
  EXPECT_EQ(whole.period, (SecondSpan{0, 7200}));
  // Every event counted at 3 points falls in exactly one depth class and one duration class. The
  // first depth class holds the events counted at 3 points but not at 4.
  EXPECT_EQ(Sum(whole.depthCounts), whole.clinical.odi3Events);
  EXPECT_EQ(Sum(whole.durationCounts), whole.clinical.odi3Events);
  EXPECT_EQ(whole.depthCounts[0], whole.clinical.odi3Events - whole.clinical.odi4Events);
  for (const Desaturation& d : whole.desaturations) {
    // longest and deepest are indices into desaturations, not durations or depths.
    EXPECT_LE(d.durationSeconds,
              whole.desaturations[static_cast<std::size_t>(whole.longest)].durationSeconds);
    EXPECT_LE(d.depth, whole.desaturations[static_cast<std::size_t>(whole.deepest)].depth);
  }

  // A period from the second hour on finds the same events there, counted from the recording's
  // first second.
  const OvernightSummary later = SummariseOvernight(samples, Edits(3600, 7200, {}));
  EXPECT_EQ(later.desaturations, FindDesaturations(samples, {{3600, 7200}, {}}));
  ASSERT_FALSE(later.desaturations.empty());
  for (const Desaturation& d : later.desaturations) EXPECT_GE(d.startSecond, 3600);
  const auto& first = later.desaturations.front();
  // Because the later period keeps recording seconds, its first event compares equal to one in the
  // whole-night list.
  EXPECT_NE(std::find(whole.desaturations.begin(), whole.desaturations.end(), first),
            whole.desaturations.end());
}

TEST(OvernightSummary, PulseExtremesAreHeldForTwoSecondsAndClassedByTenBeats) {
  // Eight seconds of SpO2 at 95 carry one pulse value each.
  const std::vector<SampleRecord> samples =
      Samples(Repeat(95, 8), {60, 30, 61, 62, 140, 141, 90, 255});
  const OvernightSummary s = SummariseOvernight(samples, NightEdits{});
  EXPECT_EQ(s.clinical.prMin, 30);
  EXPECT_EQ(s.prLowestHeld, 60);  // 30 stands alone
  // 140 and 141 are adjacent, so 140 is held for two seconds. 90 is followed by 255, which is no
  // reading.
  EXPECT_EQ(s.prHighestHeld, 140);
  // < 40: 30; 60-69: 60, 61, 62; 90-99: 90; >= 120: 140, 141; 255 is no reading.
  EXPECT_EQ(s.pulseClassSeconds, (std::array<int, kPulseClasses>{1, 0, 0, 3, 0, 0, 1, 0, 0, 2}));
}

TEST(OvernightSummary, AnEmptyPeriodHasNoFiguresAndNoNadir) {
  const std::vector<SampleRecord> samples = Samples(Repeat(95, 10));
  // Lights-on before lights-off gives an empty period rather than a negative one. -1 stands for no
  // nadir and no longest event.
  const OvernightSummary s = SummariseOvernight(samples, Edits(20, 5, {}));
  EXPECT_EQ(s.periodSeconds, 0);
  EXPECT_EQ(s.analysedSeconds, 0);
  EXPECT_EQ(s.nadirSecond, -1);
  EXPECT_EQ(s.longest, -1);
}

}  // namespace
}  // namespace nivarel
