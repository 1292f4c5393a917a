#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace nivarel {

// Byte order of the fixed binary layouts of our files: little-endian, written and read field by
// field. The device's frames carry their own order and do not use these.

// A 16-bit value as its low byte, then its high byte.
inline void StoreU16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint16_t LoadU16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a little-endian layout from a byte span; every read is checked against what remains,
// and a failed read leaves the reader in a failed state.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  std::size_t position() const { return pos_; }

  std::uint8_t U8() {
    std::uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  std::uint16_t U16() {
    std::uint8_t b[2] = {};
    Take(b, 2);
    return LoadU16(b);
  }
  std::uint32_t U32() {
    std::uint32_t lo = U16();
    std::uint32_t hi = U16();
    return lo | (hi << 16);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  bool Bytes(void* out, std::size_t size) { return Take(out, size); }
  bool Skip(std::size_t size) {
    if (!ok_ || size > data_.size() - pos_) return ok_ = false;
    pos_ += size;
    return true;
  }

 private:
  bool Take(void* out, std::size_t size) {
    if (!ok_ || size > data_.size() - pos_) return ok_ = false;
    std::memcpy(out, data_.data() + pos_, size);
    pos_ += size;
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace nivarel
