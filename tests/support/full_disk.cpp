#include "support/full_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nivarel::testing {
namespace {

constexpr const char* kFillerName = ".filler";

// Writes zeros to `fd` until the file system refuses a block.
bool WriteUntilFull(int fd) {
  const std::vector<char> block(1 << 16);
  std::size_t size = block.size();
  for (;;) {
    const ssize_t written = ::write(fd, block.data(), size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno == ENOSPC;
    if (static_cast<std::size_t>(written) < size) size = 1;  // the last few bytes one by one
  }
}

}  // namespace

FullDisk::FullDisk(std::size_t bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nivarel-full-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    whyNotMounted_ = std::string("no folder: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) whyNotMounted_ = std::string("can't mount a tmpfs: ") + std::strerror(errno);
}

FullDisk::~FullDisk() {
  Free();
  if (path_.empty()) return;
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> FullDisk::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    if (entry.path().filename() != kFillerName) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool FullDisk::Fill() {
  if (!mounted_) {
    // Writes past the limit fail with EFBIG once the signal that would end the process is
    // ignored; programs started from here inherit both.
    if (!limited_ && ::getrlimit(RLIMIT_FSIZE, &savedLimit_) != 0) return false;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = savedLimit_;
    none.rlim_cur = 0;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    return limited_;
  }
  const int fd =
      ::open((path_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool full = WriteUntilFull(fd);
  ::close(fd);
  return full;
}

void FullDisk::Free() {
  if (limited_) {
    ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
    ::signal(SIGXFSZ, SIG_DFL);
    limited_ = false;
  }
  if (mounted_) ::unlink((path_ / kFillerName).c_str());
}

}  // namespace nivarel::testing
