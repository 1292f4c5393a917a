/*
 * Writes synthetic nights in the file layouts of other oximeters' programs, and gives the samples
 * a reader should recover from them. A NightPlan of readings is the single source. RowsOf feeds
 * the three CSV writers, which share Laid and Lines for header forms, quoting and line endings.
 * RingFile lays out a fixed binary record per reading. EdfFile writes an EDF header, then, record
 * by record, each signal's samples followed by the EDF+ annotation list. ExpectedSamples and
 * ExpectedMotion apply the readers' range rules to the same plan, so tests can compare a parsed
 * file with them.
 */
#include "foreign_nights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace nivarel::demo {
namespace {

// Both tables are indexed by month - 1, so months must lie in 1..12.
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kEdfMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool LeapYear(int year) {
  // Gregorian rule: 2000 and 2012 are leap years, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// A small deterministic generator, so the corpus is the same on every machine.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 7) {}
  int Next(int range) {
    state_ = state_ * 1664525u + 1013904223u;
    // The same step as the recording generator, giving values in 0..range-1; range must be
    // positive.
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(range));
  }

 private:
  std::uint32_t state_;
};

std::uint8_t ValidOrZero(int value, int low, int high) {
  // For example, 101 checked against 50..100 gives 0, which is how expected samples show
  // out-of-range readings.
  return value >= low && value <= high ? static_cast<std::uint8_t>(value) : 0;
}

std::string Printed(const char* format, auto... values) {
  char text[96];
  // Output longer than 95 characters is cut by snprintf, which keeps the buffer terminated.
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Lines(const std::vector<std::string>& lines, const CsvStyle& style) {
  std::string text = style.byteOrderMark ? "\xEF\xBB\xBF" : "";
  // Every line, the last one included, gets its terminator.
  for (const std::string& line : lines) text += line + (style.crlf ? "\r\n" : "\n");
  return text;
}

int Hour12(int hour) {
  // Hour 0 gives 12, hour 12 gives 12 and hour 13 gives 1.
  return hour % 12 == 0 ? 12 : hour % 12;
}

const char* HalfDay(int hour) {
  return hour < 12 ? "AM" : "PM";
}

std::string Value(int value, const char* noReading) {
  // Negative values are the plan's marker for no reading and are replaced by the format's own
  // text.
  return value < 0 ? noReading : std::to_string(value);
}

// A field of an EDF header: the text, cut to its width and padded with blanks.
void PutField(std::vector<std::uint8_t>& bytes, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    // Text longer than the width is cut; shorter text is padded with blanks, so each field fills
    // exactly width bytes.
    bytes.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '));
  }
}

