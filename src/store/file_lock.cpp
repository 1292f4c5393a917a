#include "store/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace nivarel {
namespace {

// Short first pauses, since a holder keeps the lock for about a millisecond; longer ones after.
constexpr auto kFirstRetryPause = std::chrono::microseconds(100);
constexpr auto kLongestRetryPause = std::chrono::microseconds(10000);

// Read access is enough for flock; it lets a user take turns on a lock file another created.
ScopedFd OpenLockFile(const std::filesystem::path& lockFile) {
  ScopedFd file = OpenRegularFile(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (file.ok()) return file;
  return OpenRegularFile(lockFile, O_RDONLY | O_NOFOLLOW);
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockFile,
                                          std::chrono::milliseconds patience) {
  ScopedFd file = OpenLockFile(lockFile);
  if (!file.ok()) return std::nullopt;
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  auto pause = kFirstRetryPause;
  while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestRetryPause);
  }
  return FileLock(std::move(file));
}

std::filesystem::path LockFileFor(const std::filesystem::path& file) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  return lockFile;
}

}  // namespace nivarel
