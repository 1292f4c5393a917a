/*
 * Tests how analysis edits (an analysis period plus excluded stretches) resolve into analysed
 * spans and counts of unanalysed seconds. Further tests show that figures and desaturations under
 * edits equal those of the same night with the excluded seconds made missing, or cut down to the
 * period. They also show that AnalyseNight's single pass agrees with each finding's own function.
 */
#include "analysis/analysed_seconds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "analysis/night_findings.h"
#include "analysis/pulse_rises.h"
#include "demo_recording.h"

namespace nivarel {
namespace {

// One edit case over a recording of 100 seconds: the analysed spans expected, and how many seconds
// fall outside the period or are excluded inside it.
struct ResolveCase {
  std::string name;
  AnalysisEdits edits;
  std::vector<SecondSpan> spans;
  int outsidePeriod;
  int excluded;
};

TEST(AnalysedSeconds, PeriodAndExcludedStretchesOfARecordingOf100Seconds) {
  // Stretches are clipped to the period and merged before counting: with period 20 to 80 and
  // stretches 0 to 30 and 70 to 200, only 20 to 30 and 70 to 80 count as excluded (20 seconds), 40
  // seconds lie outside the period, and 30 to 70 is left. Overlapping stretches 10 to 30, 20 to 40
  // and 25 to 26 merge into 10 to 40, counted once as 30. Empty or reversed stretches exclude
  // nothing, and a reversed period leaves every second outside.
  const std::vector<ResolveCase> cases{
      {"no edits", {}, {{0, 100}}, 0, 0},
      {"a period", {{10, 90}, {}}, {{10, 90}}, 20, 0},
      {"a period past the end", {{95, 500}, {}}, {{95, 100}}, 95, 0},
      {"a period before the start", {{-20, 5}, {}}, {{0, 5}}, 95, 0},
      {"lights on before lights off", {{60, 40}, {}}, {}, 100, 0},
      {"two stretches out of order",
       {{0, kRecordingEnd}, {{50, 60}, {10, 20}}},
       {{0, 10}, {20, 50}, {60, 100}},
       0,
       20},
      {"overlapping stretches",
       {{0, kRecordingEnd}, {{10, 30}, {20, 40}, {25, 26}}},
       {{0, 10}, {40, 100}},
       0,
       30},
      {"stretches reaching out of the period",
       {{20, 80}, {{0, 30}, {70, 200}}},
       {{30, 70}},
       40,
       20},
      {"a stretch outside the period", {{20, 80}, {{85, 95}}}, {{20, 80}}, 40, 0},
      {"an empty stretch", {{0, kRecordingEnd}, {{30, 30}, {50, 40}}}, {{0, 100}}, 0, 0},
      {"everything excluded", {{0, kRecordingEnd}, {{0, 100}}}, {}, 0, 100},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resolved against a length of 100, so kRecordingEnd as the period's end means second 100, and
    // default edits analyse the whole recording.
    const AnalysedSeconds analysed = ResolveAnalysedSeconds(c.edits, 100);
    EXPECT_EQ(analysed.spans, c.spans);
    EXPECT_EQ(analysed.outsidePeriod, c.outsidePeriod);
    EXPECT_EQ(analysed.excluded, c.excluded);
    // In every case the three kinds of seconds add up exactly to the recording's length.
    EXPECT_EQ(analysed.Count() + c.outsidePeriod + c.excluded, 100);
  }
}

// The recording with the excluded seconds made missing (as the device marks a finger out).
std::vector<SampleRecord> WithSecondsMissing(std::vector<SampleRecord> samples,
                                             const std::vector<SecondSpan>& spans) {
  for (const SecondSpan& span : spans) {
    for (int s = span.begin; s < span.end; ++s) {
      // 127 for SpO2 and 255 for pulse rate are among the values the figures treat as missing; the
      // indexing assumes each span lies inside the samples.
      samples[static_cast<std::size_t>(s)].bySpo2 = 127;
      samples[static_cast<std::size_t>(s)].byPulseRate = 255;
    }
  }
  return samples;
}

// Excluding a stretch gives every figure and event the same seconds left out of the recording
// would; only the count of the kind of unanalysed time differs.
TEST(AnalysedSeconds, ExcludingIsTheSameAsTheSecondsMissing) {
  const std::vector<SampleRecord> night = MakeDemoRecording(3, 40000);
  // The cases include stretches touching both ends of the night and the overlapping 20000 to 26000
  // with 25000 to 27000, whose shared seconds must be counted once.
  const std::vector<std::vector<SecondSpan>> cases{
      {{12000, 14700}},
      {{0, 600}, {39000, 40000}},
      {{5000, 5001}, {5003, 5010}, {20000, 26000}, {25000, 27000}},
  };
  for (const std::vector<SecondSpan>& excluded : cases) {
    SCOPED_TRACE(excluded.front().begin);
    const AnalysisEdits edits{{0, kRecordingEnd}, excluded};
    const ClinicalFigures figures = ComputeClinicalFigures(night, edits);
    const std::vector<SampleRecord> missing = WithSecondsMissing(night, excluded);
    ClinicalFigures expected = ComputeClinicalFigures(missing);
    // Keeps the test from passing vacuously: the exclusion must actually change the figures.
    EXPECT_NE(figures, ComputeClinicalFigures(night));
    EXPECT_GT(figures.excludedSeconds, 0);
    // A missing second counts as invalid while an excluded second counts only as excluded, never
    // also as invalid; moving the excluded count from one field to the other makes the two results
    // comparable.
    expected.invalidSeconds -= figures.excludedSeconds;
    expected.excludedSeconds = figures.excludedSeconds;
    EXPECT_EQ(figures, expected);
    // Desaturations have no count to move across, so the two event lists must be equal outright.
    EXPECT_EQ(FindDesaturations(night, edits), FindDesaturations(missing));
  }
}

// The one pass a page takes after every edit gives what each finding's own function gives.
TEST(AnalysedSeconds, TheNightsFindingsInOnePassAreThoseOfEachFinding) {
  const std::vector<SampleRecord> night = MakeDemoRecording(3, 40000);
  const AnalysisEdits cases[] = {
      {},
      {{1800, 36000}, {}},
      {{600, kRecordingEnd}, {{5000, 5001}, {12000, 14700}, {20000, 26000}}},
  };
  for (const AnalysisEdits& edits : cases) {
    SCOPED_TRACE(edits.excluded.size());
    // AnalyseNight must agree with each separate function for the same edits, including a period
    // alone and a period with stretches.
    const NightFindings found = AnalyseNight(night, edits);
    EXPECT_EQ(found.figures, ComputeClinicalFigures(night, edits));
    EXPECT_EQ(found.desaturations, FindDesaturations(night, edits));
    EXPECT_EQ(found.pulseRises, FindPulseRises(night, edits));
    EXPECT_EQ(found.nadirSecond, Spo2NadirSecond(night, edits));
    // These two checks keep the comparison from passing on empty findings.
    EXPECT_GT(found.desaturations.size(), 0u);
    EXPECT_GE(found.nadirSecond, 0);
  }
}

// A period gives every figure and event what the recording cut to it gives, its events at the
// same seconds of the night.
TEST(AnalysedSeconds, APeriodIsTheSameAsTheRecordingCutToIt) {
  const std::vector<SampleRecord> night = MakeDemoRecording(3, 40000);
  for (const SecondSpan period : {SecondSpan{1800, 38000}, SecondSpan{7, 30000}}) {
    SCOPED_TRACE(period.begin);
    // The excluded stretch lies inside both periods, so on the cut recording it shifts back by
    // period.begin: for the period 1800 to 38000 it becomes 18200 to 19200.
    const AnalysisEdits edits{period, {{20000, 21000}}};
    // Both periods end inside the 40000 samples, so the cut's iterators stay in range.
    const std::vector<SampleRecord> cut(night.begin() + period.begin, night.begin() + period.end);
    const AnalysisEdits cutEdits{{0, kRecordingEnd},
                                 {{20000 - period.begin, 21000 - period.begin}}};
    ClinicalFigures expected = ComputeClinicalFigures(cut, cutEdits);
    const ClinicalFigures figures = ComputeClinicalFigures(night, edits);
    // For the period 7 to 30000, 40000 − 29993 = 10007 seconds fall outside it.
    EXPECT_EQ(figures.outsidePeriodSeconds, 40000 - period.Length());
    expected.outsidePeriodSeconds = figures.outsidePeriodSeconds;
    EXPECT_EQ(figures, expected);
    std::vector<Desaturation> expectedEvents = FindDesaturations(cut, cutEdits);
    // The cut recording's events count from its own start; adding period.begin puts them back at
    // seconds of the whole night.
    for (Desaturation& d : expectedEvents) d.startSecond += period.begin;
    EXPECT_EQ(FindDesaturations(night, edits), expectedEvents);
  }
}

}  // namespace
}  // namespace nivarel