void PutU16(std::vector<std::uint8_t>& bytes, int value) {
  // Little-endian, low 16 bits only; -1 comes out as 0xFF 0xFF.
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string Number(double value) {
  // %g keeps at most six significant digits, so 255 gives 255 and 0.5 gives 0.5; this fits the
  // 8-byte header fields.
  return Printed("%g", value);
}

// Each sample of an annotation signal is 2 bytes, which matches the 2 * kAnnotationSamples bytes
// PutAnnotations writes per record.
constexpr int kAnnotationSamples = 40;  // 80 bytes of time-stamped annotation lists a record

std::vector<EdfSignalLayout> WithAnnotations(const EdfLayout& layout) {
  std::vector<EdfSignalLayout> signals = layout.signalLayouts;
  if (layout.plus) {
    // The annotation signal is appended last, so the header lists it after the data signals, in
    // the same order EdfFile writes its bytes.
    signals.push_back(
        {"EDF Annotations", EdfValue::kOther, kAnnotationSamples, -1, 1, -32768, 32767});
  }
  return signals;
}

void PutEdfHeader(std::vector<std::uint8_t>& bytes, const NightPlan& plan, const EdfLayout& layout,
                  const std::vector<EdfSignalLayout>& signals, int records) {
  const DemoTime& s = plan.start;
  const std::size_t count = signals.size();
  // Fields follow the EDF header order, and each per-signal field is written for every signal
  // before the next field begins.
  PutField(bytes, "0", 8);
  PutField(bytes, layout.patient, 80);
  PutField(bytes,
           layout.plus
               ? Printed("Startdate %02d-%s-%04d X X X", s.day, kEdfMonths[s.month - 1], s.year)
               : "demo night",
           80);
  PutField(bytes, Printed("%02d.%02d.%02d", s.day, s.month, s.year % 100), 8);
  PutField(bytes, Printed("%02d.%02d.%02d", s.hour, s.minute, s.second), 8);
  // Header size in bytes: 256 for the fixed part plus 256 per signal; with two data signals and
  // annotations this is 1024.
  PutField(bytes, std::to_string(256 * (count + 1)), 8);
  // The reserved field tells EDF+ continuous from discontinuous files and stays blank for plain
  // EDF.
  PutField(bytes, layout.plus ? (layout.discontinuous ? "EDF+D" : "EDF+C") : "", 44);
  PutField(bytes, std::to_string(records), 8);
  PutField(bytes, std::to_string(layout.recordSeconds), 8);
  PutField(bytes, std::to_string(count), 4);
  for (const auto& signal : signals) PutField(bytes, signal.label, 16);
  // Transducer type, blank for every signal.
  for (std::size_t i = 0; i < count; ++i) PutField(bytes, "", 80);
  for (const auto& signal : signals) {
    // A signal without a given unit gets % for SpO2 and a blank unit otherwise.
    PutField(bytes, signal.unit.value_or(signal.value == EdfValue::kSpo2 ? "%" : ""), 8);
  }
  for (const auto& signal : signals) PutField(bytes, Number(signal.physicalMin), 8);
  for (const auto& signal : signals) PutField(bytes, Number(signal.physicalMax), 8);
  for (const auto& signal : signals) PutField(bytes, std::to_string(signal.digitalMin), 8);
  for (const auto& signal : signals) PutField(bytes, std::to_string(signal.digitalMax), 8);
  // Prefiltering, blank for every signal.
  for (std::size_t i = 0; i < count; ++i) PutField(bytes, "", 80);
  for (const auto& signal : signals) PutField(bytes, std::to_string(signal.samplesPerRecord), 8);
  // The per-signal reserved field, blank.
  for (std::size_t i = 0; i < count; ++i) PutField(bytes, "", 32);
}

// Evenly around the reading, pair by pair: -1, +1, -2, +2, 0, 0, -1, ... (the last of an odd
// count 0), so the median of a second's samples is its reading and its first sample is not.
double Scatter(int index, int count) {
  // Tracing count 4 gives -1, +1, -2, +2, whose median is 0. Count 3 gives -1, +1, 0.
  if (count % 2 == 1 && index == count - 1) return 0;
  const int size = (index / 2 + 1) % 3;
  return index % 2 == 0 ? -size : size;
}

int Digital(const EdfSignalLayout& signal, double physical) {
  // Maps the physical range linearly onto the digital range, then rounds and clamps. For example,
  // with physical 0..100 and digital 0..1000, a reading of 96 becomes 960.
  const double scaled = (physical - signal.physicalMin) * (signal.digitalMax - signal.digitalMin) /
                            (signal.physicalMax - signal.physicalMin) +
                        signal.digitalMin;
  return std::clamp(static_cast<int>(std::lround(scaled)), signal.digitalMin, signal.digitalMax);
}

// The reading of a second; nullopt for no reading.
std::optional<int> ReadingOf(const NightPlan& plan, std::size_t second, EdfValue value) {
  // Seconds past the last reading, in a final record that is only partly covered, count as no
  // reading.
  if (second >= plan.readings.size()) return std::nullopt;
  const Reading& reading = plan.readings[second];
  // Only SpO2, motion and pulse reach this point, because PutSignalSamples handles kOther signals
  // before asking for a reading.
  const int v = value == EdfValue::kSpo2     ? reading.spo2
                : value == EdfValue::kMotion ? reading.motion
                                             : reading.pulse;
  if (v < 0) return std::nullopt;
  return v;
}

void PutSignalSamples(std::vector<std::uint8_t>& bytes, const NightPlan& plan,
                      const EdfSignalLayout& signal, int record, int recordSeconds) {
  const int n = signal.samplesPerRecord;
  // Samples per second, at least 1. For example, 8 samples in 2-second records give 4, while 2
  // samples in 4-second records give 1.
  const int perSecond = std::max(1, n / recordSeconds);
  for (int k = 0; k < n; ++k) {
    if (signal.value == EdfValue::kOther) {
      PutU16(bytes,
             Digital(signal, signal.physicalMin + (k * 37 % 100) / 100.0 *
                                                      (signal.physicalMax - signal.physicalMin)));
      continue;
    }
    // The second a sample falls in. With 2-second records and 8 samples, sample 5 of record 3
    // lands in second 3*2 + 10/8 = 7.
    const auto second = static_cast<std::size_t>(record * recordSeconds + k * recordSeconds / n);
    const auto reading = ReadingOf(plan, second, signal.value);
    if (signal.value == EdfValue::kMotion) {
      // When a signal has more than one sample per second, only the middle one carries the level;
      // with 4 per second this is the sample where k % 4 == 2.
      const bool moving = n <= recordSeconds || k % perSecond == perSecond / 2;
      PutU16(bytes, Digital(signal, reading && moving ? *reading : 0));
      continue;
    }
    const double scatter =
        !reading || *reading == 0 || n < recordSeconds ? 0 : Scatter(k % perSecond, perSecond);
    // No reading is written as the signal's noReading physical value, mapped through the same
    // scaling.
    PutU16(bytes, Digital(signal, reading ? *reading + scatter : signal.noReading));
  }
}

void PutAnnotations(std::vector<std::uint8_t>& bytes, double onset, const EdfLayout& layout,
                    int record) {
  // The time-keeping annotation that EDF+ puts first in each record: the record's onset in
  // seconds, two 0x14 separators and a terminating zero byte.
  std::string lists = "+" + Number(onset) + "\x14\x14";
  lists.push_back('\0');
  const int ends = layout.recordingEnds;
  // The end marker goes only into the record whose time span contains it; a negative recordingEnds
  // never matches. With 1-second records and ends = 100 it lands in record 100.
  if (ends >= record * layout.recordSeconds && ends < (record + 1) * layout.recordSeconds) {
    lists += "+" + std::to_string(ends) + "\x14Recording ends\x14";
    lists.push_back('\0');
  }
  // Pads the lists with zero bytes to the fixed 80 bytes per record; longer text would be cut.
  lists.resize(2 * kAnnotationSamples, '\0');
  bytes.insert(bytes.end(), lists.begin(), lists.end());
}

}  // namespace

