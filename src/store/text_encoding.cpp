/*
 * Decodes UTF-8 one code point at a time and builds every other function here on that decoder:
 * checking text, turning stored 8-bit text into UTF-8 and converting UTF-8 to UTF-16.
 * NextCodePoint is the one well-formedness check that IsUtf8, TextAsUtf8 and Utf8ToUtf16 share,
 * while Utf8Prefix looks only at continuation bits.
 */
#include "store/text_encoding.h"

#include <cstdint>
#include <optional>

namespace nivarel {
namespace {

// Decodes one code point at `pos` and advances it; nullopt when the bytes are not UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  // The caller must keep pos below text.size(); both loops here test that before each call.
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // pos + 1 + extra is one past the sequence's last byte, so a sequence cut off by the end of the
  // text fails here instead of reading past it.
  if (pos + 1 + extra > text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<std::uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by extra: E0 80 80 decodes to 0, which is below 0x800, so this overlong three-byte
  // form is refused.
  const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  // pos moves only on success, so after a failure each caller decides how far to skip.
  pos += 1 + extra;
  return value;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!NextCodePoint(text, pos)) return false;
  }
  return true;
}

std::string TextAsUtf8(std::string_view held) {
  if (IsUtf8(held)) return std::string(held);
  std::string utf8;
  for (const char c : held) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // A Latin-1 byte is its own code point, and 0x80 to 0xFF take two UTF-8 bytes: 0xE9 becomes
      // C3 A9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  std::size_t end = maxBytes;
  // Continuation bytes (10xxxxxx) belong to the character that starts before them.
  while (end > 0 && (static_cast<std::uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string units;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto point = NextCodePoint(utf8, pos);
    if (!point) {
      // Each byte that fails to decode becomes one U+FFFD and is skipped alone, so the loop always
      // advances.
      units += u'\uFFFD';
      ++pos;
      continue;
    }
    if (*point < 0x10000) {
      units += static_cast<char16_t>(*point);
    } else {
      // A surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D from its high ten bits
      // and 0xDE00 from its low ten.
      units += static_cast<char16_t>(0xD800 + ((*point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((*point - 0x10000) & 0x3FF));
    }
  }
  return units;
}

}  // namespace nivarel
