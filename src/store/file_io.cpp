/*
 * Opens, reads and replaces files for the store. OpenRegularFile opens without blocking and keeps
 * only regular files. ReadRegularFile builds on it to read a whole file under a byte cap, and
 * WriteFileReplacing hands the bytes to OutputFile and returns the result of its Commit.
 */
#include "store/file_io.h"

#include "store/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace nivarel {
ScopedFd::~ScopedFd() {
  if (fd_ >= 0) ::close(fd_);
}

ScopedFd OpenRegularFile(const std::filesystem::path& path, int flags) {
  // O_NONBLOCK keeps open() on a FIFO from waiting for a writer. It is cleared below once the file
  // is known to be regular.
  ScopedFd file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644));
  struct stat info {};
  if (!file.ok() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    // On any failure, `file` closes the descriptor when it goes out of scope.
    return ScopedFd(-1);
  }
  return file;
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                         std::size_t maxBytes) {
  const ScopedFd file = OpenRegularFile(path);
  struct stat info {};
  if (!file.ok() || ::fstat(file.get(), &info) != 0 ||
      static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    // One byte more than allowed is asked for, so that a file grown since fstat is caught.
    const std::size_t want = std::min(sizeof chunk, maxBytes - bytes.size() + 1);
    const ssize_t got = ::read(file.get(), chunk, want);
    // An interrupted read is simply retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (static_cast<std::size_t>(got) > maxBytes - bytes.size()) return std::nullopt;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

WriteResult WriteFileReplacing(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
  auto file = OutputFile::Create(path);
  file.Write(bytes);
  return file.Commit();
}

WriteResult WriteFileReplacing(const std::filesystem::path& path, std::string_view text) {
  return WriteFileReplacing(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string FileExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // "a.tar.GZ" gives GZ, ".profile" gives profile, and "name." gives an empty string.
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Reads /proc/self/exe and falls back to the current folder when that link cannot be read.
  return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace nivarel
