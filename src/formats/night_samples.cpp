/*
 * Turns the timed readings of other programs' files into the store's night of one sample a second.
 * NightReadings bounds how many readings a reader keeps while it reads. NightFromReadings then
 * orders the readings into runs, chooses a spacing, totals the seconds against kMaxSamples before
 * allocating, and stamps every second with its calendar date through SampleClock. ToClockSeconds
 * gives readers that common clock of seconds since 2000-01-01.
 */
#include "formats/night_samples.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "analysis/clinical_figures.h"
#include "store/recording_store.h"

namespace nivarel {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr ClockSeconds kSecondsInADay = 86400;
constexpr int kFirstSampleYear = 2000;
constexpr int kLastYear = 2000 + 255;  // the year byte of a sample counts from 2000
// A step back longer than this is the clock being set back, not readings written out of order.
constexpr ClockSeconds kClockStepBack = 60;
// The longest step between readings that one reading is repeated over.
constexpr int kMaxSpacing = 60;

// Day zero of ClockSeconds.
constexpr sys_days kEpoch = sys_days(
    year_month_day(std::chrono::year(kFirstSampleYear), std::chrono::January, std::chrono::day(1)));

// Readings with their run: a run ends where the clock jumps back.
struct RunReading {
  int run = 0;
  TimedReading reading;
};

// Rising steps are weighed against falling ones. Times 30, 20, 10, 40 give balance -1, so they
// count as newest first; a tie keeps file order.
bool NewestFirst(const std::vector<TimedReading>& readings) {
  std::ptrdiff_t balance = 0;
  for (std::size_t i = 1; i < readings.size(); ++i) {
    if (readings[i].time > readings[i - 1].time) ++balance;
    if (readings[i].time < readings[i - 1].time) --balance;
  }
  return balance < 0;
}

std::vector<RunReading> InClockOrder(std::vector<TimedReading> readings) {
  if (NewestFirst(readings)) std::reverse(readings.begin(), readings.end());
  std::vector<RunReading> ordered;
  ordered.reserve(readings.size());
  int run = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    // Only a step back of more than 60 s opens a new run: 100 then 30 does, 100 then 70 stays in
    // the run for the sort to reorder.
    if (i > 0 && readings[i].time < readings[i - 1].time - kClockStepBack) ++run;
    ordered.push_back({run, readings[i]});
  }
  // Runs keep file order even when a later run's clock is earlier. The sort is stable so equal
  // times within a run stay in file order, and unique then keeps the first reading of a repeated
  // second.
  std::stable_sort(ordered.begin(), ordered.end(), [](const RunReading& a, const RunReading& b) {
    return a.run != b.run ? a.run < b.run : a.reading.time < b.reading.time;
  });
  const auto repeats =
      std::unique(ordered.begin(), ordered.end(), [](const RunReading& a, const RunReading& b) {
        return a.run == b.run && a.reading.time == b.reading.time;
      });
  ordered.erase(repeats, ordered.end());
  return ordered;
}

bool SameRunNext(const std::vector<RunReading>& ordered, std::size_t i) {
  return i + 1 < ordered.size() && ordered[i + 1].run == ordered[i].run;
}

int MostCommonStep(const std::vector<RunReading>& ordered) {
  // Only steps of 1 to 60 s within a run are counted. max_element returns the first maximum, so a
  // tie goes to the shorter step: steps 4, 4, 2, 2 give 4. With no counted step the spacing is 1.
  std::array<std::size_t, kMaxSpacing + 1> counts{};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    const ClockSeconds step = ordered[i + 1].reading.time - ordered[i].reading.time;
    if (SameRunNext(ordered, i) && step <= kMaxSpacing) ++counts[static_cast<std::size_t>(step)];
  }
  const auto most = std::max_element(counts.begin() + 1, counts.end());
  return *most == 0 ? 1 : static_cast<int>(most - counts.begin());
}

// The seconds reading i stands for: its spacing, cut short by the next reading of its run.
ClockSeconds SecondsOf(const std::vector<RunReading>& ordered, std::size_t i, int spacing) {
  // For reading 100 with spacing 4, a next reading at 102 gives 2 seconds. A next reading at 110
  // gives 4, and 104 to 109 produce no samples.
  const ClockSeconds time = ordered[i].reading.time;
  const ClockSeconds end = SameRunNext(ordered, i)
                               ? std::min(time + spacing, ordered[i + 1].reading.time)
                               : time + spacing;
  return end - time;
}

class SampleClock {
 public:
  // False when the moment lies past the last year a sample can carry.
  bool Stamp(ClockSeconds time, SampleRecord& sample) {
    // The calendar date is worked out again only when the day changes; day_ starts at -1 so the
    // first call always computes it.
    const ClockSeconds day = time / kSecondsInADay;
    if (day != day_) {
      day_ = day;
      date_ = year_month_day(kEpoch + days(day));
    }
    const int year = static_cast<int>(date_.year());
    // byYear holds years since 2000 in one byte, so 2255 is the last year it can carry.
    if (year > kLastYear) return false;
    const auto second = static_cast<int>(time % kSecondsInADay);
    sample.byYear = static_cast<std::uint8_t>(year - kFirstSampleYear);
    sample.byMonth = static_cast<std::uint8_t>(static_cast<unsigned>(date_.month()));
    sample.byDay = static_cast<std::uint8_t>(static_cast<unsigned>(date_.day()));
    sample.byHour = static_cast<std::uint8_t>(second / 3600);
    sample.byMinute = static_cast<std::uint8_t>(second / 60 % 60);
    sample.bySecond = static_cast<std::uint8_t>(second % 60);
    return true;
  }

