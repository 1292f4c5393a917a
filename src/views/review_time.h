#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace nivarel::views {

// The clock of the review page: the first sample's time stamp, then one second a sample, as the
// EDF export counts it. Seconds on the page are counted from the first sample.
struct ReviewClock {
  std::int64_t startDay = 0;  // days since 1970-01-01
  int startSecondOfDay = 0;

  friend bool operator==(const ReviewClock&, const ReviewClock&) = default;
};

struct ClockTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

ReviewClock ClockOf(std::span<const SampleRecord> samples);
ClockTime ClockAt(const ReviewClock& clock, int second);

// "22:14" and "22:14:05" at a second of the recording.
std::string HourMinuteText(const ReviewClock& clock, int second);
std::string ClockText(const ReviewClock& clock, int second);
// "2010/05/29"
std::string ClockDateText(const ReviewClock& clock, int second);
// Elapsed time as "1:02:05".
std::string ElapsedText(int seconds);
// A length of time as a clinician says it: "8 h 12 min", "30 min", "2 min 30 s", "45 s".
std::string DurationText(int seconds);

// A labelled tick of the time axis. `date` is set on the first tick and wherever the day changes,
// only when the ticks span more than one day.
struct TimeTick {
  int second = 0;  // from the first sample
  std::string time;
  std::string date;
};

// Ticks at whole clock steps (10 s to 12 h) across `span` seconds from `first`, the step the
// smallest that leaves `minSpacing` columns of `columns` between two ticks.
std::vector<TimeTick> TimeTicks(const ReviewClock& clock, int first, int span, int columns,
                                int minSpacing);

// "hh:mm[:ss]" is a clock time: the first second of the recording that shows it. "+h:mm[:ss]" is
// the time elapsed since the first sample. nullopt for other text or a time the recording
// does not reach.
std::optional<int> ParseGoToTime(std::string_view text, const ReviewClock& clock, int night);

}  // namespace nivarel::views
