#include "page_path.h"

#include <algorithm>

#include "text_rules.h"

namespace launcher {

namespace {

std::optional<size_t> lastSeparator(std::string_view text) {
  auto found = std::find_if(text.rbegin(), text.rend(), isPathSeparator);
  if (found == text.rend()) return std::nullopt;
  return static_cast<size_t>(text.rend() - found - 1);
}

}  // namespace

std::optional<std::string> resolvePagePath(std::string_view configured,
                                           std::string_view launcherFolder) {
  std::optional<size_t> nameStart = lastSeparator(configured);
  if (!nameStart) return std::nullopt;
  std::string_view name = configured.substr(*nameStart + 1);
  std::string_view folder = configured.substr(0, *nameStart);
  if (!folder.empty() && isPathSeparator(folder.back())) folder.remove_suffix(1);
  std::optional<size_t> folderNameStart = lastSeparator(folder);
  if (!folderNameStart) return std::nullopt;
  std::string_view folderName = folder.substr(*folderNameStart + 1);
  return std::string(launcherFolder) + "/" + std::string(folderName) + "/" + std::string(name);
}

}  // namespace launcher