 private:
  ClockSeconds day_ = -1;
  year_month_day date_ = year_month_day(kEpoch);
};

std::uint8_t Spo2Value(int spo2) {
  // Out-of-range values become 0, the store's "no reading".
  return IsValidSpo2(spo2) ? static_cast<std::uint8_t>(spo2) : 0;
}

std::uint8_t PulseValue(int pulse) {
  return IsValidPulseRate(pulse) ? static_cast<std::uint8_t>(pulse) : 0;
}

}  // namespace

ReadFault TooLongFault(ClockSeconds seconds) {
  return {0, "the night lasts " + std::to_string(seconds) +
                 " seconds or more; a recording holds at most " + std::to_string(kMaxSamples) +
                 " seconds (six days)"};
}

std::optional<ReadFault> NightReadings::Add(const TimedReading& reading) {
  // The cap on readings kept: twice the seconds the store holds.
  constexpr std::size_t kMostKept = 2 * static_cast<std::size_t>(kMaxSamples);
  readings_.push_back(reading);
  const bool full = readings_.size() > kMostKept;
  // The distinct-seconds check runs once, when the count first passes kMaxSamples. After that it
  // runs only once the count passes kMostKept, and then again on every later Add.
  if ((checked_ || readings_.size() <= static_cast<std::size_t>(kMaxSamples)) && !full) {
    return std::nullopt;
  }
  checked_ = true;
  std::vector<ClockSeconds> seconds(readings_.size());
  std::transform(readings_.begin(), readings_.end(), seconds.begin(),
                 [](const TimedReading& r) { return r.time; });
  std::sort(seconds.begin(), seconds.end());
  const auto distinct =
      static_cast<ClockSeconds>(std::unique(seconds.begin(), seconds.end()) - seconds.begin());
  // Each distinct second is at least one second of the night, so more than kMaxSamples of them is
  // already too long.
  if (distinct > kMaxSamples) return TooLongFault(distinct);
  if (!full) return std::nullopt;
  return ReadFault{reading.line, "the file holds " + std::to_string(readings_.size()) +
                                     " readings or more for " + std::to_string(distinct) +
                                     " seconds; a recording holds at most " +
                                     std::to_string(kMaxSamples) + " seconds"};
}

std::optional<ClockSeconds> ToClockSeconds(int year, int month, int day, int hour, int minute,
                                           int second) {
  // A calendar year holds only -32767 to 32767; a 16-bit field of a file can say more.
  constexpr int kLastCalendarYear = 9999;
  // The upper bound keeps the value inside std::chrono::year's range; years before 2000 have no
  // ClockSeconds.
  if (year < kFirstSampleYear || year > kLastCalendarYear) return std::nullopt;
  const year_month_day date{std::chrono::year(year),
                            std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    return std::nullopt;
  }
  // For 2000-01-02 00:01:05 this is 1 × 86400 + 65 = 86465.
  return (sys_days(date) - kEpoch).count() * kSecondsInADay + hour * 3600 + minute * 60 + second;
}

ReadOutcome NightFromReadings(std::vector<TimedReading> readings, int spacing) {
  const std::vector<RunReading> ordered = InClockOrder(std::move(readings));
  // A spacing of 0 or less means the most common step between readings.
  if (spacing <= 0) spacing = MostCommonStep(ordered);
  ClockSeconds total = 0;
  // The seconds are totalled first, so the fault comes before any sample is allocated and the
  // reserve stays within kMaxSamples.
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    total += SecondsOf(ordered, i, spacing);
    if (total > kMaxSamples) return TooLongFault(total);
  }
  ReadNight night;
  night.samples.reserve(static_cast<std::size_t>(total));
  // Motion is kept only when some reading has a level of 0 or more. A reading of -1 then clamps to
  // 0.
  const bool recordsMotion = std::any_of(ordered.begin(), ordered.end(),
                                         [](const RunReading& r) { return r.reading.motion >= 0; });
  if (recordsMotion) night.motion.reserve(static_cast<std::size_t>(total));
  SampleClock clock;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const TimedReading& reading = ordered[i].reading;
    SampleRecord sample{.bySpo2 = Spo2Value(reading.spo2),
                        .byPulseRate = PulseValue(reading.pulse)};
    const auto motion = static_cast<std::uint8_t>(std::clamp(reading.motion, 0, 255));
    const ClockSeconds seconds = SecondsOf(ordered, i, spacing);
    for (ClockSeconds k = 0; k < seconds; ++k) {
      // The fault names the line of the reading whose seconds run past 2255.
      if (!clock.Stamp(reading.time + k, sample)) {
        return ReadFault{reading.line, "the date lies after " + std::to_string(kLastYear)};
      }
      night.samples.push_back(sample);
      if (recordsMotion) night.motion.push_back(motion);
    }
  }
  return night;
}

}  // namespace nivarel
