#include "store/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

namespace nivarel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// A short fixed name, so a target name near the length limit still gets its temporary file.
constexpr std::string_view kTemporaryPrefix = ".nivarel-";
constexpr std::string_view kTemporaryPattern = "XXXXXX";
// A temporary file this old whose writer holds no lock on it is left over from a write that was
// cut off (a crash, a power cut, kill -9).
constexpr std::time_t kStaleSeconds = 60 * 60;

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

// The kernel's rule for protected symbolic links: in a sticky folder that everyone may write
// (/tmp), a link is followed only when it belongs to the follower or to the folder's owner, so
// that another user's link planted there cannot turn our write onto a file of the planter's
// choosing.
bool MayFollow(const std::filesystem::path& link) {
  const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
  struct stat linkInfo {
  }, folderInfo{};
  if (::lstat(link.c_str(), &linkInfo) != 0 || ::stat(folder.c_str(), &folderInfo) != 0) {
    return false;
  }
  const bool shared = (folderInfo.st_mode & S_ISVTX) && (folderInfo.st_mode & S_IWOTH);
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}

// Where a write to `path` lands: the file at the end of its chain of symbolic links, so that a
// link stays a link. A relative link points from its own folder. nullopt for a chain that loops
// or a link that may not be followed.
std::optional<std::filesystem::path> LinkTarget(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one path
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    if (!MayFollow(path)) return std::nullopt;
    const std::filesystem::path to = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryPattern.size() ||
      !name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  const std::string_view suffix = name.substr(kTemporaryPrefix.size());
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files of our own that earlier writes into `folder` left behind: only
// regular files of this user, untouched for an hour, and not locked by a writer still at work.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code error;
  // Stepped with an error code: a folder that cannot be read is simply left alone.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code typeError;
    if (!IsTemporaryName(entry.path().filename().native()) ||
        entry.symlink_status(typeError).type() != std::filesystem::file_type::regular) {
      continue;
    }
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        std::time(nullptr) - held.st_mtime > kStaleSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(entry.path().c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlink(entry.path().c_str());
    }
    ::close(fd);
  }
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
  RemoveStaleTemporaryFiles(folder);
  std::string temp = (folder / kTemporaryPrefix).string() + std::string(kTemporaryPattern);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Held until the file is committed or removed: it tells other writers the file is in use.
  ::flock(fd, LOCK_EX | LOCK_NB);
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
