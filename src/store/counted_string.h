#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/byte_io.h"

namespace nivarel {

// The length-prefixed string of our data files: one byte below 255; 0xFF and a 16-bit length
// below 65534; 0xFF, 0xFFFF and a 32-bit length beyond. A prefix 0xFF 0xFFFE announces UTF-16
// text, counted in 16-bit units; such text is read into single-byte Latin-1 ('?' where a
// character has no single-byte form).
void WriteCountedString(ByteWriter& writer, std::string_view text);
std::optional<std::string> ReadCountedString(ByteReader& reader);

}  // namespace nivarel
