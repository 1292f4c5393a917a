/*
 * Builds a synthetic oximeter recording: one SampleRecord per second from a start time, each
 * stamped with its calendar date and time. One seeded linear congruential generator drives the
 * noise and also decides when SpO2 dips and pulse slowdowns begin. DipDepth shapes each episode as
 * a ramp down, a hold and a ramp back up. Every value is drawn from that generator in a fixed
 * order, so the same seed reproduces the same samples.
 */
#include "demo_recording.h"

#include <chrono>

namespace nivarel {
namespace {

// A small deterministic generator, so demo data is the same on every machine.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  int Next(int range) {
    state_ = state_ * 1664525u + 1013904223u;
    // Uses the state's upper 24 bits reduced modulo range, so results lie in 0..range-1; range
    // must be positive.
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(range));
  }

 private:
  std::uint32_t state_;
};

SampleRecord StampedSample(int id, std::chrono::sys_seconds time) {
  using namespace std::chrono;
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  SampleRecord s;
  s.byId = static_cast<std::uint8_t>(id);
  // The year is stored in one byte as an offset from 2000; for example, 2010 becomes 10.
  s.byYear = static_cast<std::uint8_t>(static_cast<int>(date.year()) - 2000);
  s.byMonth = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
  s.byDay = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
  s.byHour = static_cast<std::uint8_t>(clock.hours().count());
  s.byMinute = static_cast<std::uint8_t>(clock.minutes().count());
  s.bySecond = static_cast<std::uint8_t>(clock.seconds().count());
  return s;
}

// Depth of a dip at `t` seconds into a dip of `length` seconds: down, hold, up again.
int DipDepth(int t, int length, int depth) {
  // Callers pass lengths of at least 15, so ramp is at least 3. Worked case with length 20 and
  // depth 8: ramp is 5, t = 2 gives 3, t = 5..15 give 8, and t = 17 gives 8*3/5 = 4.
  const int ramp = length / 4;
  if (t < ramp) return depth * t / ramp;
  if (t > length - ramp) return depth * (length - t) / ramp;
  return depth;
}

}  // namespace

std::vector<SampleRecord> MakeDemoRecording(int id, int count, const DemoTime& start,
                                            std::uint32_t seed) {
  using namespace std::chrono;
  const sys_seconds origin =
      sys_days(year_month_day(year(start.year), month(static_cast<unsigned>(start.month)),
                              day(static_cast<unsigned>(start.day)))) +
      hours(start.hour) + minutes(start.minute) + seconds(start.second);
  Lcg random(seed);
  std::vector<SampleRecord> samples;
  samples.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  int dipLeft = 0, dipLength = 0, dipDepth = 0;
  int slowLeft = 0, slowLength = 0, slowDepth = 0;
  for (int i = 0; i < count; ++i) {
    // A new episode can start only when none is running, with a 1 in 400 chance each second. The
    // draw is skipped while a dip runs, so later values depend on earlier episodes.
    if (dipLeft == 0 && random.Next(400) == 0) {
      dipLength = dipLeft = 20 + random.Next(30);
      dipDepth = 5 + random.Next(6);
    }
    if (slowLeft == 0 && random.Next(600) == 0) {
      slowLength = slowLeft = 15 + random.Next(20);
      slowDepth = 8 + random.Next(10);
    }
    SampleRecord s = StampedSample(id, origin + seconds(i));
    // The post-decrement makes t run from 0 to length-1 over the episode.
    const int dip = dipLeft > 0 ? DipDepth(dipLength - dipLeft--, dipLength, dipDepth) : 0;
    const int slow = slowLeft > 0 ? DipDepth(slowLength - slowLeft--, slowLength, slowDepth) : 0;
    // SpO2 noise spans 95..97 before the dip is subtracted, and pulse noise spans 64..68 before
    // the slowdown is subtracted.
    s.bySpo2 = static_cast<std::uint8_t>(96 + random.Next(3) - 1 - dip);
    s.byPulseRate = static_cast<std::uint8_t>(66 + random.Next(5) - 2 - slow);
    s.wAux = static_cast<std::uint16_t>(random.Next(512));
    samples.push_back(s);
  }
  return samples;
}

}  // namespace nivarel
