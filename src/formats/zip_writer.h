#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/output_file.h"

namespace nivarel {

// A zip archive written entry by entry into an OutputFile, each entry deflated as it comes, so that
// an entry of any size passes through a small buffer. Every byte goes through the file's checked
// writes: a write that fails makes the file fail, and Finish and the file's Commit then say why.
// Central directory without Zip64 records: entries and archive stay under 4 GiB. Entries carry no
// time stamp of their own (1980-01-01), as the archive is a document.
class ZipWriter {
 public:
  explicit ZipWriter(OutputFile& file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry; the one before it must have been ended.
  void BeginEntry(std::string_view name);
  void Append(std::string_view bytes);
  void EndEntry();
  // An entry with the whole of its content at once.
  void AddEntry(std::string_view name, std::string_view content);

  // Writes the central directory. The first failure along the way, if any: the file's, or the
  // archive's own (no memory for packing, an archive past 4 GiB).
  WriteResult Finish();

 private:
  struct Entry {
    std::string name;
    std::uint64_t headerOffset = 0;
    std::uint32_t crc = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
  };

  void Deflate(std::string_view bytes, int flush);
  void Fail(int errorNumber);

  OutputFile& file_;
  std::vector<Entry> entries_;
  struct Stream;
  std::unique_ptr<Stream> stream_;  // the deflate state, reused for each entry
  bool inEntry_ = false;
  int error_ = 0;
};

}  // namespace nivarel
