/*
 * Tests when a desaturation counts as coinciding with movement: OverlapsMotion for single events
 * against 100-second motion tracks, DesaturationsWithMotion for counting a list of events, and
 * ComputeClinicalFigures for carrying that count. A motion track holds one byte per second, and a
 * second counts as moving only when its level is above kMotionThreshold. The window runs from
 * kMotionLeadSeconds before an event's start through its last second. Without a motion track the
 * count is nullopt, which is not the same as zero, and supplying a track leaves every other figure
 * unchanged.
 */
#include "analysis/motion_overlap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/clinical_figures.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;
using testing::Samples;

// 100 still seconds with movement of `level` at the seconds `moving`.
std::vector<std::uint8_t> MotionAt(std::initializer_list<int> moving, std::uint8_t level = 20) {
  std::vector<std::uint8_t> motion(100, 0);
  // Every second not listed stays 0. Each listed second must be below 100 to stay inside the
  // track.
  for (const int second : moving) motion[static_cast<std::size_t>(second)] = level;
  return motion;
}

struct OverlapCase {
  std::string name;
  Desaturation desaturation;  // only its start and duration matter
  std::vector<std::uint8_t> motion;
  bool overlaps;
};

TEST(MotionOverlap, ADesaturationOverlapsMotionDuringItOrInTheSecondsBefore) {
  // The event covers seconds 40 to 54, so 54 is its last second and 55 is already outside it.
  const Desaturation at40For15{.startSecond = 40, .durationSeconds = 15};
  const std::vector<OverlapCase> cases = {
      {"no movement", at40For15, MotionAt({}), false},
      {"movement in its first second", at40For15, MotionAt({40}), true},
      {"movement in its last second", at40For15, MotionAt({54}), true},
      {"movement the second after it", at40For15, MotionAt({55}), false},
      {"movement as early as the lead allows", at40For15, MotionAt({40 - kMotionLeadSeconds}),
       true},
      {"movement one second earlier", at40For15, MotionAt({40 - kMotionLeadSeconds - 1}), false},
      {"the lowest level above the threshold", at40For15, MotionAt({45}, kMotionThreshold + 1),
       true},
      {"a level at the threshold", at40For15, MotionAt({45}, kMotionThreshold), false},
      {"near the start: the lead is cut at the first second",
       {.startSecond = 3, .durationSeconds = 12},
       MotionAt({0}),
       true},
      {"motion shorter than the recording: the missing seconds are still",
       {.startSecond = 95, .durationSeconds = 20},
       MotionAt({}),
       false},
      {"a desaturation past the motion's end",
       {.startSecond = 120, .durationSeconds = 20},
       MotionAt({99}),
       false},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OverlapsMotion(c.desaturation, c.motion), c.overlaps);
  }
}

TEST(MotionOverlap, CountsTheDesaturationsThatOverlapAndNoneWithoutMotion) {
  const std::vector<Desaturation> three = {{.startSecond = 5, .durationSeconds = 10},
                                           {.startSecond = 40, .durationSeconds = 12},
                                           {.startSecond = 70, .durationSeconds = 20}};
  // Nothing moves during 5 to 14. Second 35 can only match the event at 40 through the lead, and
  // second 75 lies inside 70 to 89.
  EXPECT_EQ(DesaturationsWithMotion(three, MotionAt({35, 75})), 2);
  EXPECT_EQ(DesaturationsWithMotion(three, MotionAt({})), 0);
  EXPECT_EQ(DesaturationsWithMotion({}, MotionAt({1})), 0);
  // An empty track gives nullopt, unlike the still track two lines up, which gives 0.
  EXPECT_EQ(DesaturationsWithMotion(three, {}), std::nullopt);
}

// Two dips from 96 to 90, each falling a point a second: the first with movement just before
// it, the second still.
std::vector<int> TwoDips() {
  // Each dip lasts 20 seconds (5 falling, 12 held, 3 rising). The first spans seconds 60 to 79 and
  // the second spans 140 to 159.
  const std::vector<int> dip = Concat({{95, 94, 93, 92, 91}, Repeat(90, 12), {92, 94, 96}});
  return Concat({Repeat(96, 60), dip, Repeat(96, 60), dip, Repeat(96, 30)});
}

TEST(MotionOverlap, TheClinicalFiguresCountDesaturationsWithMotionAndStillCountThemAll) {
  const std::vector<SampleRecord> samples = Samples(TwoDips());
  std::vector<std::uint8_t> motion(samples.size(), 0);
  motion[57] = 40;  // three seconds before the first dip falls
  const ClinicalFigures still = ComputeClinicalFigures(samples);
  const ClinicalFigures moving = ComputeClinicalFigures(samples, {}, motion);
  ASSERT_EQ(still.odi3Events, 2);
  EXPECT_EQ(still.desaturationsWithMotion, std::nullopt);
  EXPECT_EQ(moving.desaturationsWithMotion, 1);
  // Clearing only the motion count must make the figures equal, which shows that motion changes no
  // other figure.
  ClinicalFigures withoutTheCount = moving;
  withoutTheCount.desaturationsWithMotion.reset();
  EXPECT_EQ(withoutTheCount, still);
  // A night that records motion but never moves has none of them, which is not "no motion".
  EXPECT_EQ(ComputeClinicalFigures(samples, {}, std::vector<std::uint8_t>(samples.size(), 0))
                .desaturationsWithMotion,
            0);
}

// Seconds the edits leave out are no desaturation, so motion there counts for none.
TEST(MotionOverlap, ADesaturationExcludedByTheEditsIsNotCounted) {
  const std::vector<SampleRecord> samples = Samples(TwoDips());
  std::vector<std::uint8_t> motion(samples.size(), 0);
  // Second 62 lies in the first dip and second 142 in the second dip.
  motion[62] = 40;
  motion[142] = 40;
  AnalysisEdits edits;
  edits.period = {0, static_cast<int>(samples.size())};
  // This range covers the whole first dip, so only the second dip and its motion at 142 remain to
  // be counted.
  edits.excluded = {{55, 85}};
  const ClinicalFigures f = ComputeClinicalFigures(samples, edits, motion);
  EXPECT_EQ(f.odi3Events, 1);
  EXPECT_EQ(f.desaturationsWithMotion, 1);
}

}  // namespace
}  // namespace nivarel
