/*
 * Tests FindPulseRises on hand-made and generated pulse series with SpO2 held at 96, checks that
 * ComputeClinicalFigures counts the same rises per hour, and checks that FlagBits packs sixteen
 * flags into a bit mask. Every rise test reaches the detector through FindIn, so only the pulse
 * series varies.
 */
#include "analysis/pulse_rises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/byte_flags.h"
#include "analysis/clinical_figures.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;

// SpO2 is flat at 96 for as many seconds as the pulse series, so the pulse alone decides what is
// found.
std::vector<PulseRise> FindIn(const std::vector<int>& pulseRate) {
  return FindPulseRises(
      testing::Samples(Repeat(96, static_cast<int>(pulseRate.size())), pulseRate));
}

struct RiseCase {
  std::string name;
  std::vector<int> pulseRate;
  std::vector<PulseRise> expected;
};

TEST(PulseRises, HandMadeSeries) {
  const std::vector<RiseCase> cases{
      {"a rise of 8 bpm for 5 s",
       Concat({Repeat(60, 30), {64, 68, 68, 67, 66}, Repeat(60, 20)}),
       {{.startSecond = 31, .durationSeconds = 4, .baseline = 60, .peak = 68, .rise = 8}}},
      {"5 bpm is no rise", Concat({Repeat(60, 30), Repeat(65, 10), Repeat(60, 20)}), {}},
      {"two seconds are too short", Concat({Repeat(60, 30), {70, 70}, Repeat(60, 20)}), {}},
      {"back within 2 bpm ends it",
       Concat({Repeat(60, 30), Repeat(70, 6), Repeat(62, 3), Repeat(70, 1), Repeat(60, 20)}),
       {{.startSecond = 30, .durationSeconds = 6, .baseline = 60, .peak = 70, .rise = 10}}},
      {"a slow climb of 10 bpm over 40 s is no rise",
       [] {
         std::vector<int> climb = Repeat(60, 30);
         // The pulse climbs one bpm every 4 seconds, reaching 69 at the end of the 40 seconds,
         // before the 70 plateau.
         for (int i = 0; i < 40; ++i) climb.push_back(60 + i / 4);
         return Concat({climb, Repeat(70, 30)});
       }(),
       {}},
      {"a new level that does not come back is no rise",
       Concat({Repeat(60, 30), Repeat(75, 600)}),
       {}},
      {"missing seconds before it leave no level",
       Concat({Repeat(0, 30), Repeat(75, 10), Repeat(60, 5)}),
       {}},
  };
  for (const RiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindIn(c.pulseRate), c.expected);
  }
}

// A real ring night's pulse wanders by a few bpm all night: it holds no rise, and a night of such
// wandering with a rise every two minutes holds every one of them.
TEST(PulseRises, WanderingPulseWithRises) {
  std::vector<int> calm;
  std::vector<int> withRises;
  std::vector<int> starts;
  for (int t = 0; t < 4 * 3600; ++t) {
    // A base step of 0 to 4 bpm changes every 300 seconds, plus 1 on every third second, so the
    // pulse stays between 62 and 67.
    const int wander = 62 + (t / 300) % 5 + ((t * 7) % 3 == 0 ? 1 : 0);
    calm.push_back(wander);
    const int phase = t % 120;
    // Each 120-second cycle adds 10 bpm for seconds 60 to 69, which gives 120 rises in four hours.
    if (phase == 60) starts.push_back(t);
    withRises.push_back(phase >= 60 && phase < 70 ? wander + 10 : wander);
  }
  EXPECT_TRUE(FindIn(calm).empty());
  const std::vector<PulseRise> rises = FindIn(withRises);
  ASSERT_EQ(rises.size(), starts.size());
  for (std::size_t i = 0; i < rises.size(); ++i) {
    EXPECT_EQ(rises[i].startSecond, starts[i]);
    EXPECT_GE(rises[i].rise, kPulseRiseBpm);
  }
  const ClinicalFigures figures = ComputeClinicalFigures(
      testing::Samples(Repeat(96, static_cast<int>(withRises.size())), withRises));
  EXPECT_EQ(figures.pulseRiseEvents, static_cast<int>(starts.size()));
  // 120 rises over 4 hours of samples is 30 per hour.
  EXPECT_DOUBLE_EQ(figures.pulseRiseIndex, 30.0);
}

// Each flag of sixteen lands on its own bit, alone and among others.
TEST(FlagBits, EachFlagLandsOnItsOwnBit) {
  for (std::size_t i = 0; i < 16; ++i) {
    SixteenFlags flags{};
    flags[i] = 1;
    EXPECT_EQ(FlagBits(flags), 1u << i) << i;
    flags.fill(1);
    flags[i] = 0;
    // With every flag set but i, the mask is all sixteen low bits except bit i.
    EXPECT_EQ(FlagBits(flags), 0xFFFFu & ~(1u << i)) << i;
  }
}

}  // namespace
}  // namespace nivarel
