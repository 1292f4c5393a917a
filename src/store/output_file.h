#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nivarel {

// A file written in place of a target: the bytes go through a buffer into a temporary file in
// the target's folder, which replaces the target only when Commit succeeds. A file that is not
// committed is removed, so a failed write never destroys what was there, and one left behind by
// a write that was cut off is removed by a later write into the same folder once it is an hour
// old and no writer holds it. A target that is a symbolic link stands for the file at the end of
// its link chain: that file is replaced, in its own folder, and the links stay; in a sticky folder
// everyone may write (/tmp), only links of the user's own or of the folder's owner are followed.
class OutputFile {
 public:
  // nullopt when the temporary file cannot be created (folder missing or not writable), the
  // target exists and may not be written, or its links loop or may not be followed.
  static std::optional<OutputFile> Create(const std::filesystem::path& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  // The temporary file, for writers that open the file by name themselves.
  const std::filesystem::path& temporaryPath() const { return temp_; }

  // False once any write has failed; later writes are ignored then.
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);

  // Bytes written so far through Write.
  std::uint64_t Position() const { return position_; }

  // Overwrites bytes already written (a header patched at the end).
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // Flushes, syncs and renames over the target. False when anything failed along the way.
  bool Commit();

 private:
  OutputFile(int fd, std::filesystem::path target, std::filesystem::path temp);
  bool Flush();

  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace nivarel
