#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "device/frames.h"
#include "store/records.h"

namespace nivarel::sim {

struct Faults {
  std::optional<int> silentFromFrame;       // no answer to requests for this frame index and later
  std::optional<int> strayByteBeforeFrame;  // one extra byte before this frame
  std::optional<int> endStatusFrame;        // this frame carries endStatus
  std::uint16_t endStatus = 0xFFFE;
  int garbageBeforeFirstReply = 0;   // bytes of noise before the first answer
  std::optional<int> hangUpAtFrame;  // hang up instead of sending this frame
};

struct DeviceOptions {
  int deviceType = 2;
  std::uint32_t dataBaudRate = 115200;
  int groupsPerFrame = 512;
  Faults faults;
};

// The oximeter's side of the protocol: answers command frames with reply frames. Recordings are
// given per ID oldest sample first; they are delivered in the device type's order, the IDs
// interleaved sample by sample, so frames mix IDs.
class SimDevice {
 public:
  SimDevice(DeviceOptions options, std::map<int, std::vector<SampleRecord>> recordings);

  // Bytes that arrived while the line ran at `lineBaud`; returns the answer to send. A command
  // at a rate other than the one it expects is noise to the device and goes unanswered.
  std::vector<std::uint8_t> Receive(std::span<const std::uint8_t> bytes, std::uint32_t lineBaud);

  bool HungUp() const { return m_bHungUp; }
  int FrameCount() const { return static_cast<int>(m_frames.size()); }
  const std::vector<CommandFrame>& CommandLog() const { return m_log; }
  std::optional<std::uint32_t> LastClockWord() const { return m_clockWord; }
  const std::map<int, std::vector<SampleRecord>>& Recordings() const { return m_recordings; }

 private:
  std::vector<std::uint8_t> Answer(const CommandFrame& command, std::uint32_t lineBaud);
  std::vector<std::uint8_t> FrameReply(int index);
  void Delete(int id);
  void BuildFrames();

  DeviceOptions m_options;
  std::map<int, std::vector<SampleRecord>> m_recordings;
  std::vector<std::vector<std::uint8_t>> m_frames;  // payload of each data frame
  std::vector<std::uint8_t> m_pending;
  std::vector<CommandFrame> m_log;
  std::optional<std::uint32_t> m_clockWord;
  std::uint16_t m_clockLow = 0;
  bool m_bAnswered = false;
  bool m_bHungUp = false;
  bool m_bStraySent = false;
};

// The frame index of a read request as the device reads it: device type 3 sends it low byte
// first.
std::uint16_t RequestedFrameIndex(const CommandFrame& command, int deviceType);

}  // namespace nivarel::sim
