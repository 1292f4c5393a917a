#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nivarel {

// Bytes in order, from a file or from memory. The readers of other programs' nights take their
// file this way and keep only what they need of it, so a file of any size costs bounded memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `out` from where the last read ended; fewer bytes only at the end or after a failure.
  virtual std::size_t Read(std::span<std::uint8_t> out) = 0;
  // Whether a read failed before the end: the bytes read are then not the whole file.
  virtual bool Failed() const { return false; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// An open file, read from its current position; the descriptor stays the caller's. Once `stop`
// (when given) is set, the file reads as failed at the next read, so a reader stopped from
// another thread ends soon, with a fault.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd, const std::atomic<bool>* stop = nullptr) : fd_(fd), stop_(stop) {}
  std::size_t Read(std::span<std::uint8_t> out) override;
  bool Failed() const override { return failed_; }

 private:
  int fd_;
  const std::atomic<bool>* stop_;
  bool failed_ = false;
};

// UTF-16 text (little- or big-endian, after its byte-order mark) as UTF-8: files a spreadsheet
// program saved as "Unicode text" read as the UTF-8 files they were.
class Utf16Source final : public ByteSource {
 public:
  Utf16Source(ByteSource& source, bool bigEndian) : source_(source), bigEndian_(bigEndian) {}
  std::size_t Read(std::span<std::uint8_t> out) override;
  bool Failed() const override { return source_.Failed(); }

 private:
  bool Refill();

  ByteSource& source_;
  bool bigEndian_;
  std::vector<std::uint8_t> pending_;  // UTF-8 bytes not handed out yet
  std::size_t handed_ = 0;
};

// Bytes read ahead (to know a file's format by its start), then the rest of the source: the
// file from its first byte again without reading it twice.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::span<const std::uint8_t> prefix, ByteSource& rest)
      : prefix_(prefix), rest_(rest) {}
  std::size_t Read(std::span<std::uint8_t> out) override;
  bool Failed() const override { return rest_.Failed(); }

 private:
  MemorySource prefix_;
  ByteSource& rest_;
};

// The byte-order marks of UTF-16 text.
bool StartsAsUtf16(std::span<const std::uint8_t> bytes, bool& bigEndian);

// Up to `count` bytes; fewer only at the end.
std::vector<std::uint8_t> ReadBytes(ByteSource& source, std::size_t count);

// Reads and drops `count` bytes; false when the end came first.
bool SkipBytes(ByteSource& source, std::uint64_t count);

}  // namespace nivarel
