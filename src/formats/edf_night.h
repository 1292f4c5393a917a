#pragma once

#include <cstdint>
#include <span>

#include "formats/byte_source.h"
#include "formats/night_samples.h"

namespace nivarel {

// EDF and EDF+ (continuous and discontinuous) files from sleep labs and from our own export.
// The SpO2 and pulse-rate signals are found by their labels; each second gets the median of its
// samples in physical units, rounded; a signal slower than one sample a second repeats its
// samples. A motion signal, when there is one, gives each second the highest level of its
// samples on the ring file's 0-255 scale. The start comes from the header, the patient's name from
// an EDF+ patient field, and the seconds at and after an EDF+ "Recording ends" annotation are left
// out. Data records are read one at a time.
bool IsEdf(std::span<const std::uint8_t> head);
ReadOutcome ReadEdf(ByteSource& source);
ReadOutcome ReadEdf(std::span<const std::uint8_t> bytes);

}  // namespace nivarel
