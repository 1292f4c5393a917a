#include "device/protocol.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace nivarel {
namespace {

using test::CommandBytes;
using Bytes = std::vector<std::uint8_t>;

struct ShownMessages final : MessageSink {
  std::vector<MessageId> ids;
  void ShowMessage(MessageId id, std::string_view) override { ids.push_back(id); }
};

// A link to a port that answers with scripted bytes: each write releases the next reply.
class ScriptedPort final : public SerialPort {
 public:
  std::vector<Bytes> replies;
  std::vector<Bytes> written;
  bool Open(const std::string&, std::uint32_t) override { return open_ = true; }
  bool Close() override {
    open_ = false;
    return true;
  }
  bool IsOpen() const override { return open_; }
  bool Write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    if (next_ < replies.size()) queued_ = replies[next_++];
    return true;
  }
  bool ReadAvailable(std::vector<std::uint8_t>& out) override {
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
    return true;
  }
  int LastOpenError() const override { return 0; }

 private:
  bool open_ = true;
  std::size_t next_ = 0;
  Bytes queued_;
};

// One protocol over a scripted port, with a clock that counts the time waited.
struct Rig {
  explicit Rig(std::vector<Bytes> replies) { port.replies = std::move(replies); }
  ScriptedPort port;
  test::AbsentBluetooth bluetooth;
  LinkChoice choice;
  DeviceLink link{port, bluetooth, choice};
  test::FastClock clock;
  RecordingStore store;
  ShownMessages messages;
  DeviceProtocol protocol{link, clock, store, messages};
};

Bytes VersionReply(std::uint8_t type, std::uint8_t s3, std::uint8_t s4, std::uint8_t length) {
  Bytes reply = BuildVersionReply({11, 57600});
  reply[2] = type;
  reply[3] = s3;
  reply[4] = s4;
  reply[6] = length;
  return reply;
}

TEST(Protocol, VersionReplyChecks) {
  struct Case {
    Bytes reply;
    bool accepted;
    bool valuesStored;
  };
  const Case cases[] = {
      {VersionReply(0x00, 0xFF, 0x00, 30), true, true},
      {VersionReply(0x04, 0x00, 0xFF, 30), true, true},
      {VersionReply(0x00, 0x00, 0x00, 30), false, false},
      {VersionReply(0x01, 0xFF, 0xFF, 30), false, false},
      {VersionReply(0x00, 0xFF, 0xFF, 29), false, true},
  };
  for (const Case& c : cases) {
    Rig rig({c.reply});
    EXPECT_EQ(rig.protocol.QueryVersion(), c.accepted);
    EXPECT_EQ(rig.store.g_nDeviceType, c.valuesStored ? 11 : 0);
    EXPECT_EQ(rig.protocol.g_nDataBaudRate.load(), c.valuesStored ? 57600u : 0u);
    EXPECT_EQ(rig.port.written.size(), 1u);
  }
}

TEST(Protocol, VersionQueryIsRepeatedOnceWhenNothingArrives) {
  Rig silent({});
  const std::uint64_t start = silent.clock.NowMs();
  EXPECT_FALSE(silent.protocol.QueryVersion());
  EXPECT_EQ(silent.port.written.size(), 2u);
  EXPECT_EQ(silent.clock.NowMs() - start, 2u * (200 + 6 * 10));
  Rig late({{}, BuildVersionReply({2, 115200})});
  EXPECT_TRUE(late.protocol.QueryVersion());
  EXPECT_EQ(late.port.written[1], CommandBytes(BuildCommand(CMD_VERSION, 0, 0)));
}

TEST(Protocol, CollectReplyKeepsTheFirst38Bytes) {
  Rig rig({});
  Bytes reply = BuildAcknowledgement(kClockAckMarker);
  reply.insert(reply.end(), {1, 2, 3});
  rig.port.replies = {reply};
  rig.port.Write(Bytes{});
  ShortReply collected;
  EXPECT_EQ(rig.protocol.CollectReply(collected), kShortReplySize);
  EXPECT_EQ(collected[4], kClockAckMarker);
}

TEST(Protocol, DataInfoCountsAndStatusChecks) {
  Rig rig({BuildDataInfoReply({12, 3, 4})});
  const auto counts = rig.protocol.QueryDataInfo();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->a, 12);
  EXPECT_EQ(TotalFrames(*counts), 19u);
  Bytes refused = BuildDataInfoReply({1, 0, 0});
  refused[3] = 0x00;
  refused[4] = 0xFF;
  Rig bad({refused});
  EXPECT_FALSE(bad.protocol.QueryDataInfo());
  Bytes accepted = refused;
  accepted[4] = 0xFE;
  Rig good({accepted});
  EXPECT_TRUE(good.protocol.QueryDataInfo());
}

TEST(Protocol, SetClockSendsBothHalvesAfterTheAcknowledgement) {
  const std::uint32_t w = ClockWord({2010, 5, 28, 14, 30, 45});
  Rig rig({BuildAcknowledgement(kClockAckMarker)});
  EXPECT_TRUE(rig.protocol.SetClock(w));
  ASSERT_EQ(rig.port.written.size(), 2u);
  EXPECT_EQ(rig.port.written[0], (Bytes{0x55, 0xAA, 0xF7, 0x4A, 0x71, 0xB2}));
  EXPECT_EQ(rig.port.written[1], (Bytes{0x55, 0xAA, 0xF8, 0xE7, 0xB5, 0x94}));
  EXPECT_EQ(rig.messages.ids, std::vector{MessageId::kSetClockSucceeded});
  Rig refused({BuildAcknowledgement(kDeleteAckMarker)});
  EXPECT_FALSE(refused.protocol.SetClock(w));
  EXPECT_EQ(refused.port.written.size(), 1u);
  EXPECT_TRUE(refused.messages.ids.empty());
}

TEST(Protocol, DeleteWaitsElevenSecondsAtMostForItsAcknowledgement) {
  Rig rig({BuildAcknowledgement(kDeleteAckMarker)});
  EXPECT_TRUE(rig.protocol.SendDelete(3, 1));
  EXPECT_TRUE(rig.protocol.WaitDeleteAck());
  EXPECT_EQ(rig.port.written[0], (Bytes{0x55, 0xAA, 0xF4, 0x10, 0x03, 0x07}));
  Rig silent({});
  const std::uint64_t start = silent.clock.NowMs();
  EXPECT_FALSE(silent.protocol.WaitDeleteAck());
  EXPECT_EQ(silent.clock.NowMs() - start, 11000u);
}

TEST(Protocol, StopIsWrittenTwiceOnTheSerialPort) {
  Rig rig({});
  const std::uint64_t start = rig.clock.NowMs();
  rig.protocol.SendStop(rig.clock);
  EXPECT_EQ(rig.port.written, (std::vector<Bytes>(2, CommandBytes(BuildCommand(CMD_STOP, 0, 0)))));
  EXPECT_EQ(rig.clock.NowMs() - start, 500u);
}

}  // namespace
}  // namespace nivarel
