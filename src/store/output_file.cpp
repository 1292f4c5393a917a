#include "store/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace nivarel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The process's file-creation mask, read without changing it (umask() itself would change it
// for a moment under other threads).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

// Where a write to `path` lands: the file at the end of its chain of symbolic links, so that a
// link stays a link. A relative link points from its own folder. nullopt for a chain that loops.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one path
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path to = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

// A replaced file keeps its permissions; a new one gets what a plain create would give it.
mode_t ModeFor(const std::filesystem::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  return 0666 & ~CurrentUmask();
}

}  // namespace

std::optional<OutputFile> OutputFile::Create(const std::filesystem::path& path) {
  const auto target = LinkTarget(path);
  if (!target) return std::nullopt;
  // Replacing needs only the folder's permission; a file the user may not write stays as it is.
  if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return std::nullopt;
  }
  const std::filesystem::path folder = target->has_parent_path() ? target->parent_path() : ".";
  // A short fixed name, so a target name near the length limit still gets its temporary file.
  std::string temp = (folder / ".nivarel-XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return OutputFile(fd, *target, temp);
}

OutputFile::OutputFile(int fd, std::filesystem::path target, std::filesystem::path temp)
    : fd_(fd), target_(std::move(target)), temp_(std::move(temp)) {
  buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      failed_(other.failed_) {
  other.fd_ = -1;
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (failed_) return false;
  position_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  if (bytes.size() >= kBufferSize) {
    failed_ = !WriteAll(fd_, bytes.data(), bytes.size());
    return !failed_;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool OutputFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (failed_ || !Flush()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return !(failed_ = true);
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::Flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return !failed_;
}

bool OutputFile::Commit() {
  if (fd_ < 0 || !Flush()) return false;
  const bool synced = ::fchmod(fd_, ModeFor(target_)) == 0 && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    return false;
  }
  return true;
}

}  // namespace nivarel
