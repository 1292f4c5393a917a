#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// Removes blanks and control characters from both ends, as the CD files expect.
std::string trimBlanks(std::string_view text);

// A whole decimal number with an optional sign and nothing else; anything else is no number.
std::optional<int> parseWholeNumber(std::string_view text);

// CD files write Windows paths; both separators are accepted and become "/".
std::string toLocalSeparators(std::string_view path);

bool isPathSeparator(char c);

}  // namespace launcher
