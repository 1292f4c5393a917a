#pragma once

#include <string>
#include <string_view>

namespace nivarel {

// Text fields hold 8-bit text: UTF-8 when typed on this system, Latin-1 when they came from
// elsewhere. Valid UTF-8 is kept; anything else is read as Latin-1.
std::string TextAsUtf8(std::string_view held);

bool IsUtf8(std::string_view text);

// The longest start of UTF-8 text that fits `maxBytes` without cutting a character in half.
std::string_view Utf8Prefix(std::string_view utf8, std::size_t maxBytes);

// UTF-16 code units of valid UTF-8 text.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace nivarel
