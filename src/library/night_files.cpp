/*
 * Gathers the recording files named by the given paths and splits them into shards.
 * FindRecordingFiles keeps named files as given and walks named folders for names matching
 * OpenPatterns. It records what it could not reach, then sorts and de-duplicates the list.
 * ParseShard and TakeShard then let N independent jobs each take every Nth file of that list.
 */
#include "library/night_files.h"

#include <fnmatch.h>

#include <algorithm>
#include <charconv>

#include "formats/file_formats.h"

namespace nivarel {
namespace {

bool HasRecordingName(const std::filesystem::path& path, const std::vector<std::string>& patterns) {
  const std::string name = path.filename().string();
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    // FNM_CASEFOLD makes matching ignore letter case, and only the file name is matched, not its
    // folders.
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  });
}

void WalkFolder(const std::filesystem::path& folder, const std::vector<std::string>& patterns,
                RecordingFiles& found) {
  std::error_code error;
  auto entry = std::filesystem::recursive_directory_iterator(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (; !error && entry != std::filesystem::recursive_directory_iterator();
       entry.increment(error)) {
    std::error_code ignored;
    // A failed type check counts as not a regular file; is_regular_file follows symbolic links, so
    // a link to a file counts.
    if (entry->is_regular_file(ignored) && HasRecordingName(entry->path(), patterns)) {
      found.files.push_back(entry->path());
    }
  }
  if (error) found.unreadable.push_back({folder, error.message()});
}

int ParsePositive(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Anything but a plain positive decimal gives 0, e.g. "+2" or "-1", and ParseShard refuses a 0.
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

}  // namespace

RecordingFiles FindRecordingFiles(std::span<const std::filesystem::path> paths) {
  const std::vector<std::string> patterns = OpenPatterns();
  RecordingFiles found;
  for (const std::filesystem::path& path : paths) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A path whose status cannot be read is neither a folder nor existing, so it is reported as
    // missing.
    if (std::filesystem::is_directory(status)) {
      WalkFolder(path, patterns, found);
    } else if (std::filesystem::exists(status)) {
      // An existing file named directly is kept without checking it against the patterns.
      found.files.push_back(path);
    } else {
      found.unreadable.push_back({path, "no such file or folder"});
    }
  }
  std::sort(found.files.begin(), found.files.end());
  // Removes the duplicates that overlapping arguments produce, such as a folder plus a file inside
  // it; paths compare by spelling, so only identical spellings merge.
  found.files.erase(std::unique(found.files.begin(), found.files.end()), found.files.end());
  return found;
}

std::optional<Shard> ParseShard(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // E.g. "2/3" gives index 2 and count 3, while "0/3", "4/3" and "2/" are refused.
  const Shard shard{ParsePositive(text.substr(0, slash)), ParsePositive(text.substr(slash + 1))};
  if (shard.index == 0 || shard.count == 0 || shard.index > shard.count) return std::nullopt;
  return shard;
}

std::vector<std::filesystem::path> TakeShard(std::vector<std::filesystem::path> files,
                                             const Shard& shard) {
  std::vector<std::filesystem::path> taken;
  // E.g. shard 2/3 over 7 files takes positions 1 and 4, then stops at 7.
  for (std::size_t i = static_cast<std::size_t>(shard.index - 1); i < files.size();
       i += static_cast<std::size_t>(shard.count)) {
    taken.push_back(std::move(files[i]));
  }
  return taken;
}

}  // namespace nivarel
