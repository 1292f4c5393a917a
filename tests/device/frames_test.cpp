#include "device/frames.h"

#include <gtest/gtest.h>

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const CommandFrame& f) {
  return {f.begin(), f.end()};
}

TEST(CommandFrames, MatchTheDeviceBytes) {
  struct Case {
    const char* what;
    CommandFrame frame;
    Bytes expected;
  };
  const Case cases[] = {
      {"stop", BuildCommand(CMD_STOP, 0, 0), {0x55, 0xAA, 0xF3, 0x00, 0x00, 0xF3}},
      {"version", BuildCommand(CMD_VERSION, 0, 0), {0x55, 0xAA, 0xFD, 0x00, 0x00, 0xFD}},
      {"data info", BuildCommand(CMD_DATA_INFO, 0, 0), {0x55, 0xAA, 0xFE, 0x00, 0x00, 0xFE}},
      {"frame, type 2 serial",
       BuildReadFrame(0x0102, 2, true),
       {0x55, 0xAA, 0xFA, 0x01, 0x02, 0xFD}},
      {"frame, type 3 serial",
       BuildReadFrame(0x0102, 3, true),
       {0x55, 0xAA, 0xFA, 0x02, 0x01, 0xFD}},
      {"frame, type 3 library",
       BuildReadFrame(0x0102, 3, false),
       {0x55, 0xAA, 0xFA, 0x01, 0x02, 0xFD}},
      {"delete 5 SpO2&Pr", BuildDelete(5, 1), {0x55, 0xAA, 0xF4, 0x10, 0x05, 0x09}},
      {"delete all", BuildDelete(0, 0), {0x55, 0xAA, 0xF4, 0x00, 0x00, 0xF4}},
      {"delete 3 all types", BuildDelete(3, 0), {0x55, 0xAA, 0xF4, 0x00, 0x03, 0xF7}},
      {"delete 3 SpO2&Pr", BuildDelete(3, 1), {0x55, 0xAA, 0xF4, 0x10, 0x03, 0x07}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.frame), c.expected) << c.what;
}

TEST(ClockWord, PacksEachFieldMaskedToItsWidth) {
  const std::uint32_t w = ClockWord({2010, 5, 28, 14, 30, 45});
  EXPECT_EQ(w, 10u + 5u * (1u << 6) + 28u * (1u << 10) + 14u * (1u << 15) + 30u * (1u << 20) +
                   45u * (1u << 26));
  EXPECT_EQ(Of(BuildCommand(CMD_SET_CLOCK_LOW, w & 0xFF, (w >> 8) & 0xFF)),
            (Bytes{0x55, 0xAA, 0xF7, 0x4A, 0x71, 0xB2}));
  EXPECT_EQ(Of(BuildCommand(CMD_SET_CLOCK_HIGH, (w >> 16) & 0xFF, w >> 24)),
            (Bytes{0x55, 0xAA, 0xF8, 0xE7, 0xB5, 0x94}));
  EXPECT_EQ(ClockWord({2064, 1, 1, 0, 0, 0}) & 0x3F, 0u);
  const ClockTime back = ClockTimeFromWord(w);
  EXPECT_EQ(back.year, 2010);
  EXPECT_EQ(back.second, 45);
}

TEST(SampleGroups, ByteOrderFollowsTheDeviceType) {
  const std::array<std::uint8_t, 8> group{0x81, 0x02, 0, 0, 0, 0, 0, 0};
  const SampleRecord type2 = DecodeSampleGroup(group, 2);
  EXPECT_EQ(type2.byId, 1);
  EXPECT_EQ(type2.byYear, 5);
  EXPECT_EQ(type2.byMonth, 0);
  EXPECT_EQ(DecodeSampleGroup(group, 3).byId, 0);
}

TEST(SampleGroups, RoundTripEveryFieldForEachDeviceType) {
  SampleRecord s;
  s.byId = 127;
  s.byYear = 99;
  s.byMonth = 12;
  s.byDay = 31;
  s.byHour = 23;
  s.byMinute = 59;
  s.bySecond = 58;
  s.bySpo2 = 97;
  s.byPulseRate = 255;
  s.wAux = 0x1FF;
  for (int type : {1, 2, 3, 4, 11}) {
    EXPECT_EQ(DecodeSampleGroup(EncodeSampleGroup(s, type), type), s) << "type " << type;
  }
  EXPECT_NE(EncodeSampleGroup(s, 1), EncodeSampleGroup(s, 11));
}

TEST(ReplyFrames, ShortRepliesAre38BytesWithTheirMarkers) {
  const auto version = BuildVersionReply({3, 115200});
  ASSERT_EQ(version.size(), kShortReplySize);
  EXPECT_EQ(version[6], 30);
  EXPECT_EQ(version[8], 3);
  EXPECT_EQ((version[9] << 24 | version[10] << 16 | version[11] << 8 | version[12]), 115200);
  const auto info = BuildDataInfoReply({7, 1, 2});
  EXPECT_EQ(info[10], 7);
  EXPECT_EQ(info[14], 1);
  EXPECT_EQ(info[18], 2);
  const auto ack = BuildAcknowledgement(kDeleteAckMarker);
  EXPECT_EQ(ack[3], 0xFF);
  EXPECT_EQ(ack[4], 0xFA);
}

}  // namespace
}  // namespace nivarel
