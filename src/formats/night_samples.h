#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/records.h"

namespace nivarel {

// Why a file could not be read: the line it went wrong on (0 when no line is to blame) and what
// is wrong, in words a user understands.
// `notARecording`: the file is of no kind a night is read from (an EDF file without an SpO2
// signal), rather than a recording that cannot be read.
struct ReadFault {
  std::int64_t line = 0;
  std::string text;
  bool notARecording = false;
};

// A recording read from a file: one sample a second. Our own .dat file brings its recording ID
// and report title; another program's night has neither (its samples carry ID 0 until the
// program gives it one), may name the patient and may record motion: then `motion` holds one
// level a sample (0 still or not recorded, up to 255), else it is empty.
struct ReadNight {
  std::vector<SampleRecord> samples;
  std::optional<int> id;
  std::optional<std::string> title;
  std::string patientName;
  std::vector<std::uint8_t> motion = {};
  // Which of the file's signals or columns the night was read from, when it had a choice
  // ("SpO2 "Saturation" (3 Hz, %), pulse "Pulse" (1 Hz, bpm)"); empty otherwise.
  std::string signalsRead = {};
};

using ReadOutcome = std::variant<ReadNight, ReadFault>;

// A moment on the file's own clock: seconds since 2000-01-01 00:00:00 (the store's first year).
using ClockSeconds = std::int64_t;

// Seconds of a calendar date and time; nullopt for a date that does not exist or lies before
// 2000.
std::optional<ClockSeconds> ToClockSeconds(int year, int month, int day, int hour, int minute,
                                           int second);

// One reading of a file, as the file has it: SpO2 and pulse rate as numbers (anything outside the
// valid range means no reading), the line it came from, and its motion level when the file
// records motion (negative: none).
struct TimedReading {
  ClockSeconds time = 0;
  int spo2 = 0;
  int pulse = 0;
  std::int64_t line = 0;
  int motion = -1;
};

// The fault of a night longer than the store holds.
ReadFault TooLongFault(ClockSeconds seconds);

// A file's readings as they are read, refused as soon as they are known to make a night longer
// than the store holds: every distinct second is at least a second of the night. A file that
// repeats its seconds so often that it holds more than twice as many readings as the store holds
// seconds is refused too, so that what is kept stays bounded.
class NightReadings {
 public:
  // Nullopt while the readings can still make a night the store holds.
  std::optional<ReadFault> Add(const TimedReading& reading);
  std::vector<TimedReading> Take() { return std::move(readings_); }

 private:
  std::vector<TimedReading> readings_;
  bool checked_ = false;
};

// Turns a file's readings into one sample a second. A file written newest first is turned
// round; readings a little out of order are sorted; when the clock jumps back by more than a
// minute the readings after the jump follow those before it in file order; a second read twice
// keeps its first reading. Each reading stands for `spacing` seconds (0: the most common step
// between readings), repeated up to the next reading; longer gaps stay gaps. Values outside the
// valid ranges become 0 (no reading). When any reading has a motion level the night gets one a
// sample, clamped to 0-255, 0 where a reading has none. A fault when the night is longer than the
// store holds or runs past the last year a sample can carry.
ReadOutcome NightFromReadings(std::vector<TimedReading> readings, int spacing);

}  // namespace nivarel
