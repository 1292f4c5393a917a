/*
 * Reads three families of comma-separated nightly readings into a night. ColumnsOf maps a header
 * line to column positions and to a family decided by the column names alone, so each header fits
 * at most one family. ReadFamily reads line by line through a LineReader capped at kLongestCsvLine
 * and turns each row into a TimedReading with ReadRow. It adds each reading to NightReadings and
 * finally builds the night with NightFromReadings. The family only decides which number leads in a
 * slash date. CsvHeaderRefusal reuses ColumnsOf to tell a user which needed column a header lacks.
 */
#include "formats/csv_nights.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "formats/clock_text.h"
#include "formats/signal_names.h"
#include "formats/text_lines.h"

namespace nivarel {
namespace {

// Far longer than any row these programs write; a longer line is no row of theirs.
constexpr std::size_t kLongestCsvLine = 4096;

enum class CsvFamily { kPhoneApp, kDesktopApp, kFingertip };

using Names = std::span<const std::string_view>;

// Column names as NormalName leaves them.
constexpr std::array<std::string_view, 2> kDateNames = {"date", "day"};
constexpr std::array<std::string_view, 5> kTimeNames = {"time", "datetime", "timestamp",
                                                        "dateandtime", "clock"};

// Where a file keeps what a night needs; `count` is the number of columns its header names.
struct CsvColumns {
  CsvFamily family = CsvFamily::kDesktopApp;
  std::size_t count = 0;
  // Each column is the first header column that matches its role, or nullopt when none does.
  std::optional<std::size_t> date;
  std::optional<std::size_t> time;
  std::optional<std::size_t> spo2;
  std::optional<std::size_t> pulse;
  std::optional<std::size_t> motion;

