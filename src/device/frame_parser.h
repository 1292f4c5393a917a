#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "device/frames.h"

namespace nivarel {

// Where the parser delivers what it takes apart.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // One 8-byte sample group. False abandons the rest of the frame's groups (the frame still
  // completes).
  virtual bool StoreGroup(std::span<const std::uint8_t, kGroupSize> group) = 0;
  virtual void FrameComplete() = 0;
};

// Takes data frames apart byte by byte: sync pair, type, status word, length, payload of sample
// groups, checksum byte (not examined). A frame longer than the assembly buffer is discarded and
// the parser waits for the next sync pair.
class FrameParser {
 public:
  explicit FrameParser(FrameSink& sink) : m_sink(sink) {}

  void ParseByte(std::uint8_t b);
  void Parse(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) ParseByte(b);
  }
  void Reset();
  // Forgets a half-assembled frame, so that the next byte starts a pair test again.
  void DropPartialFrame();

  // Status word of the frame being parsed; read by the requester while the receiver parses.
  std::uint32_t FrameStatus() const { return m_nFrameStatus.load(); }

 private:
  void DecodeGroups();

  FrameSink& m_sink;
  std::array<std::uint8_t, kAssemblyBufferSize> m_rxBuf{};
  std::int32_t m_nRxPos = 0;
  bool m_bRxSynced = false;
  std::uint16_t m_wRxLength = 0;
  std::atomic<std::uint32_t> m_nFrameStatus{0};
};

}  // namespace nivarel
