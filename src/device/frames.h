#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "store/records.h"

namespace nivarel {

// Command codes of the six-byte frames the host sends.
enum CommandCode : std::uint8_t {
  CMD_STOP = 0xF3,
  CMD_DELETE_DATA = 0xF4,
  CMD_SET_CLOCK_LOW = 0xF7,
  CMD_SET_CLOCK_HIGH = 0xF8,
  CMD_READ_FRAME = 0xFA,
  CMD_VERSION = 0xFD,
  CMD_DATA_INFO = 0xFE,
};

inline constexpr std::uint8_t kSync0 = 0x55;
inline constexpr std::uint8_t kSync1 = 0xAA;
inline constexpr std::size_t kCommandSize = 6;
inline constexpr std::size_t kShortReplySize = 38;
inline constexpr std::size_t kReplyHeaderSize = 7;  // sync pair, type, status word, length
inline constexpr std::size_t kAssemblyBufferSize = 4200;
inline constexpr std::size_t kMaxPayload = kAssemblyBufferSize - kReplyHeaderSize - 1;
inline constexpr std::size_t kGroupSize = 8;

// Transfer status words of a data frame that end a download.
inline constexpr std::uint32_t kStatusDeviceEnd = 0xFFFE;
inline constexpr std::uint32_t kStatusDeviceAbort = 0xFFFC;

using CommandFrame = std::array<std::uint8_t, kCommandSize>;
using ShortReply = std::array<std::uint8_t, kShortReplySize>;

std::uint8_t CommandChecksum(std::uint8_t code, std::uint8_t p1, std::uint8_t p2);
CommandFrame BuildCommand(std::uint8_t code, std::uint8_t p1, std::uint8_t p2);

// Index bytes of a frame request: device type 3 over the serial port takes the low byte first.
CommandFrame BuildReadFrame(std::uint16_t index, int deviceType, bool serialLink);

// Data type 0 = every type, 1 = SpO2 and pulse rate; ID 0 = every ID.
CommandFrame BuildDelete(int id, int dataType);

struct ClockTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The years the device's clock holds: the clock word keeps six bits of the year after 2000.
inline constexpr int kFirstClockYear = 2000;
inline constexpr int kLastClockYear = 2063;

// The 32-bit clock word: year modulo 2000 (6 bits), month 4, day 5, hour 5, minute 6, second 6.
std::uint32_t ClockWord(const ClockTime& time);
ClockTime ClockTimeFromWord(std::uint32_t word);

// Device types whose sample groups carry their least significant byte last.
bool GroupsMostSignificantFirst(int deviceType);

// One 8-byte sample group. A group whose ID field is 0 decodes with byId 0 (no sample).
SampleRecord DecodeSampleGroup(std::span<const std::uint8_t, kGroupSize> group, int deviceType);
std::array<std::uint8_t, kGroupSize> EncodeSampleGroup(const SampleRecord& sample, int deviceType);

// A reply frame: sync pair, type, status word, payload length, payload, checksum byte.
std::vector<std::uint8_t> BuildReplyFrame(std::uint8_t type, std::uint16_t status,
                                          std::span<const std::uint8_t> payload);

struct VersionInfo {
  std::uint16_t deviceType = 0;
  std::uint32_t dataBaudRate = 0;
};
std::vector<std::uint8_t> BuildVersionReply(const VersionInfo& info);

struct DataInfoCounts {
  std::uint16_t a = 0;  // frames of the SpO2 and pulse-rate recordings
  std::uint16_t b = 0;
  std::uint16_t c = 0;
};
std::vector<std::uint8_t> BuildDataInfoReply(const DataInfoCounts& counts);

// The acknowledgement of a delete (second status byte 0xFA) or of a set clock (0xF9).
std::vector<std::uint8_t> BuildAcknowledgement(std::uint8_t marker);
inline constexpr std::uint8_t kDeleteAckMarker = 0xFA;
inline constexpr std::uint8_t kClockAckMarker = 0xF9;

}  // namespace nivarel
