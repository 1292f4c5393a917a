/*
 * Tests ByteLink over one end of a Unix socket pair while the test plays the device on the other
 * end. Send must write every byte even when the peer reads slowly; Receive(buffer, waitMs) returns
 * at most the buffer's size, waits up to waitMs for data, and returns 0 when none comes or the
 * link is down. A peer hang-up takes the link down only once buffered bytes are read, Shut wakes a
 * waiting Receive, and sending and receiving may run in separate threads.
 */
#include "bluetooth/byte_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <numeric>
#include <thread>
#include <vector>

namespace nivarel::bluetooth {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An upper bound only; the tests expect data or a wake-up long before it.
constexpr int kLongWaitMs = 10000;

// A link over one end of a socket pair; the test holds the other end.
struct LinkPair {
  LinkPair() {
    int fds[2];
    // EXPECT, not ASSERT, since gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    link = std::make_unique<ByteLink>(fds[0]);
    peer = fds[1];
  }
  ~LinkPair() { ClosePeer(); }
  void ClosePeer() {
    if (peer >= 0) ::close(peer);
    // Resetting to -1 keeps the destructor from closing the descriptor a second time.
    peer = -1;
  }
  void PeerWrites(const Bytes& bytes) const {
    ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  Bytes PeerReads(std::size_t count) const {
    Bytes bytes(count);
    std::size_t got = 0;
    // read may return fewer bytes than asked; the loop stops early at end of stream or an error,
    // and the shorter result tells the caller.
    while (got < count) {
      const ssize_t n = ::read(peer, bytes.data() + got, count - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  std::unique_ptr<ByteLink> link;
  int peer = -1;
};

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  // Values count up from 0 and wrap at 256, so byte 300 holds 44.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(ByteLink, SendsEveryByteEvenWhenThePeerReadsSlowerThanTheSocketBuffers) {
  LinkPair pair;
  const Bytes sent = Counting(1 << 20);  // far more than a socket buffer holds
  Bytes received;
  // The reader starts first because Send returns only after all 1,048,576 bytes are written, which
  // needs the peer to drain the socket.
  std::thread reader([&] { received = pair.PeerReads(sent.size()); });
  EXPECT_TRUE(pair.link->Send(sent));
  reader.join();
  EXPECT_EQ(received, sent);
}

TEST(ByteLink, ReceivesAtMostTheBufferAndKeepsTheRestForTheNextCall) {
  LinkPair pair;
  pair.PeerWrites(Counting(10));
  Bytes buffer(6);
  // A wait of 0 returns what is buffered at once: 10 bytes come out as 6, then 4, then 0.
  ASSERT_EQ(pair.link->Receive(buffer, 0), 6);
  EXPECT_EQ(buffer, Counting(6));
  ASSERT_EQ(pair.link->Receive(buffer, 0), 4);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{6, 7, 8, 9}));
  EXPECT_EQ(pair.link->Receive(buffer, 0), 0);  // nothing left: nothing waits
  EXPECT_TRUE(pair.link->IsConnected());
}

TEST(ByteLink, AWaitingReceiveReturnsTheBytesThatArriveDuringTheWait) {
  LinkPair pair;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pair.PeerWrites({0x55, 0xAA});
  });
  Bytes buffer(38);
  // Returns the 2 bytes after about 50 ms rather than waiting the full time.
  EXPECT_EQ(pair.link->Receive(buffer, kLongWaitMs), 2);
  writer.join();
}

TEST(ByteLink, AHangUpTakesTheLinkDownAfterTheLastBytesAreRead) {
  LinkPair pair;
  pair.PeerWrites({1, 2, 3});
  pair.ClosePeer();
  EXPECT_TRUE(pair.link->IsConnected());  // three bytes still to read
  Bytes buffer(38);
  EXPECT_EQ(pair.link->Receive(buffer, kLongWaitMs), 3);
  EXPECT_FALSE(pair.link->IsConnected());
  EXPECT_EQ(pair.link->Receive(buffer, kLongWaitMs), 0);
  EXPECT_FALSE(pair.link->Send(Bytes{0x55}));  // and no SIGPIPE ends the test
}

TEST(ByteLink, AWriteToAPeerThatHungUpFailsAndTakesTheLinkDown) {
  LinkPair pair;
  pair.ClosePeer();
  EXPECT_FALSE(pair.link->Send(Counting(6)));
  EXPECT_FALSE(pair.link->IsConnected());
}

TEST(ByteLink, ShutWakesAReceiveWaitingInAnotherThread) {
  LinkPair pair;
  int result = -1;
  std::thread receiver([&] {
    Bytes buffer(38);
    result = pair.link->Receive(buffer, kLongWaitMs * 6);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Called from another thread while Receive waits up to 60 s; Receive must then return 0.
  pair.link->Shut();
  receiver.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(pair.link->IsConnected());
}

// One thread sends requests while another receives the answers, as a download does.
TEST(ByteLink, OneThreadSendsWhileAnotherReceives) {
  LinkPair pair;
  constexpr int kFrames = 500;
  std::thread echo([&] {
    for (int i = 0; i < kFrames; ++i) {
      const Bytes frame = pair.PeerReads(6);
      if (frame.size() != 6) return;
      pair.PeerWrites(frame);
    }
  });
  std::thread sender([&] {
    for (int i = 0; i < kFrames; ++i) {
      // Byte 4 carries i cut to 8 bits, so the echoed order can be checked.
      const Bytes frame{0x55, 0xAA, 0xFA, 0, static_cast<std::uint8_t>(i), 1};
      if (!pair.link->Send(frame)) return;
    }
  });
  Bytes received, buffer(4200);
  // Receive may split or join frames, so bytes are collected until all 500 × 6 = 3000 have
  // arrived.
  while (received.size() < kFrames * 6u && pair.link->IsConnected()) {
    const int n = pair.link->Receive(buffer, kLongWaitMs);
    if (n <= 0) break;
    received.insert(received.end(), buffer.begin(), buffer.begin() + n);
  }
  sender.join();
  echo.join();
  ASSERT_EQ(received.size(), kFrames * 6u);
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(received[i * 6u + 4], static_cast<std::uint8_t>(i));
}

}  // namespace
}  // namespace nivarel::bluetooth
