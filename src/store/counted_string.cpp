/*
 * Writes and reads length-prefixed strings. WriteCountedString picks the shortest prefix form that
 * fits the byte length. ReadCountedString gets the length from ReadLength, which also notices the
 * UTF-16 mark, and then either copies the bytes as they are or narrows each 16-bit unit to one
 * byte.
 */
#include "store/counted_string.h"

namespace nivarel {
namespace {

constexpr std::uint16_t kUnicodeMark = 0xFFFE;
constexpr std::uint16_t kLongLengthMark = 0xFFFF;
constexpr std::uint8_t kWideLengthMark = 0xFF;

// Reads a length prefix; `unicode` is set when the UTF-16 mark came first.
std::optional<std::uint32_t> ReadLength(ByteReader& reader, bool& unicode) {
  unicode = false;
  // Goes round at most twice: only the first 0xFFFE after 0xFF sets `unicode`, and a second one is
  // returned as a length.
  for (;;) {
    const std::uint8_t shortLength = reader.U8();
    if (!reader.ok()) return std::nullopt;
    if (shortLength != kWideLengthMark) return shortLength;
    const std::uint16_t length16 = reader.U16();
    if (!reader.ok()) return std::nullopt;
    if (length16 == kUnicodeMark && !unicode) {
      unicode = true;
      continue;
    }
    if (length16 != kLongLengthMark) return length16;
    const std::uint32_t length32 = reader.U32();
    if (!reader.ok()) return std::nullopt;
    return length32;
  }
}

}  // namespace

void WriteCountedString(ByteWriter& writer, std::string_view text) {
  const std::size_t length = text.size();
  if (length < kWideLengthMark) {
    writer.U8(static_cast<std::uint8_t>(length));
  } else if (length < kUnicodeMark) {
    writer.U8(kWideLengthMark);
    writer.U16(static_cast<std::uint16_t>(length));
  } else {
    writer.U8(kWideLengthMark);
    writer.U16(kLongLengthMark);
    writer.U32(static_cast<std::uint32_t>(length));
  }
  writer.Bytes(text.data(), length);
}

std::optional<std::string> ReadCountedString(ByteReader& reader) {
  bool unicode = false;
  const auto length = ReadLength(reader, unicode);
  if (!length) return std::nullopt;
  const std::size_t unitSize = unicode ? 2 : 1;
  // Dividing rather than multiplying cannot overflow: 9 bytes left hold at most 4 UTF-16 units, so
  // a length of 5 is refused. After this check the reads below cannot run out.
  if (*length > reader.remaining() / unitSize) return std::nullopt;
  if (!unicode) {
    std::string text(*length, '\0');
    reader.Bytes(text.data(), text.size());
    return text;
  }
  std::string text;
  text.reserve(*length);
  bool afterHighSurrogate = false;
  for (std::uint32_t i = 0; i < *length; ++i) {
    const std::uint16_t unit = reader.U16();
    // A surrogate pair is one character, so it becomes one '?'.
    const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    // Units up to 0xFF keep their Latin-1 byte. A low surrogate that comes straight after a high
    // one is skipped, because the high one has already given '?'.
    if (!(lowSurrogate && afterHighSurrogate))
      text.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
  }
  return text;
}

}  // namespace nivarel
