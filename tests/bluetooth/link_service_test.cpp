/*
 * Drives LinkService against the fakes. Choose picks a paired device and connects it over a socket
 * pair while a wait is shown. Send and Receive then move bytes through that socket, with the test
 * playing the device at the peer end. A refusal makes Choose return 0 with the reason told, a
 * second Choose closes the first link, and a peer hang-up drops IsConnected to 0.
 */
#include "bluetooth/link_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fakes.h"

namespace nivarel::bluetooth {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Oximeter;

constexpr int kServiceWaitMs = 10000;

struct ServiceRig {
  test::PairSource source;
  test::RecordingInterface ui;
  std::string address;
  // Declared last, so source, ui and address exist before the service is built; the lambda reads
  // address only when called, so a test may set it after construction.
  LinkService service{source, ui, [this] { return address; }};
};

TEST(LinkService, ConnectsTheChosenDeviceAndCarriesBytesBothWays) {
  ServiceRig rig;
  rig.source.devices.value = {Oximeter("00:11:22:33:44:55"), Oximeter("00:11:22:33:44:66")};
  rig.address = "00:11:22:33:44:66";
  // With canChoose false the interface is not asked, and the device whose address the lambda
  // returns, the second of two, is the one connected.
  ASSERT_EQ(rig.service.Choose(), 1);
  EXPECT_EQ(rig.source.connected, std::vector<std::string>{"00:11:22:33:44:66"});
  EXPECT_EQ(rig.ui.waits,
            (std::vector<std::string>{"begin Connecting to Oximeter (00:11:22:33:44:66)...",
                                      "responsive", "end"}));
  EXPECT_EQ(rig.service.IsConnected(), 1);

  const Bytes version{0x55, 0xAA, 0xFD, 0x00, 0x00, 0xFD};
  EXPECT_EQ(rig.service.Send(version.data(), 6), 1);
  Bytes got(6);
  ASSERT_EQ(::read(rig.source.Peer(), got.data(), got.size()), 6);
  EXPECT_EQ(got, version);
  ASSERT_EQ(::write(rig.source.Peer(), version.data(), 3), 3);
  Bytes buffer(38);
  // Only three bytes are waiting, and Receive returns those three without filling the 38-byte
  // buffer.
  EXPECT_EQ(rig.service.Receive(buffer.data(), 38, kServiceWaitMs), 3);
  EXPECT_TRUE(rig.ui.told.empty());
}

TEST(LinkService, EachRefusalIsToldAndLeavesNoLink) {
  ServiceRig noDevices;
  noDevices.source.devices.error = "No Bluetooth adapter was found";
  EXPECT_EQ(noDevices.service.Choose(), 0);
  EXPECT_EQ(noDevices.ui.told, std::vector<std::string>{"No Bluetooth adapter was found"});
  EXPECT_EQ(noDevices.service.IsConnected(), 0);

  ServiceRig failedConnect;
  failedConnect.source.devices.value = {Oximeter("00:11:22:33:44:55")};
  failedConnect.source.connectError = "did not answer";
  EXPECT_EQ(failedConnect.service.Choose(), 0);
  EXPECT_EQ(failedConnect.ui.told, std::vector<std::string>{"did not answer"});
  EXPECT_EQ(failedConnect.ui.waits.back(), "end");  // the wait is gone before the message
  EXPECT_EQ(failedConnect.service.IsConnected(), 0);

  ServiceRig cancelled;
  cancelled.source.devices.value = {Oximeter("00:11:22:33:44:55"), Oximeter("00:11:22:33:44:66")};
  cancelled.ui.canChoose = true;
  // pick is left empty, so the chooser answers as if cancelled: Choose returns 0 without calling
  // Connect, and nothing is told.
  EXPECT_EQ(cancelled.service.Choose(), 0);
  EXPECT_TRUE(cancelled.ui.told.empty());
  EXPECT_TRUE(cancelled.source.connected.empty());
}

TEST(LinkService, WithoutALinkNothingIsSentOrReceived) {
  ServiceRig rig;
  Bytes buffer(38);
  EXPECT_EQ(rig.service.IsConnected(), 0);
  EXPECT_EQ(rig.service.Send(buffer.data(), 6), 0);
  EXPECT_EQ(rig.service.Receive(buffer.data(), 38, 3), 0);
}

TEST(LinkService, ChoosingAgainEndsTheEarlierLink) {
  ServiceRig rig;
  rig.source.devices.value = {Oximeter("00:11:22:33:44:55")};
  ASSERT_EQ(rig.service.Choose(), 1);
  // Peer() returns the newest pair's far end, so the first one must be saved before choosing
  // again.
  const int firstPeer = rig.source.Peer();
  ASSERT_EQ(rig.service.Choose(), 1);
  char byte = 0;
  EXPECT_EQ(::read(firstPeer, &byte, 1), 0);  // the device sees the first link end
  EXPECT_EQ(rig.service.IsConnected(), 1);
}

// A download's requester sends while its receiver reads and watches the link; the device hangs
// up in the middle and both threads see it.
TEST(LinkService, RequesterAndReceiverThreadsSeeTheDeviceHangUp) {
  ServiceRig rig;
  rig.source.devices.value = {Oximeter("00:11:22:33:44:55")};
  ASSERT_EQ(rig.service.Choose(), 1);
  const int peer = rig.source.Peer();
  std::atomic<bool> stop{false};
  std::thread requester([&] {
    const Bytes frame{0x55, 0xAA, 0xFA, 0x00, 0x01, 0xFB};
    while (!stop && rig.service.Send(frame.data(), 6) == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::thread device([&] {
    Bytes request(6);
    // Echoes each six-byte request back twenty times, then shuts its end down both ways, which the
    // service sees as a hang-up.
    for (int i = 0; i < 20 && ::read(peer, request.data(), 6) > 0; ++i) {
      ASSERT_EQ(::write(peer, request.data(), 6), 6);
    }
    ::shutdown(peer, SHUT_RDWR);
  });
  std::size_t received = 0;
  Bytes buffer(4200);
  // Each Receive waits at most 50 ms, so IsConnected is checked often; 20 echoes of 6 bytes make
  // the 120 bytes expected.
  while (rig.service.IsConnected() == 1) {
    received += static_cast<std::size_t>(rig.service.Receive(buffer.data(), 4200, 50));
  }
  // stop is set only after the link is down, so the requester ends even if its last Send had not
  // failed.
  stop = true;
  requester.join();
  device.join();
  EXPECT_EQ(received, 20u * 6u);
  EXPECT_EQ(rig.service.IsConnected(), 0);
}

}  // namespace
}  // namespace nivarel::bluetooth
