#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace nivarel {

// Sixteen flags of 0 or 1, as a loop of fixed length over sixteen seconds leaves them.
using SixteenFlags = std::array<std::uint8_t, 16>;

// The flags as the bits of a mask (flag i in bit i), eight at a time by one multiplication: with
// flag i in byte i of a word, the product gathers it into bit i of its top byte, and no other sum
// reaches that byte.
inline std::uint32_t FlagBits(const SixteenFlags& flags) {
  std::uint32_t bits = 0;
  for (std::size_t eight = 0; eight < flags.size(); eight += 8) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, flags.data() + eight, 8);
    } else {
      for (std::size_t i = 0; i < 8; ++i) word |= std::uint64_t{flags[eight + i]} << (8 * i);
    }
    bits |= static_cast<std::uint32_t>((word * 0x0102040810204080u) >> 56) << eight;
  }
  return bits;
}

}  // namespace nivarel
