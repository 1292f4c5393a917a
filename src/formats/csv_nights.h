#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/byte_source.h"
#include "formats/night_samples.h"

namespace nivarel {

// The comma-separated files other oximeters' programs write, each known by its header line. The
// columns are found by their names, in any order, with or without units ("SpO2", "SpO2(%)",
// "SpO2 (%)"), quoted or not, with or without a trailing comma; other columns are left alone.
// A time column ("Time", with the date in it, or beside a "Date" column), an SpO2 column, a
// pulse column and, when there is one, the motion column, named as MeaningOfName
// (formats/signal_names.h) knows them. An empty field, "--" or "- -" is no reading; so is any
// value outside the valid ranges (0, 255, 65535 ...).
//
// Ring/wrist oximeter phone app: "Time,Oxygen Level,Pulse Rate,Motion" (optionally
// ",O2 Reminder,PR Reminder"), a row every 2 or 4 seconds, times "22:48:36 26/10/2023" (day
// first) or "10:00:45 PM Oct 25 2023".
bool IsPhoneAppCsv(std::span<const std::uint8_t> head);
ReadOutcome ReadPhoneAppCsv(ByteSource& source);
ReadOutcome ReadPhoneAppCsv(std::span<const std::uint8_t> bytes);

// Ring/wrist oximeter desktop app: "Time,SpO2(%),Pulse Rate(bpm),Motion,SpO2 Reminder,PR
// Reminder," with times "08:48:26PM Nov 27, 2025" in quotes, or the older "Time,SpO2,Pulse
// Rate,Motion,SpO2 Reminder,PR Reminder" with unquoted 24-hour times; SpO2 255 and pulse 65535
// for no reading. Any other header with a time, an SpO2 and no date column is read as this.
bool IsDesktopAppCsv(std::span<const std::uint8_t> head);
ReadOutcome ReadDesktopAppCsv(ByteSource& source);
ReadOutcome ReadDesktopAppCsv(std::span<const std::uint8_t> bytes);

// Fingertip logger: "Date,Time,SpO2(%),PR(bpm)", dates "2024-03-14" or "03/14/2024" (month
// first), times "23:30:00", a row a second, empty fields for no reading.
bool IsFingertipCsv(std::span<const std::uint8_t> head);
ReadOutcome ReadFingertipCsv(ByteSource& source);
ReadOutcome ReadFingertipCsv(std::span<const std::uint8_t> bytes);

// What a comma-separated first line that no reader takes looks like, for the user: "a CSV file
// whose header has no SpO2 column; its columns are ..."; nullopt when the line has no commas.
std::optional<std::string> CsvHeaderRefusal(std::string_view firstLine);

}  // namespace nivarel
