#pragma once

#include <cstdint>
#include <span>

#include "formats/byte_source.h"
#include "formats/night_samples.h"

namespace nivarel {

// The ring recorder's own file (named by its start time, "20231026224836"): a 40-byte
// little-endian header (u16 file version 3 or 5, u16 year, u8 month, day, hour, minute, second,
// and at offset 13 a u16 duration in seconds), then 5-byte records of SpO2, pulse rate, a flag,
// motion and vibration. A record stands for 4 seconds, or for 2 when the duration says the
// device wrote twice as many (it repeats each record then); SpO2 and pulse 0xFF is no reading.
// A record cut short at the end is left out.
bool IsRingFile(std::span<const std::uint8_t> head);
ReadOutcome ReadRingFile(ByteSource& source);
ReadOutcome ReadRingFile(std::span<const std::uint8_t> bytes);

}  // namespace nivarel
