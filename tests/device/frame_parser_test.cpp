#include "device/frame_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct RecordingSink final : FrameSink {
  std::vector<SampleRecord> samples;
  int frames = 0;
  bool StoreGroup(std::span<const std::uint8_t, kGroupSize> group) override {
    samples.push_back(DecodeSampleGroup(group, 2));
    return true;
  }
  void FrameComplete() override { ++frames; }
};

Bytes Frame(std::uint16_t status, const Bytes& payload) {
  return BuildReplyFrame(0x00, status, payload);
}

Bytes Groups(std::initializer_list<int> ids) {
  Bytes payload;
  for (int id : ids) {
    SampleRecord s;
    s.byId = static_cast<std::uint8_t>(id);
    s.bySpo2 = 95;
    const auto g = EncodeSampleGroup(s, 2);
    payload.insert(payload.end(), g.begin(), g.end());
  }
  return payload;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FrameParser, StoresWholeGroupsOnlyAndCountsFrames) {
  RecordingSink sink;
  FrameParser parser(sink);
  Bytes twelve = Groups({1});
  twelve.insert(twelve.end(), {9, 9, 9, 9});
  parser.Parse(Join({Frame(0, twelve), Frame(0, Bytes(7, 0x11)), Frame(0x1234, Groups({2, 5}))}));
  ASSERT_EQ(sink.samples.size(), 3u);
  EXPECT_EQ(sink.samples[0].byId, 1);
  EXPECT_EQ(sink.samples[2].byId, 5);
  EXPECT_EQ(sink.samples[2].bySpo2, 95);
  EXPECT_EQ(sink.frames, 3);
  EXPECT_EQ(parser.FrameStatus(), 0x1234u);
}

TEST(FrameParser, RegainsStepOnlyOnPairBoundaries) {
  RecordingSink sink;
  FrameParser parser(sink);
  // AA 55 is dropped as a pair; the frame after it is read.
  parser.Parse(Join({Bytes{0xAA}, Frame(0, Groups({1}))}));
  EXPECT_EQ(sink.frames, 0);
  RecordingSink clean;
  FrameParser second(clean);
  second.Parse(Join({Bytes{0xAA, 0x55}, Frame(0, Groups({1}))}));
  EXPECT_EQ(clean.frames, 1);
  // One stray byte after a frame shifts the pairs: the next frame is lost, the one after that
  // (again on a pair boundary) is read.
  RecordingSink shifted;
  FrameParser third(shifted);
  third.Parse(Join({Frame(0, Groups({1})), Bytes{0x00}, Frame(0, Groups({2})), Bytes{0x00},
                    Frame(0, Groups({3}))}));
  EXPECT_EQ(shifted.frames, 2);
  ASSERT_EQ(shifted.samples.size(), 2u);
  EXPECT_EQ(shifted.samples[1].byId, 3);
}

TEST(FrameParser, DiscardsAFrameLongerThanTheAssemblyBuffer) {
  RecordingSink sink;
  FrameParser parser(sink);
  // Its payload plus checksum is an even count, so the next frame starts on a pair boundary.
  const Bytes tooLong = Frame(0, Bytes(kMaxPayload + 9, 0x00));
  const Bytes largest = Frame(0, Bytes(kMaxPayload, 0x00));
  EXPECT_EQ(largest.size(), kAssemblyBufferSize);
  parser.Parse(Join({tooLong, Frame(0, Groups({4})), largest}));
  ASSERT_EQ(sink.samples.size(), 1u + kMaxPayload / kGroupSize);
  EXPECT_EQ(sink.samples[0].byId, 4);
  EXPECT_EQ(sink.frames, 2);
}

TEST(FrameParser, DroppingAPartialFrameRealignsThePairTest) {
  RecordingSink sink;
  FrameParser parser(sink);
  const Bytes frame = Frame(0, Groups({6}));
  parser.Parse(Join({Bytes{0x00}, frame}));
  EXPECT_EQ(sink.frames, 0);
  parser.DropPartialFrame();
  parser.Parse(frame);
  EXPECT_EQ(sink.frames, 1);
}

TEST(FrameParser, ResetForgetsAHalfFrame) {
  RecordingSink sink;
  FrameParser parser(sink);
  const Bytes frame = Frame(0xFFFE, Groups({1}));
  parser.Parse(Bytes(frame.begin(), frame.begin() + 9));
  EXPECT_EQ(parser.FrameStatus(), 0xFFFEu);
  parser.Reset();
  EXPECT_EQ(parser.FrameStatus(), 0u);
  parser.Parse(frame);
  EXPECT_EQ(sink.frames, 1);
}

}  // namespace
}  // namespace nivarel
