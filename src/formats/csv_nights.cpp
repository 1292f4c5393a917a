#include "formats/csv_nights.h"

#include <array>
#include <cctype>
#include <string>

#include "formats/clock_text.h"
#include "formats/text_lines.h"

namespace nivarel {
namespace {

// The columns of a dialect's header; the first `required` of them always, the rest when the
// program wrote them. A trailing comma after the last column is allowed.
struct CsvHeader {
  std::array<std::string_view, 6> columns;
  std::size_t required = 0;
};

// Where a row keeps its time and values, and how it writes "no reading".
struct CsvDialect {
  CsvHeader header;
  std::size_t spo2Column = 0;
  std::size_t pulseColumn = 0;
  std::optional<std::size_t> motionColumn;
  std::optional<ClockSeconds> (*time)(const std::vector<std::string_view>& fields);
  std::string_view noReading;  // besides an empty field
};

std::optional<ClockSeconds> TimeThenDate(const std::vector<std::string_view>& fields) {
  return ParseTimeThenDate(fields[0], SlashDate::kDayFirst);
}

std::optional<ClockSeconds> FingertipTime(const std::vector<std::string_view>& fields) {
  const auto date = ParseDate(fields[0], SlashDate::kMonthFirst);
  const auto time = ParseTimeOfDay(fields[1]);
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

const CsvDialect kPhoneApp{
    {{"Time", "Oxygen Level", "Pulse Rate", "Motion", "O2 Reminder", "PR Reminder"}, 4},
    1,
    2,
    3,
    TimeThenDate,
    "--"};
const CsvDialect kDesktopApp{
    {{"Time", "SpO2(%)", "Pulse Rate(bpm)", "Motion", "SpO2 Reminder", "PR Reminder"}, 6},
    1,
    2,
    3,
    TimeThenDate,
    ""};
const CsvDialect kFingertip{
    {{"Date", "Time", "SpO2(%)", "PR(bpm)"}, 4}, 2, 3, {}, FingertipTime, ""};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The number of columns the header line names, 0 when it is not the dialect's header.
std::size_t HeaderColumns(const CsvDialect& dialect, std::string_view line) {
  std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  const CsvHeader& header = dialect.header;
  std::size_t known = 0;
  while (known < header.columns.size() && !header.columns[known].empty()) ++known;
  if (fields.size() < header.required || fields.size() > known) return 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!SameText(fields[i], header.columns[i])) return 0;
  }
  return fields.size();
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A value: a whole number, or no reading (-1). Nullopt when the field is neither.
std::optional<int> ValueOf(std::string_view field, std::string_view noReading) {
  if (field.empty() || (!noReading.empty() && field == noReading)) return -1;
  constexpr std::size_t kMaxDigits = 6;
  if (field.size() > kMaxDigits) return std::nullopt;
  int value = 0;
  for (const char c : field) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One data row, or what is wrong with it.
std::variant<TimedReading, std::string> ReadRow(const CsvDialect& dialect, std::size_t columns,
                                                const TextLine& line) {
  const std::vector<std::string_view> fields = SplitFields(line.text);
  if (fields.size() < columns) {
    return std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
           " where the header has " + std::to_string(columns);
  }
  const auto time = dialect.time(fields);
  if (!time) return Quoted(fields[0]) + " is not a date and time this file's program writes";
  const auto spo2 = ValueOf(fields[dialect.spo2Column], dialect.noReading);
  if (!spo2) return Quoted(fields[dialect.spo2Column]) + " is not an SpO2 value";
  const auto pulse = ValueOf(fields[dialect.pulseColumn], dialect.noReading);
  if (!pulse) return Quoted(fields[dialect.pulseColumn]) + " is not a pulse rate";
  // Motion is a side channel: a level that cannot be read is no level, not a faulty row.
  std::optional<int> motion;
  if (dialect.motionColumn) motion = ValueOf(fields[*dialect.motionColumn], dialect.noReading);
  return TimedReading{*time, *spo2, *pulse, line.number, motion.value_or(-1)};
}

bool IsDialect(const CsvDialect& dialect, std::span<const std::uint8_t> bytes) {
  return HeaderColumns(dialect, FirstLine(bytes)) != 0;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

ReadOutcome ReadDialect(const CsvDialect& dialect, std::span<const std::uint8_t> bytes) {
  const std::vector<TextLine> lines = SplitLines(bytes);
  const std::size_t columns = lines.empty() ? 0 : HeaderColumns(dialect, lines.front().text);
  if (columns == 0) return ReadFault{1, "the header is not the one this reader knows"};
  std::vector<TimedReading> readings;
  readings.reserve(lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (IsBlank(lines[i].text)) continue;
    auto row = ReadRow(dialect, columns, lines[i]);
    if (auto* reading = std::get_if<TimedReading>(&row)) {
      readings.push_back(*reading);
    } else if (lines[i].ended) {  // an unended last line was cut short: it is left out
      return ReadFault{lines[i].number, std::get<std::string>(row)};
    }
  }
  return NightFromReadings(std::move(readings), 0);
}

}  // namespace

bool IsPhoneAppCsv(std::span<const std::uint8_t> bytes) {
  return IsDialect(kPhoneApp, bytes);
}

ReadOutcome ReadPhoneAppCsv(std::span<const std::uint8_t> bytes) {
  return ReadDialect(kPhoneApp, bytes);
}

bool IsDesktopAppCsv(std::span<const std::uint8_t> bytes) {
  return IsDialect(kDesktopApp, bytes);
}

ReadOutcome ReadDesktopAppCsv(std::span<const std::uint8_t> bytes) {
  return ReadDialect(kDesktopApp, bytes);
}

bool IsFingertipCsv(std::span<const std::uint8_t> bytes) {
  return IsDialect(kFingertip, bytes);
}

ReadOutcome ReadFingertipCsv(std::span<const std::uint8_t> bytes) {
  return ReadDialect(kFingertip, bytes);
}

}  // namespace nivarel