std::vector<Reading> MixedReadings(int count, std::uint32_t seed) {
  Lcg random(seed);
  // Motion from its own sequence, so the readings of a seed stay those they always were.
  Lcg moves(seed + 0x5EED);
  std::vector<Reading> readings;
  readings.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Picks 0..7 force a special case, so about 8 readings in 40 are special. The two value draws
    // below still happen for every reading, which keeps the sequence aligned.
    const int pick = random.Next(40);
    Reading r{86 + random.Next(14), 50 + random.Next(40)};
    if (pick == 0) r = {-1, -1};
    if (pick == 1) r.spo2 = -1;
    if (pick == 2) r.pulse = -1;
    if (pick == 3) r = {50, 20};    // the lowest valid values
    if (pick == 4) r = {100, 250};  // the highest
    if (pick == 5) r = {49, 19};    // just outside
    if (pick == 6) r = {101, 251};
    if (pick == 7) r = {127, 255};  // what some devices send for no reading
    // About one reading in four has motion, at a level of 1..30.
    r.motion = moves.Next(4) == 0 ? 1 + moves.Next(30) : 0;
    readings.push_back(r);
  }
  return readings;
}

DemoTime Later(const DemoTime& time, long long seconds) {
  DemoTime t = time;
  // Works forward only. For example, 23:59:30 plus 45 seconds gives a total of 86415, which is one
  // day and 00:00:15.
  long long total = t.hour * 3600LL + t.minute * 60 + t.second + seconds;
  long long days = total / 86400;
  total %= 86400;
  t.hour = static_cast<int>(total / 3600);
  t.minute = static_cast<int>(total / 60 % 60);
  t.second = static_cast<int>(total % 60);
  for (; days > 0; --days) {
    // Days are added one at a time so month and year roll over: 28 Feb 2011 becomes 1 Mar, while
    // 28 Feb 2012 becomes 29 Feb.
    if (++t.day > DaysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  return t;
}

std::vector<SampleRecord> ExpectedSamples(const NightPlan& plan) {
  std::vector<SampleRecord> samples;
  DemoTime time = plan.start;
  for (const Reading& reading : plan.readings) {
    // With a spacing of 3, each reading becomes three samples stamped one second apart.
    for (int k = 0; k < plan.spacing; ++k) {
      SampleRecord sample;
      sample.byYear = static_cast<std::uint8_t>(time.year - 2000);
      sample.byMonth = static_cast<std::uint8_t>(time.month);
      sample.byDay = static_cast<std::uint8_t>(time.day);
      sample.byHour = static_cast<std::uint8_t>(time.hour);
      sample.byMinute = static_cast<std::uint8_t>(time.minute);
      sample.bySecond = static_cast<std::uint8_t>(time.second);
      // No reading (-1), 49, 101 and the device marker 127 all become 0, as do pulses outside
      // 20..250.
      sample.bySpo2 = ValidOrZero(reading.spo2, 50, 100);
      sample.byPulseRate = ValidOrZero(reading.pulse, 20, 250);
      samples.push_back(sample);
      time = Later(time, 1);
    }
  }
  return samples;
}

std::vector<std::uint8_t> ExpectedMotion(const NightPlan& plan) {
  std::vector<std::uint8_t> motion;
  for (const Reading& reading : plan.readings) {
    motion.insert(motion.end(), static_cast<std::size_t>(plan.spacing),
                  static_cast<std::uint8_t>(std::clamp(reading.motion, 0, 255)));
  }
  return motion;
}

std::vector<Row> RowsOf(const NightPlan& plan) {
  std::vector<Row> rows;
  DemoTime time = plan.start;
  for (const Reading& reading : plan.readings) {
    rows.push_back({time, reading});
    // Each row is stamped at its reading's own time, spacing seconds after the previous row.
    time = Later(time, plan.spacing);
  }
  return rows;
}

// The header and rows as the style lays them out: columns reversed with a column of notes
// added, fields quoted, units left out or spaced.
std::string Laid(std::vector<std::string> header, std::vector<std::vector<std::string>> rows,
                 bool trailingComma, const CsvStyle& style) {
  for (std::string& name : header) {
    const auto bracket = name.find('(');
    // With noUnits, SpO2(%) becomes SpO2; with spacedUnits, it becomes SpO2 (%).
    if (bracket != std::string::npos && style.noUnits) name.erase(bracket);
    if (bracket != std::string::npos && style.spacedUnits) name.insert(bracket, " ");
  }
  if (style.shuffled) {
    // Rows are reversed and given their note in the same way as the header, so the columns stay
    // aligned.
    std::reverse(header.begin(), header.end());
    header.insert(header.begin() + 1, "Notes");
    for (auto& row : rows) {
      std::reverse(row.begin(), row.end());
      row.insert(row.begin() + 1, "slept, on the back");
    }
  }
  auto line = [&](const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Any field containing a comma is quoted anyway; the desktop app's date is one such field.
      const bool quote = style.quoted || fields[i].find(',') != std::string::npos;
      text += (i ? "," : "") + (quote ? "\"" + fields[i] + "\"" : fields[i]);
    }
    // When the trailing comma is asked for, it ends the header and every row alike.
    return text + (trailingComma ? "," : "");
  };
  std::vector<std::string> lines{line(header)};
  for (const auto& row : rows) lines.push_back(line(row));
  return Lines(lines, style);
}

std::string PhoneAppCsv(const std::vector<Row>& rows, const CsvStyle& style) {
  std::vector<std::string> header{"Time", "Oxygen Level", "Pulse Rate", "Motion"};
  if (style.extraColumns) header.insert(header.end(), {"O2 Reminder", "PR Reminder"});
  const char* none = style.spacedNoReading ? "- -" : "--";
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    const DemoTime& t = row.time;
    // The 24-hour form puts the day first, for example 22:00:45 28/05/2010; the twelve-hour form
    // gives 10:00:45 PM May 28 2010.
    const std::string time =
        style.twelveHour
            ? Printed("%02d:%02d:%02d %s %s %02d %04d", Hour12(t.hour), t.minute, t.second,
                      HalfDay(t.hour), kMonthNames[t.month - 1], t.day, t.year)
            : Printed("%02d:%02d:%02d %02d/%02d/%04d", t.hour, t.minute, t.second, t.day, t.month,
                      t.year);
    cells.push_back({time, Value(row.reading.spo2, none), Value(row.reading.pulse, none),
                     std::to_string(row.reading.motion)});
    if (style.extraColumns) cells.back().insert(cells.back().end(), {"0", "0"});
  }
  return Laid(header, cells, false, style);
}

