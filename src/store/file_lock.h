#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "store/file_io.h"

namespace nivarel {

// An advisory lock (flock) on a lock file, held while the object lives. Programs that change
// one file take turns through the lock file beside it; the lock file itself stays, since
// removing it would let two programs lock two different files of one name.
class FileLock {
 public:
  // Waits up to `patience` for the lock; nullopt when the lock file cannot be opened or
  // created, or another holder keeps it longer. A link planted at the lock file's name is not
  // followed.
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockFile,
                                         std::chrono::milliseconds patience);

 private:
  explicit FileLock(ScopedFd fd) : fd_(std::move(fd)) {}

  ScopedFd fd_;  // the lock goes with the descriptor's close
};

// The lock file that guards `file`: its name with ".lock" added, in its folder.
std::filesystem::path LockFileFor(const std::filesystem::path& file);

}  // namespace nivarel
