#include "device/frames.h"

namespace nivarel {
namespace {

std::uint8_t Low(std::uint32_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t High(std::uint32_t value) {
  return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void AppendBigEndian16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(High(value));
  out.push_back(Low(value));
}

void PutBigEndian(std::vector<std::uint8_t>& payload, std::size_t offset, std::uint32_t value,
                  int bytes) {
  for (int i = 0; i < bytes; ++i) {
    payload[offset + static_cast<std::size_t>(i)] = Low(value >> (8 * (bytes - 1 - i)));
  }
}

std::uint64_t Field(std::uint64_t value, int width) {
  return value & ((std::uint64_t{1} << width) - 1);
}

}  // namespace

std::uint8_t CommandChecksum(std::uint8_t code, std::uint8_t p1, std::uint8_t p2) {
  return static_cast<std::uint8_t>((code + p1 + p2) & 0xFF);
}

CommandFrame BuildCommand(std::uint8_t code, std::uint8_t p1, std::uint8_t p2) {
  return {kSync0, kSync1, code, p1, p2, CommandChecksum(code, p1, p2)};
}

CommandFrame BuildReadFrame(std::uint16_t index, int deviceType, bool serialLink) {
  if (serialLink && deviceType == 3) return BuildCommand(CMD_READ_FRAME, Low(index), High(index));
  return BuildCommand(CMD_READ_FRAME, High(index), Low(index));
}

CommandFrame BuildDelete(int id, int dataType) {
  const auto p1 = static_cast<std::uint8_t>(((dataType << 4) ^ ((id >> 8) & 0x0F)) & 0xFF);
  return BuildCommand(CMD_DELETE_DATA, p1, Low(static_cast<std::uint32_t>(id)));
}

std::uint32_t ClockWord(const ClockTime& t) {
  const auto year = static_cast<std::uint32_t>(t.year % 2000);
  return static_cast<std::uint32_t>(Field(year, 6) | Field(t.month, 4) << 6 |
                                    Field(t.day, 5) << 10 | Field(t.hour, 5) << 15 |
                                    Field(t.minute, 6) << 20 | Field(t.second, 6) << 26);
}

ClockTime ClockTimeFromWord(std::uint32_t w) {
  return {2000 + static_cast<int>(Field(w, 6)), static_cast<int>(Field(w >> 6, 4)),
          static_cast<int>(Field(w >> 10, 5)),  static_cast<int>(Field(w >> 15, 5)),
          static_cast<int>(Field(w >> 20, 6)),  static_cast<int>(Field(w >> 26, 6))};
}

bool GroupsMostSignificantFirst(int deviceType) {
  return deviceType == 1 || deviceType == 3 || deviceType == 4;
}

SampleRecord DecodeSampleGroup(std::span<const std::uint8_t, kGroupSize> group, int deviceType) {
  const bool msbFirst = GroupsMostSignificantFirst(deviceType);
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < kGroupSize; ++i) {
    const std::uint64_t byte = group[msbFirst ? kGroupSize - 1 - i : i];
    v |= byte << (8 * i);
  }
  SampleRecord s;
  s.byId = static_cast<std::uint8_t>(Field(v, 7));
  s.byYear = static_cast<std::uint8_t>(Field(v >> 7, 7));
  s.byMonth = static_cast<std::uint8_t>(Field(v >> 14, 4));
  s.byDay = static_cast<std::uint8_t>(Field(v >> 18, 5));
  s.byHour = static_cast<std::uint8_t>(Field(v >> 23, 5));
  s.byMinute = static_cast<std::uint8_t>(Field(v >> 28, 6));
  s.bySecond = static_cast<std::uint8_t>(Field(v >> 34, 6));
  s.bySpo2 = static_cast<std::uint8_t>(Field(v >> 40, 7));
  s.byPulseRate = static_cast<std::uint8_t>(Field(v >> 47, 8));
  s.wAux = static_cast<std::uint16_t>(Field(v >> 55, 9));
  return s;
}

std::array<std::uint8_t, kGroupSize> EncodeSampleGroup(const SampleRecord& s, int deviceType) {
  const std::uint64_t v = Field(s.byId, 7) | Field(s.byYear, 7) << 7 | Field(s.byMonth, 4) << 14 |
                          Field(s.byDay, 5) << 18 | Field(s.byHour, 5) << 23 |
                          Field(s.byMinute, 6) << 28 | Field(s.bySecond, 6) << 34 |
                          Field(s.bySpo2, 7) << 40 | Field(s.byPulseRate, 8) << 47 |
                          Field(s.wAux, 9) << 55;
  const bool msbFirst = GroupsMostSignificantFirst(deviceType);
  std::array<std::uint8_t, kGroupSize> group{};
  for (std::size_t i = 0; i < kGroupSize; ++i) {
    group[msbFirst ? kGroupSize - 1 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  return group;
}

std::vector<std::uint8_t> BuildReplyFrame(std::uint8_t type, std::uint16_t status,
                                          std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame{kSync0, kSync1, type};
  AppendBigEndian16(frame, status);
  AppendBigEndian16(frame, static_cast<std::uint32_t>(payload.size()));
  frame.insert(frame.end(), payload.begin(), payload.end());
  std::uint8_t sum = 0;
  for (std::size_t i = 2; i < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
  frame.push_back(sum);
  return frame;
}

namespace {

constexpr std::size_t kShortPayload = kShortReplySize - kReplyHeaderSize - 1;

}  // namespace

std::vector<std::uint8_t> BuildVersionReply(const VersionInfo& info) {
  std::vector<std::uint8_t> payload(kShortPayload);
  PutBigEndian(payload, 0, info.deviceType, 2);
  PutBigEndian(payload, 2, info.dataBaudRate, 4);
  const std::uint8_t versions[] = {1, 0, 3, 2, 1, 0};
  for (std::size_t i = 0; i < std::size(versions); ++i) payload[10 + i] = versions[i];
  return BuildReplyFrame(0x00, 0xFFFF, payload);
}

std::vector<std::uint8_t> BuildDataInfoReply(const DataInfoCounts& counts) {
  std::vector<std::uint8_t> payload(kShortPayload);
  PutBigEndian(payload, 2, counts.a, 2);
  PutBigEndian(payload, 6, counts.b, 2);
  PutBigEndian(payload, 10, counts.c, 2);
  return BuildReplyFrame(0x00, 0xFFFE, payload);
}

std::vector<std::uint8_t> BuildAcknowledgement(std::uint8_t marker) {
  const std::vector<std::uint8_t> payload(kShortPayload);
  return BuildReplyFrame(0x00, static_cast<std::uint16_t>(0xFF00 | marker), payload);
}

}  // namespace nivarel
