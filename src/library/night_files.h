#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nivarel {

// A file or folder that gave no night, and why.
struct UnreadableFile {
  std::filesystem::path path;
  std::string reason;
};

struct RecordingFiles {
  std::vector<std::filesystem::path> files;  // sorted by path, each once
  std::vector<UnreadableFile> unreadable;    // arguments that are missing, folders not walked
};

// The recordings named by `paths`: a file as it is named, a folder walked through all its
// subfolders for the files whose names match a readable format's pattern (letter case aside).
// Sorted, so the same files come in the same order whatever the order of the arguments.
RecordingFiles FindRecordingFiles(std::span<const std::filesystem::path> paths);

// Shard K of N: the files at positions K-1, K-1+N, K-1+2N, … of the sorted list, so N jobs that
// each take one shard read every file exactly once without knowing of each other.
struct Shard {
  int index = 1;  // K, from 1
  int count = 1;  // N
};

// "K/N" with 1 <= K <= N; nullopt for anything else.
std::optional<Shard> ParseShard(std::string_view text);

std::vector<std::filesystem::path> TakeShard(std::vector<std::filesystem::path> files,
                                             const Shard& shard);

}  // namespace nivarel
