#include "device/frame_parser.h"

namespace nivarel {

void FrameParser::Reset() {
  m_rxBuf.fill(0);
  m_nRxPos = 0;
  m_bRxSynced = false;
  m_wRxLength = 0;
  m_nFrameStatus = 0;
}

void FrameParser::DropPartialFrame() {
  m_nRxPos = 0;
  m_bRxSynced = false;
}

void FrameParser::ParseByte(std::uint8_t b) {
  m_rxBuf[static_cast<std::size_t>(m_nRxPos++)] = b;
  if (m_nRxPos == 2) {
    m_bRxSynced = m_rxBuf[0] == kSync0 && m_rxBuf[1] == kSync1;
    if (!m_bRxSynced) m_nRxPos = 0;
  }
  if (!m_bRxSynced) return;
  switch (m_nRxPos) {
    case 5:
      m_nFrameStatus = static_cast<std::uint32_t>(m_rxBuf[3] << 8 | m_rxBuf[4]);
      return;
    case 7:
      m_wRxLength = static_cast<std::uint16_t>(m_rxBuf[5] << 8 | m_rxBuf[6]);
      if (m_wRxLength > kMaxPayload) {
        // Does not fit the assembly buffer: drop what is held and look for the next pair.
        m_nRxPos = 0;
        m_bRxSynced = false;
      }
      return;
    default:
      break;
  }
  if (m_nRxPos < 7) return;
  const int length = m_wRxLength;
  if (m_nRxPos == length + 7) DecodeGroups();
  if (m_nRxPos == length + 8) {
    m_nRxPos = 0;
    m_sink.FrameComplete();
  }
}

void FrameParser::DecodeGroups() {
  const std::uint16_t length = m_wRxLength;
  for (std::size_t offset = 0; offset + kGroupSize <= length; offset += kGroupSize) {
    const std::span<const std::uint8_t, kGroupSize> group(
        m_rxBuf.data() + kReplyHeaderSize + offset, kGroupSize);
    if (!m_sink.StoreGroup(group)) return;
  }
}

}  // namespace nivarel
