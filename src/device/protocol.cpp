#include "device/protocol.h"

#include <algorithm>
#include <vector>

namespace nivarel {
namespace {

constexpr int kShortReadMax = 38;
constexpr int kShortReadWait = 3;
constexpr int kCollectAttempts = 6;
constexpr std::uint32_t kCollectPauseMs = 10;
constexpr std::uint32_t kVersionWaitMs = 200;
constexpr std::uint32_t kDataInfoWaitMs = 500;
constexpr std::uint32_t kStopRepeatMs = 500;
constexpr int kDeleteAckAttempts = 11;
constexpr std::uint32_t kDeleteAckPauseMs = 1000;
constexpr std::uint32_t kClockReplyWaitMs = 100;

std::uint16_t BigEndian16(const ShortReply& r, std::size_t at) {
  return static_cast<std::uint16_t>(r[at] << 8 | r[at + 1]);
}

std::uint32_t BigEndian32(const ShortReply& r, std::size_t at) {
  return std::uint32_t{BigEndian16(r, at)} << 16 | BigEndian16(r, at + 2);
}

bool IsAcknowledgement(const ShortReply& r, std::uint8_t marker) {
  return r[0] == kSync0 && r[1] == kSync1 && r[3] == 0xFF && r[4] == marker;
}

}  // namespace

bool HasReplyHeader(const ShortReply& reply) {
  return reply[0] == kSync0 && reply[1] == kSync1 && (reply[2] & 0x03) == 0;
}

bool DeviceProtocol::SendFrame(const CommandFrame& frame) {
  return m_link.LinkWrite(frame);
}

bool DeviceProtocol::SendCommand(std::uint8_t code, std::uint8_t p1, std::uint8_t p2) {
  return SendFrame(BuildCommand(code, p1, p2));
}

// Over the Bluetooth library most writes are preceded by a connection test.
bool DeviceProtocol::ConnectedForWrite() {
  return m_link.IsSerial() || m_link.LinkIsConnected();
}

std::size_t DeviceProtocol::ReadAttempt(ShortReply& reply, std::size_t gathered) {
  std::vector<std::uint8_t> bytes;
  m_link.LinkRead(bytes, kShortReadMax, kShortReadWait);
  const std::size_t take = std::min(bytes.size(), reply.size() - gathered);
  std::copy_n(bytes.begin(), take, reply.begin() + static_cast<std::ptrdiff_t>(gathered));
  return gathered + take;
}

std::size_t DeviceProtocol::CollectReply(ShortReply& reply) {
  reply.fill(0);
  std::size_t gathered = 0;
  for (int attempt = 0; attempt < kCollectAttempts && gathered < reply.size(); ++attempt) {
    gathered = ReadAttempt(reply, gathered);
    m_clock.SleepMs(kCollectPauseMs);
  }
  return gathered;
}

bool DeviceProtocol::QueryVersion() {
  if (!ConnectedForWrite() || !SendCommand(CMD_VERSION, 0, 0)) return false;
  m_clock.SleepMs(kVersionWaitMs);
  ShortReply reply;
  if (CollectReply(reply) == 0) {
    if (!SendCommand(CMD_VERSION, 0, 0)) return false;
    m_clock.SleepMs(kVersionWaitMs);
    CollectReply(reply);
  }
  if (!HasReplyHeader(reply) || (reply[3] != 0xFF && reply[4] != 0xFF)) return false;
  // Both values count from here on, even when the length check below refuses the reply.
  m_store.g_nDeviceType = BigEndian16(reply, 7);
  g_nDataBaudRate = BigEndian32(reply, 9);
  return BigEndian16(reply, 5) == kShortReplySize - kReplyHeaderSize - 1;
}

std::optional<DataInfoCounts> DeviceProtocol::QueryDataInfo() {
  DrainInput();
  if (!ConnectedForWrite() || !SendCommand(CMD_DATA_INFO, 0, 0)) return std::nullopt;
  m_clock.SleepMs(kDataInfoWaitMs);
  ShortReply reply;
  if (CollectReply(reply) == 0) {
    if (!SendCommand(CMD_DATA_INFO, 0, 0)) {
      m_messages.ShowMessage(MessageId::kWriteComFailed);
      if (!m_link.IsSerial()) return std::nullopt;
    }
    m_clock.SleepMs(kDataInfoWaitMs);
    CollectReply(reply);
  }
  if (!HasReplyHeader(reply) || (reply[3] != 0xFF && reply[4] != 0xFE)) return std::nullopt;
  return DataInfoCounts{BigEndian16(reply, 9), BigEndian16(reply, 13), BigEndian16(reply, 17)};
}

RequestResult DeviceProtocol::RequestFrame(std::uint16_t index) {
  const bool serial = m_link.IsSerial();
  if (!serial && !m_link.LinkIsConnected()) return RequestResult::kNotConnected;
  const CommandFrame frame = BuildReadFrame(index, m_store.g_nDeviceType, serial);
  return SendFrame(frame) ? RequestResult::kWritten : RequestResult::kWriteFailed;
}

void DeviceProtocol::ResendFrameRequest(std::uint16_t index, MessageSink& messages) {
  const bool serial = m_link.IsSerial();
  const CommandFrame frame = BuildReadFrame(index, m_store.g_nDeviceType, serial);
  if (serial) {
    if (!SendFrame(frame)) messages.ShowMessage(MessageId::kWriteComFailed);
  } else if (m_link.LinkIsConnected()) {
    SendFrame(frame);
  }
}

void DeviceProtocol::SendStop(Clock& pause) {
  SendCommand(CMD_STOP, 0, 0);
  if (!m_link.IsSerial()) return;
  pause.SleepMs(kStopRepeatMs);
  SendCommand(CMD_STOP, 0, 0);
}

void DeviceProtocol::DrainInput() {
  std::vector<std::uint8_t> discarded;
  if (m_link.IsSerial()) {
    while (m_link.Com().IsOpen()) {
      discarded.clear();
      if (m_link.LinkRead(discarded, kShortReadMax, kShortReadWait) <= 0) return;
    }
    return;
  }
  while (m_link.LinkIsConnected()) {
    discarded.clear();
    if (m_link.LinkRead(discarded, kShortReadMax, kShortReadWait) <= 0) return;
  }
}

bool DeviceProtocol::SendDelete(int id, int dataType) {
  return ConnectedForWrite() && SendFrame(BuildDelete(id, dataType));
}

bool DeviceProtocol::WaitDeleteAck() {
  ShortReply reply{};
  std::size_t gathered = 0;
  for (int attempt = 0; attempt < kDeleteAckAttempts && gathered < reply.size(); ++attempt) {
    if (m_pCancel && m_pCancel->load()) break;
    gathered = ReadAttempt(reply, gathered);
    m_clock.SleepMs(kDeleteAckPauseMs);
  }
  return IsAcknowledgement(reply, kDeleteAckMarker);
}

bool DeviceProtocol::SetClock(std::uint32_t w) {
  const auto byte = [w](int n) { return static_cast<std::uint8_t>(w >> (8 * n)); };
  if (!ConnectedForWrite() || !SendCommand(CMD_SET_CLOCK_LOW, byte(0), byte(1))) return false;
  m_clock.SleepMs(kClockReplyWaitMs);
  ShortReply reply;
  CollectReply(reply);
  if (!IsAcknowledgement(reply, kClockAckMarker)) return false;
  if (!ConnectedForWrite() || !SendCommand(CMD_SET_CLOCK_HIGH, byte(2), byte(3))) {
    if (m_link.IsSerial()) m_messages.ShowMessage(MessageId::kWriteComFailed);
    return false;
  }
  m_clock.SleepMs(kClockReplyWaitMs);
  m_messages.ShowMessage(MessageId::kSetClockSucceeded);
  return true;
}

}  // namespace nivarel