std::string DesktopAppCsv(const std::vector<Row>& rows, const CsvStyle& style) {
  const std::vector<std::string> header{"Time",   "SpO2(%)",       "Pulse Rate(bpm)",
                                        "Motion", "SpO2 Reminder", "PR Reminder"};
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    const DemoTime& t = row.time;
    const std::string time =
        style.noUnits ? Printed("%02d:%02d:%02d %s %02d %04d", t.hour, t.minute, t.second,
                                kMonthNames[t.month - 1], t.day, t.year)
                      : Printed("%02d:%02d:%02d%s %s %02d, %04d", Hour12(t.hour), t.minute,
                                t.second, HalfDay(t.hour), kMonthNames[t.month - 1], t.day, t.year);
    // This app writes 255 for a missing SpO2 and 65535 for a missing pulse.
    cells.push_back({time, Value(row.reading.spo2, "255"), Value(row.reading.pulse, "65535"),
                     std::to_string(row.reading.motion), "0", "0"});
  }
  // The header has a trailing comma only in the form with units.
  return Laid(header, cells, !style.noUnits, style);
}

std::string FingertipCsv(const std::vector<Row>& rows, const CsvStyle& style) {
  const std::vector<std::string> header{"Date", "Time", "SpO2(%)", "PR(bpm)"};
  std::vector<std::vector<std::string>> cells;
  for (const Row& row : rows) {
    const DemoTime& t = row.time;
    const std::string date = style.monthFirst ? Printed("%02d/%02d/%04d", t.month, t.day, t.year)
                                              : Printed("%04d-%02d-%02d", t.year, t.month, t.day);
    cells.push_back({date, Printed("%02d:%02d:%02d", t.hour, t.minute, t.second),
                     Value(row.reading.spo2, ""), Value(row.reading.pulse, "")});
  }
  return Laid(header, cells, false, style);
}

