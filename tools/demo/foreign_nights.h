#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "store/records.h"

namespace nivarel::demo {

// Writes nights the way other oximeters' programs lay out their files, so that the readers are
// tested, fuzzed and timed on files the project makes itself.

// One reading as a file holds it; -1 is no reading (each format writes its own marker), values
// outside the valid ranges are written as they are.
// `motion` is the level of the formats that record motion (phone and desktop app, ring file).
struct Reading {
  int spo2 = 0;
  int pulse = 0;
  int motion = 0;
};

// A night: readings `spacing` seconds apart from `start`.
struct NightPlan {
  DemoTime start;
  int spacing = 1;
  std::vector<Reading> readings;
};

// `count` plausible readings with every kind of value a reader meets: no readings, values just
// inside and just outside the valid ranges. The same arguments give the same readings.
std::vector<Reading> MixedReadings(int count, std::uint32_t seed);

// The samples a reader must give for the night: each reading repeated over its spacing, values
// outside the valid ranges and no readings as 0, ID 0.
std::vector<SampleRecord> ExpectedSamples(const NightPlan& plan);

// The motion levels a reader must give for the night: each reading's repeated over its spacing.
std::vector<std::uint8_t> ExpectedMotion(const NightPlan& plan);

// `seconds` after `time` on the calendar.
DemoTime Later(const DemoTime& time, long long seconds);

// One row of a CSV file.
struct Row {
  DemoTime time;
  Reading reading;
};
std::vector<Row> RowsOf(const NightPlan& plan);

// The header forms seen in the field: `noUnits` writes "SpO2" for "SpO2(%)" (the older desktop
// app, whose times are then unquoted 24-hour "23:10:05 Nov 27 2025" and whose header has no
// trailing comma), `spacedUnits` "SpO2 (%)"; `quoted` puts every field in quotes;
// `shuffled` reverses the columns and adds a column of notes no reader needs; `spacedNoReading`
// writes the phone app's no reading as "- -".
struct CsvStyle {
  bool crlf = false;
  bool byteOrderMark = false;
  bool extraColumns = false;  // phone app: ",O2 Reminder,PR Reminder"
  bool twelveHour = false;    // phone app: "10:00:45 PM Oct 25 2023"
  bool monthFirst = false;    // fingertip: "03/14/2024"
  bool noUnits = false;
  bool spacedUnits = false;
  bool quoted = false;
  bool shuffled = false;
  bool spacedNoReading = false;
};

std::string PhoneAppCsv(const std::vector<Row>& rows, const CsvStyle& style);
std::string DesktopAppCsv(const std::vector<Row>& rows, const CsvStyle& style);
std::string FingertipCsv(const std::vector<Row>& rows, const CsvStyle& style);

// The ring recorder's file: 40-byte header, then a 5-byte record per reading.
std::vector<std::uint8_t> RingFile(const NightPlan& plan, int version);

// Which value an EDF signal carries. A motion signal holds each second's level in one of its
// samples and 0 in the others.
enum class EdfValue { kSpo2, kPulse, kMotion, kOther };

// `unit`: the physical dimension ("%" for SpO2, none for others when not given); `noReading`:
// the physical value written for no reading.
struct EdfSignalLayout {
  std::string label;
  EdfValue value = EdfValue::kOther;
  int samplesPerRecord = 1;
  double physicalMin = 0;
  double physicalMax = 255;
  int digitalMin = 0;
  int digitalMax = 255;
  std::optional<std::string> unit = std::nullopt;
  double noReading = 0;
};

struct EdfLayout {
  bool plus = true;
  bool discontinuous = false;
  int recordSeconds = 1;
  std::vector<EdfSignalLayout> signalLayouts;
  std::string patient = "X X X X";
  // EDF+D: the records after this one start `gapSeconds` later than they would.
  int gapAfterRecord = -1;
  int gapSeconds = 0;
  // EDF+: a "Recording ends" annotation this many seconds from the start (negative: none).
  int recordingEnds = -1;
};

// An EDF or EDF+ file of a night of one reading a second. A second's samples scatter evenly
// around its reading, so their median is the reading; a signal slower than one sample a second
// takes the reading of the second each sample starts in. No reading is written as 0.
std::vector<std::uint8_t> EdfFile(const NightPlan& plan, const EdfLayout& layout);

}  // namespace nivarel::demo
