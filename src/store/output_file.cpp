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
#include <variant>

namespace nivarel {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// A short fixed name, so a target name near the length limit still gets its temporary file.
constexpr std::string_view kTemporaryPrefix = ".nivarel-";
constexpr std::string_view kTemporaryPattern = "XXXXXX";
// A temporary file this old whose writer holds no lock on it is left over from a write that was
// cut off (a crash, a power cut, kill -9).
constexpr std::time_t kStaleSeconds = 60 * 60;

// 0 when every byte is written, else the error number of the write that failed.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing without an error has met the end of the disk.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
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
// link stays a link. A relative link points from its own folder. The error number instead for a
// chain that loops (ELOOP) or a link that may not be followed (EACCES, as the kernel says).
std::variant<std::filesystem::path, int> LinkTarget(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // as many links as the kernel follows in one path
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    if (!MayFollow(path)) return EACCES;
    const std::filesystem::path to = std::filesystem::read_symlink(path, error);
    if (error) return error.value();
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return ELOOP;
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

OutputFile OutputFile::Create(const std::filesystem::path& path) {
  const auto followed = LinkTarget(path);
  if (const int* refused = std::get_if<int>(&followed)) return OutputFile(-1, *refused, path, {});
  const auto& target = std::get<std::filesystem::path>(followed);
  // Replacing needs only the folder's permission; a file the user may not write stays as it is.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return OutputFile(-1, errno, target, {});
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  RemoveStaleTemporaryFiles(folder);
  std::string temp = (folder / kTemporaryPrefix).string() + std::string(kTemporaryPattern);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return OutputFile(-1, errno, target, {});
  // Held until the file is committed or removed: it tells other writers the file is in use.
  ::flock(fd, LOCK_EX | LOCK_NB);
  return OutputFile(fd, 0, target, temp);
}

OutputFile::OutputFile(int fd, int errorNumber, std::filesystem::path target,
                       std::filesystem::path temp)
    : fd_(fd),
      errorNumber_(fd < 0 && errorNumber == 0 ? EIO : errorNumber),
      target_(std::move(target)),
      temp_(std::move(temp)) {
  if (fd_ >= 0) buffer_.reserve(kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_),
      errorNumber_(other.errorNumber_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_) {
  other.fd_ = -1;
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
}

WriteResult OutputFile::result() const {
  return ok() ? WriteResult::Success() : WriteResult::Failure(errorNumber_);
}

bool OutputFile::Fail(int errorNumber) {
  if (errorNumber != 0 && ok()) errorNumber_ = errorNumber;
  return ok();
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (!ok()) return false;
  position_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  if (bytes.size() >= kBufferSize) return Fail(WriteAll(fd_, bytes.data(), bytes.size()));
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool OutputFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!Flush()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::Flush() {
  if (ok() && !buffer_.empty()) Fail(WriteAll(fd_, buffer_.data(), buffer_.size()));
  buffer_.clear();
  return ok();
}

WriteResult OutputFile::Commit() {
  if (fd_ < 0 || !Flush()) return result();
  if (::fchmod(fd_, ModeFor(target_)) != 0 || ::fsync(fd_) != 0) Fail(errno);
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  if (!ok()) ::unlink(temp_.c_str());
  return result();
}

}  // namespace nivarel