std::vector<std::uint8_t> RingFile(const NightPlan& plan, int version) {
  std::vector<std::uint8_t> bytes;
  const DemoTime& s = plan.start;
  // Bytes 0-1 hold the version and bytes 2-3 the year, both little-endian; bytes 4-8 hold month,
  // day, hour, minute and second.
  PutU16(bytes, version);
  PutU16(bytes, s.year);
  for (const int field : {s.month, s.day, s.hour, s.minute, s.second}) {
    bytes.push_back(static_cast<std::uint8_t>(field));
  }
  bytes.resize(13, 0);
  // Bytes 13-14 hold the length in seconds, readings times spacing, kept to 16 bits. The header is
  // then zero-filled up to 40 bytes.
  PutU16(bytes, static_cast<int>(plan.readings.size()) * plan.spacing);
  bytes.resize(40, 0);
  for (const Reading& reading : plan.readings) {
    const bool none = reading.spo2 < 0 && reading.pulse < 0;
    // 0xFF is written only when both values are missing; a single missing value is written as 0.
    bytes.push_back(static_cast<std::uint8_t>(none ? 0xFF : std::max(reading.spo2, 0)));
    bytes.push_back(static_cast<std::uint8_t>(none ? 0xFF : std::max(reading.pulse, 0)));
    bytes.insert(bytes.end(), {0, static_cast<std::uint8_t>(reading.motion), 0});  // flag, motion,
                                                                                   // vibration
  }
  return bytes;
}

std::vector<std::uint8_t> EdfFile(const NightPlan& plan, const EdfLayout& layout) {
  const std::vector<EdfSignalLayout> signals = WithAnnotations(layout);
  // Readings are taken as one a second, whatever the plan's spacing.
  const int seconds = static_cast<int>(plan.readings.size());
  // Rounds up, so 10 seconds in 4-second records gives 3 records; the last one is padded with no
  // reading.
  const int records = (seconds + layout.recordSeconds - 1) / layout.recordSeconds;
  std::vector<std::uint8_t> bytes;
  PutEdfHeader(bytes, plan, layout, signals, records);
  for (int record = 0; record < records; ++record) {
    // This loops over the data signals only, because the annotation bytes are written separately
    // below, after them.
    for (const auto& signal : layout.signalLayouts) {
      PutSignalSamples(bytes, plan, signal, record, layout.recordSeconds);
    }
    if (!layout.plus) continue;
    // Records after gapAfterRecord have their onset pushed back. With 1-second records,
    // gapAfterRecord 9 and gapSeconds 60, record 10 starts at 70.
    const int gap =
        layout.gapAfterRecord >= 0 && record > layout.gapAfterRecord ? layout.gapSeconds : 0;
    PutAnnotations(bytes, record * layout.recordSeconds + gap, layout, record);
  }
  return bytes;
}

}  // namespace nivarel::demo
