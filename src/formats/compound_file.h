#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/output_file.h"

namespace nivarel {

// Writes a compound file (version 3, 512-byte sectors) holding one stream below the root, front
// to back: the stream's bytes go straight into consecutive sectors after the header sector, and
// the directory, allocation table and its extension sectors follow when the stream is finished,
// so memory does not grow with the stream.
class CompoundFileWriter {
 public:
  explicit CompoundFileWriter(OutputFile& file);

  void Append(std::span<const std::uint8_t> bytes);
  std::uint64_t StreamSize() const { return file_.Position() - kSectorSize; }

  // Closes the stream under `name` (ASCII) and writes the file's structures. False when a write
  // failed or the stream outgrew what a version 3 file can address.
  bool Finish(std::string_view name);

  static constexpr std::uint32_t kSectorSize = 512;

 private:
  OutputFile& file_;
};

}  // namespace nivarel
