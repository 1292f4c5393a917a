#include "analysis/spo2_artefacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/usable_spo2.h"
#include "value_series.h"

namespace nivarel {
namespace {

using testing::Concat;
using testing::Repeat;
using testing::Samples;

// The seconds of `spo2` the rule leaves out, as a string of '.' (kept) and 'x' (artefact).
std::string Marks(const std::vector<int>& spo2) {
  const std::vector<bool> mask = Spo2ArtefactMask(ValidSpo2Readings(Samples(spo2)));
  std::string marks;
  for (const bool artefact : mask) marks += artefact ? 'x' : '.';
  return marks;
}

struct ArtefactCase {
  std::string name;
  std::vector<int> spo2;
  std::string marks;
};

TEST(Spo2Artefacts, RunsEnteredAndLeftByImplausibleChanges) {
  const std::vector<ArtefactCase> cases{
      {"a lone second 36 points down", {96, 60, 96}, ".x."},
      {"a lone second 5 points up", {91, 96, 91}, ".x."},
      {"4 points a second: fast but possible", {96, 92, 96}, "..."},
      {"two seconds together", {97, 63, 69, 95}, ".xx."},
      {"a stretch of six seconds, -12 in and +19 out",
       {98, 97, 85, 85, 84, 76, 76, 77, 96, 99},
       "..xxxxxx.."},
      {"a fall on one side only is no notch", {97, 90, 89, 89}, "...."},
      {"after a missing second, judged by the two after it", {0, 64, 65, 99, 99}, ".xx.."},
      {"not when those two disagree", {0, 96, 60, 96}, "..x."},
      {"nor with nothing on either side", {0, 60, 0}, "..."},
      {"a run beside a one-second gap, judged by the side with a neighbour",
       {97, 97, 92, 3, 72, 72, 97, 97},
       "..x.xx.."},
      {"before a gap, judged by the side before it",
       {97, 98, 69, 92, 71, 80, 78, 78, 78, 74, 0},
       "..xxxxxxxx."},
  };
  for (const ArtefactCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Marks(c.spo2), c.marks);
  }
}

TEST(Spo2Artefacts, TheSensorSettlesAfterAGap) {
  // The oximeter re-acquiring after a gap and ramping up from far too low (a real night).
  const std::vector<int> ramp{0,  0,  0,  0,  0,  0,  4,  93, 33, 95, 31, 52, 75, 74, 69,
                              68, 68, 70, 70, 74, 74, 78, 78, 78, 82, 82, 82, 87, 87, 91,
                              94, 94, 96, 96, 97, 97, 97, 97, 97, 97, 97, 97, 97, 97};
  EXPECT_EQ(Marks(ramp), std::string(7, '.') + "x.x.xxxxxxxxxxxxxxxxxxx" + std::string(14, '.'));
  // Steady at once: nothing is left out.
  EXPECT_EQ(Marks(Concat({Repeat(0, 10), Repeat(85, 10)})), std::string(20, '.'));
  // A gap too short to settle after.
  EXPECT_EQ(Marks(Concat({Repeat(95, 5), Repeat(0, 4), {90, 92, 94, 95, 95, 95, 95, 95}})),
            std::string(17, '.'));
  // Never steady: at most the first 30 seconds after the gap.
  std::vector<int> swinging = Repeat(0, 6);
  for (int i = 0; i < 40; ++i) swinging.push_back(i % 2 == 0 ? 88 : 92);
  EXPECT_EQ(Marks(swinging), std::string(6, '.') + std::string(30, 'x') + std::string(10, '.'));
}

// Real dips fall by 1 to 3 points a second and recover by up to 5: none of their seconds is
// touched, also right after a gap and right before one.
TEST(Spo2Artefacts, RealDipsAreUntouched) {
  for (int fall = 1; fall <= 3; ++fall) {
    for (int recovery = 1; recovery <= 5; ++recovery) {
      SCOPED_TRACE(std::to_string(fall) + " down, " + std::to_string(recovery) + " up");
      std::vector<int> dip = Repeat(96, 30);
      for (int v = 96 - fall; v > 80; v -= fall) dip.push_back(v);
      dip.insert(dip.end(), 8, 80);
      for (int v = 80 + recovery; v < 96; v += recovery) dip.push_back(v);
      const std::vector<int> night =
          Concat({dip, Repeat(96, 30), Repeat(0, 8), dip, Repeat(0, 2), dip, Repeat(96, 5)});
      EXPECT_EQ(Marks(night), std::string(night.size(), '.'));
    }
  }
}

}  // namespace
}  // namespace nivarel
