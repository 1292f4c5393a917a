#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "store/write_result.h"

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
  // A file that failed at once when the temporary file cannot be created (folder missing or not
  // writable), the target exists and may not be written, or its links loop or may not be
  // followed; its writes are then ignored and Commit reports why.
  static OutputFile Create(const std::filesystem::path& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  // False once anything has failed; later writes are ignored then.
  bool ok() const { return errorNumber_ == 0; }
  // How the file stands: the first failure, if any.
  WriteResult result() const;

  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);

  // Bytes written so far through Write.
  std::uint64_t Position() const { return position_; }

  // Overwrites bytes already written (a header patched at the end).
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // Flushes, syncs and renames over the target; the first failure along the way, if any.
  WriteResult Commit();

 private:
  OutputFile(int fd, int errorNumber, std::filesystem::path target, std::filesystem::path temp);
  bool Flush();
  bool Fail(int errorNumber);

  int fd_ = -1;
  int errorNumber_ = 0;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
};

}  // namespace nivarel
