#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The lines of autorun.inf. Sections are ignored: a key is looked up over all lines.
class LauncherConfig {
 public:
  // Lines end at CR, LF or CR LF.
  static LauncherConfig fromText(std::string_view text);

  // The rest of the first line whose text before its first "=" equals the key (letter case
  // ignored, nothing trimmed), exactly as written; empty when no line matches.
  std::string value(std::string_view key) const;
  std::string trimmedValue(std::string_view key) const;
  std::optional<int> number(std::string_view key) const;
  // Exact and case-sensitive on the untrimmed value.
  bool isTrue(std::string_view key) const;

 private:
  std::string text_;
};

}  // namespace launcher
