/*
 * Maps Windows-style paths from autorun.inf onto the launcher folder. belowLauncherFolder
 * normalizes a relative path part by part. resolvePagePath keeps only the last folder name and the
 * file name of a configured page, then passes them to belowLauncherFolder.
 */
#include "page_path.h"

#include <algorithm>
#include <vector>

#include "text_rules.h"

namespace launcher {

namespace {

std::optional<size_t> lastSeparator(std::string_view text) {
  auto found = std::find_if(text.rbegin(), text.rend(), isPathSeparator);
  if (found == text.rend()) return std::nullopt;
  // Turns the reverse iterator into a forward index; e.g. for "a\b", found sits on index 1.
  return static_cast<size_t>(text.rend() - found - 1);
}

}  // namespace

std::string belowLauncherFolder(std::string_view launcherFolder, std::string_view relative) {
  std::vector<std::string_view> parts;
  const std::string local = toLocalSeparators(relative);
  std::string_view rest = local;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('/'), rest.size());
    const std::string_view part = rest.substr(0, end);
    // min keeps the step in range when no "/" remains and end equals the size.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (part == "..") {
      // A ".." at the top is dropped, so "../../x" gives <folder>/x.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string path(launcherFolder);
  for (std::string_view part : parts) (path += '/') += part;
  // E.g. "docs\" gives <folder>/docs/, and ".." gives <folder>/.
  if (parts.empty() || local.ends_with('/')) path += '/';
  return path;
}

std::optional<std::string> resolvePagePath(std::string_view configured,
                                           std::string_view launcherFolder) {
  std::optional<size_t> nameStart = lastSeparator(configured);
  if (!nameStart) return std::nullopt;
  std::string_view name = configured.substr(*nameStart + 1);
  std::string_view folder = configured.substr(0, *nameStart);
  // One doubled separator before the name is absorbed; e.g. "C:\cd\\index.htm" still yields the
  // folder name cd.
  if (!folder.empty() && isPathSeparator(folder.back())) folder.remove_suffix(1);
  std::optional<size_t> folderNameStart = lastSeparator(folder);
  if (!folderNameStart) return std::nullopt;
  std::string_view folderName = folder.substr(*folderNameStart + 1);
  // E.g. "C:\disc\html\start.htm" gives <launcherFolder>/html/start.htm.
  return belowLauncherFolder(launcherFolder, std::string(folderName) + "/" + std::string(name));
}

}  // namespace launcher
