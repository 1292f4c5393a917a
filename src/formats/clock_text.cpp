/*
 * Parses the date and time texts of exported readings into seconds. A TextScanner walks the text
 * once: TimeOfDay and Date each consume one part and leave the scanner just after it. The public
 * parsers chain these parts and then accept only spaces before the end. Every date goes through
 * Midnight to ToClockSeconds, and a time of day is added to that midnight as plain seconds.
 */
#include "formats/clock_text.h"

#include <array>
#include <cctype>

namespace nivarel {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// Reads a text from left to right; every step either consumes what it names or nothing.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }

  void SkipSpaces() {
    while (!AtEnd() && text_[at_] == ' ') ++at_;
  }

  bool Take(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A number of minDigits to maxDigits digits; -1 when there is none.
  int Number(std::size_t minDigits, std::size_t maxDigits) {
    // Digits past maxDigits are left for the next step, and with too few digits the position does
    // not move. Number(4, 4) on "20235" returns 2023 and leaves "5", which then fails the callers'
    // end check.
    std::size_t length = 0;
    int value = 0;
    while (at_ + length < text_.size() && length < maxDigits &&
           std::isdigit(static_cast<unsigned char>(text_[at_ + length]))) {
      value = value * 10 + (text_[at_ + length] - '0');
      ++length;
    }
    if (length < minDigits) return -1;
    at_ += length;
    return value;
  }

  std::size_t Mark() const { return at_; }
  void Reset(std::size_t mark) { at_ = mark; }

  // Returns an empty view and consumes nothing when the next character is not a letter;
  // MonthOfName of that view is 0.
  std::string_view Letters() {
    const std::size_t start = at_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool SameLetters(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != lower[i]) return false;
  }
  return true;
}

// "Oct" or "October", any letter case: 1 to 12, or 0.
int MonthOfName(std::string_view word) {
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    // Only the full name or its first three letters match, so "Sept" gives 0.
    if (SameLetters(word, kMonthNames[i]) || SameLetters(word, kMonthNames[i].substr(0, 3))) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

std::optional<int> TimeOfDay(TextScanner& scan) {
  const int hour = scan.Number(1, 2);
  if (hour < 0 || !scan.Take(':')) return std::nullopt;
  const int minute = scan.Number(2, 2);
  if (minute < 0 || !scan.Take(':')) return std::nullopt;
  const int second = scan.Number(2, 2);
  if (second < 0 || minute > 59 || second > 59) return std::nullopt;
  // The mark lets a word that is not AM or PM, such as a month name, go back to Date along with
  // the spaces before it.
  const std::size_t afterClock = scan.Mark();
  scan.SkipSpaces();
  const std::string_view half = scan.Letters();
  const bool pm = SameLetters(half, "pm");
  if (pm || SameLetters(half, "am")) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // Hour 12 wraps to 0 before PM adds 12: "12:30:00 AM" gives 1800, "12:30:00 PM" gives 45000
    // and "10:00:45 PM" gives 79245.
    return (hour % 12 + (pm ? 12 : 0)) * 3600 + minute * 60 + second;
  }
  scan.Reset(afterClock);
  if (hour > 23) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

std::optional<ClockSeconds> Midnight(int year, int month, int day) {
  // A part that Number could not read arrives here as -1, so a malformed date stops before
  // ToClockSeconds.
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  return ToClockSeconds(year, month, day, 0, 0, 0);
}

std::optional<ClockSeconds> Date(TextScanner& scan, SlashDate order) {
  if (const int month = MonthOfName(scan.Letters()); month != 0) {
    scan.SkipSpaces();
    const int day = scan.Number(1, 2);
    // The comma after the day is optional, so both "Nov 27, 2025" and "Nov 27 2025" read.
    scan.Take(',');
    scan.SkipSpaces();
    return Midnight(scan.Number(4, 4), month, day);
  }
  const int first = scan.Number(1, 4);
  // With no month name, the separator after the first number decides what it is: a year before
  // dashes, a day or a month before slashes.
  if (scan.Take('-')) {
    const int month = scan.Number(1, 2);
    if (!scan.Take('-')) return std::nullopt;
    return Midnight(first, month, scan.Number(1, 2));
  }
  if (!scan.Take('/')) return std::nullopt;
  const int second = scan.Number(1, 2);
  if (!scan.Take('/')) return std::nullopt;
  const int year = scan.Number(4, 4);
  return order == SlashDate::kDayFirst ? Midnight(year, second, first)
                                       : Midnight(year, first, second);
}

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view text) {
  TextScanner scan(text);
  const auto time = TimeOfDay(scan);
  scan.SkipSpaces();
  return scan.AtEnd() ? time : std::nullopt;
}

std::optional<ClockSeconds> ParseDate(std::string_view text, SlashDate order) {
  TextScanner scan(text);
  const auto date = Date(scan, order);
  scan.SkipSpaces();
  return scan.AtEnd() ? date : std::nullopt;
}

std::optional<ClockSeconds> ParseTimeThenDate(std::string_view text, SlashDate order) {
  TextScanner scan(text);
  const auto time = TimeOfDay(scan);
  scan.SkipSpaces();
  const auto date = time ? Date(scan, order) : std::nullopt;
  scan.SkipSpaces();
  if (!date || !scan.AtEnd()) return std::nullopt;
  // The date's midnight plus the time's seconds: "22:48:36 26/10/2023" is the midnight of 26
  // October plus 82116.
  return *date + *time;
}

std::optional<ClockSeconds> ParseDateTime(std::string_view text, SlashDate order) {
  // Time-first is tried first. In date-first text exactly one 'T' or space must follow the date,
  // and more spaces may come before the time.
  if (const auto timeFirst = ParseTimeThenDate(text, order)) return timeFirst;
  TextScanner scan(text);
  const auto date = Date(scan, order);
  if (!date || !(scan.Take('T') || scan.Take(' '))) return std::nullopt;
  scan.SkipSpaces();
  const auto time = TimeOfDay(scan);
  scan.SkipSpaces();
  if (!time || !scan.AtEnd()) return std::nullopt;
  return *date + *time;
}

}  // namespace nivarel
