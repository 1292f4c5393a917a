#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nivarel {

// Owns an open file descriptor and closes it when it goes.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd();
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Writes a temporary file in the target's folder and renames it over the target, so a failed
// write never destroys the file that was there. False when anything failed.
bool WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text);

// The part of the file name after its last dot, letter case kept; empty when there is no dot.
std::string FileExtension(const std::filesystem::path& path);

// The folder of the running program file.
std::filesystem::path ProgramFolder();

}  // namespace nivarel
