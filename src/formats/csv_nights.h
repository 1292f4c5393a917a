#pragma once

#include <cstdint>
#include <span>

#include "formats/night_samples.h"

namespace nivarel {

// The comma-separated files other oximeters' programs write, each known by its header line.
//
// Ring/wrist oximeter phone app: "Time,Oxygen Level,Pulse Rate,Motion" (optionally
// ",O2 Reminder,PR Reminder"), a row every 2 or 4 seconds, times "22:48:36 26/10/2023" (day
// first) or "10:00:45 PM Oct 25 2023", "--" for no reading.
bool IsPhoneAppCsv(std::span<const std::uint8_t> bytes);
ReadOutcome ReadPhoneAppCsv(std::span<const std::uint8_t> bytes);

// Ring/wrist oximeter desktop app: "Time,SpO2(%),Pulse Rate(bpm),Motion,SpO2 Reminder,PR
// Reminder," with times "08:48:26PM Nov 27, 2025" in quotes; SpO2 255 and pulse 65535 for no
// reading.
bool IsDesktopAppCsv(std::span<const std::uint8_t> bytes);
ReadOutcome ReadDesktopAppCsv(std::span<const std::uint8_t> bytes);

// Fingertip logger: "Date,Time,SpO2(%),PR(bpm)", dates "2024-03-14" or "03/14/2024" (month
// first), times "23:30:00", a row a second, empty fields for no reading.
bool IsFingertipCsv(std::span<const std::uint8_t> bytes);
ReadOutcome ReadFingertipCsv(std::span<const std::uint8_t> bytes);

}  // namespace nivarel
