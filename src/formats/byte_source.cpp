#include "formats/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace nivarel {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

void PutUtf8(std::vector<std::uint8_t>& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<std::uint8_t>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (code >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::size_t MemorySource::Read(std::span<std::uint8_t> out) {
  const std::size_t count = std::min(out.size(), bytes_.size());
  std::copy_n(bytes_.begin(), count, out.begin());
  bytes_ = bytes_.subspan(count);
  return count;
}

std::size_t FileSource::Read(std::span<std::uint8_t> out) {
  if (stop_ && stop_->load()) failed_ = true;
  std::size_t filled = 0;
  while (filled < out.size() && !failed_) {
    const ssize_t got = ::read(fd_, out.data() + filled, out.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed_ = got < 0;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::size_t PrefixedSource::Read(std::span<std::uint8_t> out) {
  const std::size_t first = prefix_.Read(out);
  return first + (first < out.size() ? rest_.Read(out.subspan(first)) : 0);
}

bool Utf16Source::Refill() {
  std::array<std::uint8_t, kChunkSize> units{};
  const std::size_t got = source_.Read(units);
  pending_.clear();
  handed_ = 0;
  // Characters outside the basic plane (surrogate pairs) never belong to a recording's text: one
  // '?' stands for each half.
  for (std::size_t i = 0; i + 1 < got; i += 2) {
    const auto code = static_cast<std::uint32_t>(bigEndian_ ? units[i] << 8 | units[i + 1]
                                                            : units[i + 1] << 8 | units[i]);
    PutUtf8(pending_, code >= 0xD800 && code <= 0xDFFF ? '?' : code);
  }
  return !pending_.empty();
}

std::size_t Utf16Source::Read(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    if (handed_ == pending_.size() && !Refill()) break;
    const std::size_t count = std::min(out.size() - filled, pending_.size() - handed_);
    std::memcpy(out.data() + filled, pending_.data() + handed_, count);
    handed_ += count;
    filled += count;
  }
  return filled;
}

bool StartsAsUtf16(std::span<const std::uint8_t> bytes, bool& bigEndian) {
  if (bytes.size() < 2) return false;
  bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
  return bigEndian || (bytes[0] == 0xFF && bytes[1] == 0xFE);
}

std::vector<std::uint8_t> ReadBytes(ByteSource& source, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(source.Read(bytes));
  return bytes;
}

bool SkipBytes(ByteSource& source, std::uint64_t count) {
  std::array<std::uint8_t, kChunkSize> scratch{};
  while (count > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
    const std::size_t got = source.Read(std::span(scratch).first(want));
    count -= got;
    if (got < want) return false;
  }
  return true;
}

}  // namespace nivarel
