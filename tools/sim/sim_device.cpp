/*
 * Plays the device end of the protocol: Receive scans incoming bytes for valid command frames,
 * Answer replies according to the baud rate they arrived on, and read requests are served from
 * frames that BuildFrames precomputes from the recordings. A delete rebuilds the frames, so frame
 * count and contents follow the current recordings.
 */
#include "sim_device.h"

#include <algorithm>
#include <utility>

#include "store/recording_store.h"

namespace nivarel::sim {
namespace {

constexpr std::uint32_t kVersionBaud = 4800;
constexpr std::uint16_t kDataStatus = 0x0000;

bool ChecksumMatches(const std::vector<std::uint8_t>& bytes) {
  return CommandChecksum(bytes[2], bytes[3], bytes[4]) == bytes[5];
}

}  // namespace

std::uint16_t RequestedFrameIndex(const CommandFrame& command, int deviceType) {
  // Type 3 puts the low byte first: bytes 0x05, 0x01 give index 0x0105 = 261 for type 3 and 0x0501
  // = 1281 for other types.
  if (deviceType == 3) return static_cast<std::uint16_t>(command[3] | command[4] << 8);
  return static_cast<std::uint16_t>(command[3] << 8 | command[4]);
}

SimDevice::SimDevice(DeviceOptions options, std::map<int, std::vector<SampleRecord>> recordings)
    : m_options(options), m_recordings(std::move(recordings)) {
  // Clamping keeps at least one group per frame and at most as many as fit in kMaxPayload.
  m_options.groupsPerFrame =
      std::clamp(m_options.groupsPerFrame, 1, static_cast<int>(kMaxPayload / kGroupSize));
  BuildFrames();
}

void SimDevice::BuildFrames() {
  std::vector<std::vector<SampleRecord>> delivery;
  for (const auto& [id, samples] : m_recordings) {
    delivery.push_back(samples);
    if (DeliversNewestFirst(m_options.deviceType)) {
      std::reverse(delivery.back().begin(), delivery.back().end());
    }
  }
  m_frames.clear();
  std::vector<std::uint8_t> payload;
  const std::size_t frameBytes = static_cast<std::size_t>(m_options.groupsPerFrame) * kGroupSize;
  // Round-robin by sample index: sample i of each recording goes out in ID order, then sample i+1;
  // recordings that run out drop out, and the loop ends when none has sample i.
  for (std::size_t i = 0;; ++i) {
    bool any = false;
    for (const auto& samples : delivery) {
      if (i >= samples.size()) continue;
      any = true;
      const auto group = EncodeSampleGroup(samples[i], m_options.deviceType);
      payload.insert(payload.end(), group.begin(), group.end());
      if (payload.size() == frameBytes) m_frames.push_back(std::exchange(payload, {}));
    }
    if (!any) break;
  }
  // The last partial frame is kept; no recordings give no frames.
  if (!payload.empty()) m_frames.push_back(std::move(payload));
}

std::vector<std::uint8_t> SimDevice::Receive(std::span<const std::uint8_t> bytes,
                                             std::uint32_t lineBaud) {
  m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
  std::vector<std::uint8_t> out;
  // After a hang-up nothing more is parsed; fewer than kCommandSize bytes wait for the next call.
  while (m_pending.size() >= kCommandSize && !m_bHungUp) {
    // A bad sync or checksum drops one byte and retries at the next position.
    if (m_pending[0] != kSync0 || m_pending[1] != kSync1 || !ChecksumMatches(m_pending)) {
      m_pending.erase(m_pending.begin());
      continue;
    }
    CommandFrame command;
    std::copy_n(m_pending.begin(), kCommandSize, command.begin());
    m_pending.erase(m_pending.begin(), m_pending.begin() + kCommandSize);
    m_log.push_back(command);
    const auto answer = Answer(command, lineBaud);
    // Noise precedes only the first non-empty answer the device ever sends.
    if (!answer.empty() && !m_bAnswered) {
      m_bAnswered = true;
      for (int i = 0; i < m_options.faults.garbageBeforeFirstReply; ++i) {
        out.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
      }
    }
    out.insert(out.end(), answer.begin(), answer.end());
  }
  return out;
}

std::vector<std::uint8_t> SimDevice::Answer(const CommandFrame& command, std::uint32_t lineBaud) {
  if (command[2] == CMD_VERSION) {
    // Version requests are answered only at 4800 baud, and every other command only at the
    // configured data rate.
    if (lineBaud != kVersionBaud) return {};
    return BuildVersionReply(
        {static_cast<std::uint16_t>(m_options.deviceType), m_options.dataBaudRate});
  }
  if (lineBaud != m_options.dataBaudRate) return {};
  switch (command[2]) {
    case CMD_DATA_INFO:
      return BuildDataInfoReply({static_cast<std::uint16_t>(m_frames.size()), 0, 0});
    case CMD_READ_FRAME:
      return FrameReply(RequestedFrameIndex(command, m_options.deviceType));
    case CMD_DELETE_DATA:
      // The ID is 12 bits, the low nibble of byte 3 above byte 4, so 0x81, 0x05 gives 0x105 = 261.
      Delete((command[3] & 0x0F) << 8 | command[4]);
      return BuildAcknowledgement(kDeleteAckMarker);
    case CMD_SET_CLOCK_LOW:
      m_clockLow = static_cast<std::uint16_t>(command[3] | command[4] << 8);
      return BuildAcknowledgement(kClockAckMarker);
    case CMD_SET_CLOCK_HIGH:
      // The clock word is set only when the high half arrives, joined with the last low half; the
      // high half gets no acknowledgement.
      m_clockWord = m_clockLow | static_cast<std::uint32_t>(command[3] | command[4] << 8) << 16;
      return {};
    default:
      return {};
  }
}

std::vector<std::uint8_t> SimDevice::FrameReply(int index) {
  const Faults& faults = m_options.faults;
  // Out of range wins over silence and silence over hang-up, so a hang-up frame at or past
  // silentFromFrame is only silent.
  if (index >= FrameCount()) return {};
  if (faults.silentFromFrame && index >= *faults.silentFromFrame) return {};
  if (faults.hangUpAtFrame && index == *faults.hangUpAtFrame) {
    m_bHungUp = true;
    return {};
  }
  const std::uint16_t status =
      faults.endStatusFrame && index == *faults.endStatusFrame ? faults.endStatus : kDataStatus;
  std::vector<std::uint8_t> out;
  if (faults.strayByteBeforeFrame && index == *faults.strayByteBeforeFrame && !m_bStraySent) {
    m_bStraySent = true;  // a re-request of the frame comes back clean
    out.push_back(0x00);
  }
  const auto frame = BuildReplyFrame(0x00, status, m_frames[static_cast<std::size_t>(index)]);
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// ID 0 forgets every recording; the device holds only SpO2 and pulse-rate data, so both data
// types forget the same.
void SimDevice::Delete(int id) {
  if (id == 0) {
    m_recordings.clear();
  } else {
    m_recordings.erase(id);
  }
  BuildFrames();
}

}  // namespace nivarel::sim
