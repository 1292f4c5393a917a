/*
 * Converts between the page's second counts and calendar clock times, and formats them as text.
 * ClockOf turns the first sample's stamp into a ReviewClock, a day since 1970-01-01 plus a second
 * of that day. Every other function adds a page second to that origin through AbsoluteSecond,
 * splits the result into a day and a second of day with flooring division, and turns the day into
 * a date with CivilFromDays. TimeTicks builds axis labels from these texts, and ParseGoToTime
 * works the other way, from typed text back to a page second. No time zone is applied: the stamp's
 * own clock is counted on.
 */
#include "views/review_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace nivarel::views {
namespace {

constexpr int kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Counts years from March, so January and February belong to the year before and a leap day is
  // the last day of its year; an era is then a 400-year cycle of 146097 days.
  year -= month <= 2 ? 1 : 0;
  // Floor division, so negative years fall into the era before.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // Day of the March-based year: March gives 0, and January (month + 9 = 10) gives (1530 + 2) / 5
  // = 306.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Traced for 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4
  // × 146097 + 135080 = 719468, so the result is 0.
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, ClockTime& time) {
  // The inverse of DaysFromCivil, using the same March-based eras shifted by the same offset.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = static_cast<int>(days - era * 146097);
  // Removes the era's leap days before dividing by 365, so the last day of each four-year, century
  // and era cycle stays in its own year.
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthIndex = (5 * dayOfYear + 2) / 153;
  time.day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  time.month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // Undoes the March start: January and February move to the next calendar year.
  time.year = static_cast<int>(yearOfEra + era * 400) + (time.month <= 2 ? 1 : 0);
}

std::int64_t AbsoluteSecond(const ReviewClock& clock, int second) {
  return clock.startDay * kSecondsPerDay + clock.startSecondOfDay + second;
}

std::int64_t DayOf(const ReviewClock& clock, int second) {
  const std::int64_t absolute = AbsoluteSecond(clock, second);
  // Floor division, so a second before 1970 still gets a day whose second of day lies between 0
  // and 86399.
  return (absolute >= 0 ? absolute : absolute - kSecondsPerDay + 1) / kSecondsPerDay;
}

// Clock steps that divide a day, so that ticks fall on the same times every day.
constexpr std::array<int, 15> kTickSteps = {10,   15,   30,   60,    120,   300,   600,  900,
                                            1800, 3600, 7200, 10800, 21600, 43200, 86400};

// Returns the smallest step whose ticks lie at least minSpacing columns apart, that is step ×
// columns ≥ minSpacing × span, computed in 64 bits. For 8 h (28800 s) on 800 columns with a
// spacing of 80, the step must reach 2880, so 3600 is chosen. When even a day is too dense, a day
// is still returned.
int TickStep(int span, int columns, int minSpacing) {
  for (const int step : kTickSteps) {
    if (static_cast<std::int64_t>(step) * columns >= static_cast<std::int64_t>(minSpacing) * span) {
      return step;
    }
  }
  return kTickSteps.back();
}

// Reads "h:mm" or "h:mm:ss" into seconds.
std::optional<int> ParseClockSeconds(std::string_view text) {
  std::array<int, 3> parts{};
  int count = 0;
  while (count < 3) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parts[count]);
    // from_chars accepts no sign or spaces, so an empty part, a '+' or a stray character fails
    // here; a minus sign is caught by the < 0 test.
    if (error != std::errc() || end == text.data() || parts[count] < 0) return std::nullopt;
    ++count;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) break;
    if (text.front() != ':') return std::nullopt;
    text.remove_prefix(1);
  }
  // Needs at least hours and minutes. Hours are unbounded, minutes and seconds run from 0 to 59,
  // and an absent seconds part stays 0.
  if (!text.empty() || count < 2 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// Strips spaces only; tabs remain and make the parse fail.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

ReviewClock ClockOf(std::span<const SampleRecord> samples) {
  // An empty recording gets the zero clock, midnight of 1970-01-01.
  if (samples.empty()) return {};
  const SampleRecord& s = samples.front();
  // Stamp fields are clamped rather than rejected, and byYear counts from 2000. A day past the end
  // of its month is not checked and counts on into the next month.
  const int month = std::clamp<int>(s.byMonth, 1, 12);
  const int day = std::clamp<int>(s.byDay, 1, 31);
  const int secondOfDay = std::min<int>(s.byHour, 23) * 3600 + std::min<int>(s.byMinute, 59) * 60 +
                          std::min<int>(s.bySecond, 59);
  return {DaysFromCivil(2000 + s.byYear, month, day), secondOfDay};
}

ClockTime ClockAt(const ReviewClock& clock, int second) {
  ClockTime time;
  const std::int64_t day = DayOf(clock, second);
  CivilFromDays(day, time);
  // Never negative, because DayOf floors.
  const int secondOfDay = static_cast<int>(AbsoluteSecond(clock, second) - day * kSecondsPerDay);
  time.hour = secondOfDay / 3600;
  time.minute = secondOfDay / 60 % 60;
  time.second = secondOfDay % 60;
  return time;
}

std::string HourMinuteText(const ReviewClock& clock, int second) {
  const ClockTime t = ClockAt(clock, second);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.hour, t.minute);
  return buffer;
}