  bool Readable() const { return time && spo2; }
  // The fields a row needs at least.
  std::size_t Needed() const {
    // Motion is left out because a row may lack it. For "Date,Time,SpO2(%),PR(bpm)" the columns
    // are 0 to 3, so a row needs 4 fields.
    std::size_t needed = 0;
    for (const auto& column : {date, time, spo2, pulse}) {
      if (column) needed = std::max(needed, *column + 1);
    }
    return needed;
  }
};

bool NameIn(std::string_view name, Names names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string_view> HeaderFields(std::string_view line) {
  std::vector<std::string_view> fields = SplitFields(line);
  // Drops the empty field that a trailing comma leaves, so that comma does not count as a column;
  // a lone empty field stays.
  if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

CsvColumns ColumnsOf(std::string_view header) {
  const std::vector<std::string_view> fields = HeaderFields(header);
  CsvColumns columns;
  columns.count = fields.size();
  bool oxygenLevel = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = NormalSignalName(fields[i]);
    auto take = [&](std::optional<std::size_t>& column, Names names) {
      if (!column && NameIn(name, names)) column = i;
    };
    take(columns.date, kDateNames);
    take(columns.time, kTimeNames);
    const SignalName meaning = MeaningOfName(fields[i]);
    auto takeSignal = [&](std::optional<std::size_t>& column, SignalKind kind) {
      if (!column && meaning.kind == kind && !meaning.beatToBeat) column = i;
    };
    takeSignal(columns.spo2, SignalKind::kSpo2);
    takeSignal(columns.pulse, SignalKind::kPulse);
    takeSignal(columns.motion, SignalKind::kMotion);
    oxygenLevel = oxygenLevel || name == "oxygenlevel";
  }
  // A column named Oxygen Level marks the phone app whatever else the header has. Otherwise a date
  // column marks the fingertip logger.
  columns.family = oxygenLevel    ? CsvFamily::kPhoneApp
                   : columns.date ? CsvFamily::kFingertip
                                  : CsvFamily::kDesktopApp;
  return columns;
}

// The phone app writes the day first, the fingertip logger the month; the desktop app writes
// month names, and its slashes are taken as the phone app's, from the same maker.
SlashDate OrderOf(CsvFamily family) {
  return family == CsvFamily::kFingertip ? SlashDate::kMonthFirst : SlashDate::kDayFirst;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A value: a number (a decimal part is rounded), or no reading (-1): empty, "--" or "- -".
// Nullopt when the field is neither.
std::optional<int> ValueOf(std::string_view field) {
  // Any text of only dashes, spaces and tabs, including the empty field, means no reading.
  if (field.find_first_not_of("- \t") == std::string_view::npos) return -1;
  constexpr std::size_t kMaxDigits = 6;
  const auto point = std::min(field.find('.'), field.size());
  const std::string_view whole = field.substr(0, point);
  const std::string_view part = field.substr(std::min(point + 1, field.size()));
  if (whole.empty() || whole.size() > kMaxDigits || part.size() > kMaxDigits) return std::nullopt;
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  if (!digits(whole) || !digits(part) || (point < field.size() && part.empty())) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  // Only the first decimal digit rounds: "97.5" gives 98 and "97.49" gives 97. "97." and ".5" were
  // already refused above.
  return value + (!part.empty() && part.front() >= '5' ? 1 : 0);
}

std::optional<ClockSeconds> TimeOfRow(const CsvColumns& columns,
                                      const std::vector<std::string_view>& fields) {
  const SlashDate order = OrderOf(columns.family);
  // Without a date column, the time field holds both parts in either order. With one, the two
  // fields are read separately and summed.
  if (!columns.date) return ParseDateTime(fields[*columns.time], order);
  const auto date = ParseDate(fields[*columns.date], order);
  const auto time = ParseTimeOfDay(fields[*columns.time]);
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

// One data row, or what is wrong with it. An unquoted time with a comma in its date ("08:48:26PM
// Nov 27, 2025") spans two fields; they are joined in `joined`.
std::variant<TimedReading, std::string> ReadRow(const CsvColumns& columns, const TextLine& line,
                                                std::string& joined) {
  std::vector<std::string_view> fields = SplitFields(line.text);
  // A last line without its line end may have lost any of its fields: only a whole one counts.
  if (fields.size() < (line.ended ? columns.Needed() : columns.count)) {
    return std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
           " where the header has " + std::to_string(columns.count);
  }
  auto time = TimeOfRow(columns, fields);
  const std::size_t at = *columns.time;
  // This runs only when there are more fields than the header has. Joining the time field with the
  // next one puts the comma back, so the halves of "08:48:26PM Nov 27, 2025" form one field again.
  // Erasing the extra field moves the later fields back under their header columns.
  if (!time && fields.size() > columns.count && at + 1 < fields.size()) {
    // `joined` is the caller's string, so the view in rejoined stays valid for as long as fields
    // uses it.
    joined = std::string(fields[at]) + "," + std::string(fields[at + 1]);
    std::vector<std::string_view> rejoined = fields;
    rejoined[at] = joined;
    rejoined.erase(rejoined.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    if ((time = TimeOfRow(columns, rejoined))) fields = std::move(rejoined);
  }
  if (!time) {
    const std::string when =
        columns.date ? std::string(fields[*columns.date]) + " " + std::string(fields[*columns.time])
                     : std::string(fields[*columns.time]);
    return Quoted(when) + " is not a date and time this file's program writes";
  }
  const auto spo2 = ValueOf(fields[*columns.spo2]);
  if (!spo2) return Quoted(fields[*columns.spo2]) + " is not an SpO2 value";
  // With no pulse column, the pulse is -1, meaning no reading.
  const auto pulse = columns.pulse ? ValueOf(fields[*columns.pulse]) : -1;
  if (!pulse) return Quoted(fields[*columns.pulse]) + " is not a pulse rate";
  // Motion is a side channel: a level that cannot be read is no level, not a faulty row.
  std::optional<int> motion;
  if (columns.motion && *columns.motion < fields.size()) motion = ValueOf(fields[*columns.motion]);
  // A missing or unparsable motion field gives 0. ReadFamily sets motion to -1 when the header has
  // no motion column.
  return TimedReading{*time, *spo2, *pulse, line.number, motion.value_or(0)};
}

std::optional<CsvColumns> ColumnsOfFamily(std::string_view header, CsvFamily family) {
  // A header of kLongestCsvLine characters or more is refused, the same cap ReadFamily reads lines
  // with.
  if (header.size() >= kLongestCsvLine) return std::nullopt;
  const CsvColumns columns = ColumnsOf(header);
  if (!columns.Readable() || columns.family != family) return std::nullopt;
  return columns;
}

bool IsFamily(CsvFamily family, std::span<const std::uint8_t> head) {
  return ColumnsOfFamily(FirstLine(head), family).has_value();
}

ReadFault LineTooLong(std::int64_t line) {
  return {line, "the line is longer than " + std::to_string(kLongestCsvLine) +
                    " characters, longer than any row of this file's program"};
}

ReadOutcome ReadFamily(CsvFamily family, ByteSource& source) {
  LineReader lines(source, kLongestCsvLine);
  const auto header = lines.Next();
  if (header && header->tooLong) return LineTooLong(1);
  const auto columns = header ? ColumnsOfFamily(header->text, family) : std::nullopt;
  if (!columns) return ReadFault{1, "the header is not the one this reader knows"};
  NightReadings readings;
  std::string joined;
  while (const auto line = lines.Next()) {
    if (line->tooLong) return LineTooLong(line->number);
    if (IsBlank(line->text)) continue;
    auto row = ReadRow(*columns, *line, joined);
    if (auto* reading = std::get_if<TimedReading>(&row)) {
      if (!columns->motion) reading->motion = -1;
      // The first fault that NightReadings reports ends the read.
      if (auto fault = readings.Add(*reading)) return *fault;
    } else if (line->ended) {  // an unended last line was cut short: it is left out
      return ReadFault{line->number, std::get<std::string>(row)};
    }
  }
  if (source.Failed()) return ReadFault{0, "the file could not be read to its end"};
  return NightFromReadings(readings.Take(), 0);
}

ReadOutcome ReadFamilyBytes(CsvFamily family, std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return ReadFamily(family, source);
}

std::string ColumnList(const std::vector<std::string_view>& fields) {
  constexpr std::size_t kColumnsNamed = 12;
  constexpr std::size_t kLongestName = 40;
  std::string list;
  // Names at most 12 columns, each cut to 40 characters: 15 columns list 12 names, then " and 3
  // more".
  for (std::size_t i = 0; i < std::min(fields.size(), kColumnsNamed); ++i) {
    if (i > 0) list += ", ";
    list += fields[i].empty() ? "(no name)" : std::string(fields[i].substr(0, kLongestName));
  }
  if (fields.size() > kColumnsNamed)
    list += " and " + std::to_string(fields.size() - kColumnsNamed) + " more";
  return list;
}

}  // namespace

bool IsPhoneAppCsv(std::span<const std::uint8_t> head) {
  return IsFamily(CsvFamily::kPhoneApp, head);
}

ReadOutcome ReadPhoneAppCsv(ByteSource& source) {
  return ReadFamily(CsvFamily::kPhoneApp, source);
}

ReadOutcome ReadPhoneAppCsv(std::span<const std::uint8_t> bytes) {
  return ReadFamilyBytes(CsvFamily::kPhoneApp, bytes);
}

bool IsDesktopAppCsv(std::span<const std::uint8_t> head) {
  return IsFamily(CsvFamily::kDesktopApp, head);
}

ReadOutcome ReadDesktopAppCsv(ByteSource& source) {
  return ReadFamily(CsvFamily::kDesktopApp, source);
}

ReadOutcome ReadDesktopAppCsv(std::span<const std::uint8_t> bytes) {
  return ReadFamilyBytes(CsvFamily::kDesktopApp, bytes);
}

bool IsFingertipCsv(std::span<const std::uint8_t> head) {
  return IsFamily(CsvFamily::kFingertip, head);
}

ReadOutcome ReadFingertipCsv(ByteSource& source) {
  return ReadFamily(CsvFamily::kFingertip, source);
}

ReadOutcome ReadFingertipCsv(std::span<const std::uint8_t> bytes) {
  return ReadFamilyBytes(CsvFamily::kFingertip, bytes);
}

std::optional<std::string> CsvHeaderRefusal(std::string_view firstLine) {
  // Lines without commas are left to other messages. A missing SpO2 column is reported before a
  // missing Time column, and nullopt comes back when both are present.
  if (firstLine.find(',') == std::string_view::npos) return std::nullopt;
  const CsvColumns columns = ColumnsOf(firstLine);
  const std::string list = ColumnList(HeaderFields(firstLine));
  if (!columns.spo2) return "a CSV file whose header has no SpO2 column; its columns are " + list;
  if (!columns.time) return "a CSV file whose header has no Time column; its columns are " + list;
  return std::nullopt;
}

}  // namespace nivarel
