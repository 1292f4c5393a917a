#include "store/visible_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace nivarel {
namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes of its UTF-8 form
};

// The well-formed UTF-8 sequence at the start of `text`: no overlong form, no surrogate,
// nothing past U+10FFFF.
std::optional<CodePoint> DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return CodePoint{value, length};
}

bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Characters that do not show as themselves: controls, and the marks that steer the direction
// of text or join and hide it.
bool IsHidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

std::string Escaped(const char* format, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string VisibleText(std::string_view text, LineBreaks lineBreaks) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto point = DecodeUtf8(text);
    if (!point) {
      shown += Escaped("\\x%02X", static_cast<std::uint8_t>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    if (IsLineBreak(point->value)) {
      // CR LF is one break.
      const bool crLf = text.substr(0, 2) == "\r\n";
      shown += lineBreaks == LineBreaks::kKept ? "\n" : "\u23CE";
      text.remove_prefix(crLf ? 2 : point->length);
      continue;
    }
    if (IsHidden(point->value)) {
      shown += Escaped("\\u%04X", static_cast<unsigned>(point->value));
    } else {
      shown += text.substr(0, point->length);
    }
    text.remove_prefix(point->length);
  }
  return shown;
}

}  // namespace nivarel
