/*
 * Small text helpers shared by the readers of CD files: trimming, strict whole-number parsing and
 * path-separator handling.
 */
#include "text_rules.h"

#include <charconv>

namespace launcher {

namespace {
bool isBlank(char c) {
  // The unsigned compare makes space and every control byte blank, while bytes of 128 and above,
  // such as UTF-8 parts, are kept.
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::optional<int> parseWholeNumber(std::string_view text) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Refuses "+-5", which from_chars would otherwise read as -5.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Overflow, trailing text and empty text all give no number; e.g. "12px" fails.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool isPathSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string toLocalSeparators(std::string_view path) {
  std::string local(path);
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  return local;
}

}  // namespace launcher
