#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/write_result.h"

namespace nivarel {

// Owns an open file descriptor and closes it when it goes.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ScopedFd& operator=(ScopedFd&&) = delete;
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd();
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Every file that comes from outside the program (a recording, the settings, the patient file,
// the strings file) is opened through these two, so that a FIFO, a device or a link to one can
// neither hang the program nor feed it without end.

// Opens `path` with `flags` (O_RDONLY, O_RDWR, O_CREAT ... ; new files get mode 0644) without
// waiting: the open itself never blocks, and the descriptor is kept only when it is a regular
// file, then switched back to blocking reads and writes. Not ok() when the path is missing, is
// not a regular file or cannot be opened.
ScopedFd OpenRegularFile(const std::filesystem::path& path, int flags = O_RDONLY);

// The whole content of the regular file at `path`; nullopt when it cannot be opened as above,
// holds more than `maxBytes` (never more than maxBytes + 1 bytes are read) or a read fails.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                         std::size_t maxBytes);

// Writes a temporary file in the target's folder and renames it over the target, so a failed
// write never destroys the file that was there. The first failure, if any.
WriteResult WriteFileReplacing(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);
WriteResult WriteFileReplacing(const std::filesystem::path& path, std::string_view text);

// The part of the file name after its last dot, letter case kept; empty when there is no dot.
std::string FileExtension(const std::filesystem::path& path);

// The folder of the running program file.
std::filesystem::path ProgramFolder();

}  // namespace nivarel