std::string ClockText(const ReviewClock& clock, int second) {
  const ClockTime t = ClockAt(clock, second);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buffer;
}

std::string ClockDateText(const ReviewClock& clock, int second) {
  const ClockTime t = ClockAt(clock, second);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", t.year, t.month, t.day);
  return buffer;
}

std::string ElapsedText(int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return buffer;
}

std::string DurationText(int seconds) {
  const int hours = seconds / 3600;
  const int minutes = seconds / 60 % 60;
  const int rest = seconds % 60;
  if (hours > 0) {
    // Seconds are dropped once the length reaches an hour: 3725 gives "1 h 2 min" and 3605 gives
    // "1 h".
    return std::to_string(hours) + " h" +
           (minutes > 0 ? " " + std::to_string(minutes) + " min" : "");
  }
  if (minutes > 0) {
    return std::to_string(minutes) + " min" + (rest > 0 ? " " + std::to_string(rest) + " s" : "");
  }
  // Lengths under a minute, 0 included, come out in seconds.
  return std::to_string(rest) + " s";
}

std::vector<TimeTick> TimeTicks(const ReviewClock& clock, int first, int span, int columns,
                                int minSpacing) {
  std::vector<TimeTick> ticks;
  // No ticks for an empty span or a zero-width axis.
  if (span <= 0 || columns <= 0) return ticks;
  const int step = TickStep(span, columns, minSpacing);
  const std::int64_t absoluteFirst = AbsoluteSecond(clock, first);
  // Rounds the first shown second up to a multiple of step in absolute seconds. Because every step
  // divides a day, that multiple is a whole clock time: from 22:14:05 with step 1800, the first
  // tick falls at 22:30:00.
  const std::int64_t firstTick = (absoluteFirst + step - 1) / step * step;
  const bool severalDays = DayOf(clock, first) != DayOf(clock, first + span - 1);
  // Starting from -1 gives the first tick of a multi-day span its date.
  std::int64_t previousDay = -1;
  for (std::int64_t at = firstTick; at < absoluteFirst + span; at += step) {
    const int second = first + static_cast<int>(at - absoluteFirst);
    // Steps under a minute need the seconds in their label.
    TimeTick tick{second, step < 60 ? ClockText(clock, second) : HourMinuteText(clock, second), ""};
    const std::int64_t day = DayOf(clock, second);
    if (severalDays && day != previousDay) tick.date = ClockDateText(clock, second);
    previousDay = day;
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

std::optional<int> ParseGoToTime(std::string_view text, const ReviewClock& clock, int night) {
  text = Trimmed(text);
  // A leading '+' marks elapsed time; the rest is parsed the same way.
  const bool elapsed = !text.empty() && text.front() == '+';
  if (elapsed) text.remove_prefix(1);
  const std::optional<int> value = ParseClockSeconds(text);
  if (!value) return std::nullopt;
  int second = *value;
  if (!elapsed) {
    if (second >= kSecondsPerDay) return std::nullopt;
    // A night longer than a day shows each clock time once a day; the first one is meant.
    second = (second - clock.startSecondOfDay + kSecondsPerDay) % kSecondsPerDay;
  }
  // With the start at 22:00:00, typing 01:30 maps to (5400 − 79200 + 86400) % 86400 = 12600, three
  // and a half hours in, and the start's own clock time maps to 0. Either kind of time is rejected
  // here once it reaches the night's length.
  if (second >= night) return std::nullopt;
  return second;
}

}  // namespace nivarel::views
