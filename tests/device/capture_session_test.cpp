#include "device/capture_session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "session_rig.h"

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::SessionRig;
using test::TestListener;

std::map<int, std::vector<SampleRecord>> OneRecording(int id, int count) {
  std::vector<SampleRecord> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    samples[static_cast<std::size_t>(i)].byId = static_cast<std::uint8_t>(id);
    samples[static_cast<std::size_t>(i)].bySecond = static_cast<std::uint8_t>(i % 60);
  }
  return {{id, samples}};
}

sim::DeviceOptions Options(int type = 2) {
  sim::DeviceOptions options;
  options.deviceType = type;
  options.dataBaudRate = 115200;
  return options;
}

TEST(PortSearch, TriesRememberedThenCp210ThenOtherThenNodesAndRemembersTheAnswer) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyS4", device);
  rig.session.m_strPortName = "gone0";
  FilePort(rig.session.m_ports, "CP2102 USB to UART Bridge Controller (ttyUSB0)");
  FilePort(rig.session.m_ports, "Bluetooth serial port (rfcomm0)");
  FilePort(rig.session.m_ports, "Serial port (ttyS0)");
  FilePort(rig.session.m_ports, "Nameless port");
  rig.AddNodes({"ttyUSB0", "ttyACM0", "ttyS4"});
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kConnected);
  EXPECT_EQ(rig.ports.OpenLog(),
            (std::vector<std::string>{"/dev/gone0", "/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0",
                                      "/dev/ttyS4", "/dev/ttyS4"}));
  EXPECT_EQ(rig.ports.Baud(), 115200u);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "ttyS4");
  EXPECT_EQ(rig.session.m_nFrameCount, 1u);

  // The next search starts on the remembered port and does not write it again.
  rig.settings.WriteString(kDefaultComKey, "other");
  rig.session.m_strPortName = "ttyS4";
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kConnected);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "other");
}

TEST(PortSearch, ReadsTheDeviceNodesAfreshAtEverySearch) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.ports.AddDevice("/dev/ttyUSB1", device);
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kNoPortAnswered);

  // The cable is plugged in after the failed search.
  rig.AddNodes({"ttyUSB0"});
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kConnected);
  rig.session.StopTransfer();

  // It comes back under another number; the remembered port only costs one failed open.
  rig.RemoveNode("ttyUSB0");
  rig.AddNodes({"ttyUSB1"});
  rig.ports.RefuseOpen("/dev/ttyUSB0", ENOENT);
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kConnected);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "ttyUSB1");
}

TEST(LinkChoice, IsOneFlagForEveryCaptureOfTheProgram) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  test::SimulatedBluetooth bluetooth(device, 115200);
  TestListener radioListener;
  // "Find bluetooth radio" runs on its own; the capture opened after it uses the library.
  CaptureSession radio(rig.ports, bluetooth, rig.linkChoice, rig.clock, rig.store, rig.settings,
                       radioListener);
  ASSERT_TRUE(radio.OnFindBluetoothRadio());
  EXPECT_FALSE(rig.linkChoice.IsSerial());
  EXPECT_FALSE(rig.session.link().IsSerial());
  rig.linkChoice.g_bSerialLink = 1;  // New Data Capture
  EXPECT_TRUE(radio.link().IsSerial());
}

TEST(PortSearch, NoAnswerNamesAPortRefusedForLackOfPermission) {
  SessionRig rig;
  rig.ports.RefuseOpen("/dev/ttyUSB0", EACCES);
  rig.ports.RefuseOpen("/dev/ttyUSB1", EACCES);
  rig.AddNodes({"ttyACM0", "ttyUSB0", "ttyUSB1"});
  EXPECT_FALSE(rig.session.BeginCapture());
  const auto shown = rig.listener.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, MessageId::kNoComOrPowerOff);
  EXPECT_EQ(shown[0].note, "\n" + PermissionNote("ttyUSB0"));

  SessionRig quiet;
  quiet.AddNodes({"ttyACM0"});
  EXPECT_FALSE(quiet.session.BeginCapture());
  EXPECT_EQ(quiet.listener.Messages().at(0).note, "");
}

TEST(PortSearch, NoiseBeforeTheVersionReplyFailsTheProbe) {
  SessionRig rig;
  sim::DeviceOptions options = Options();
  options.faults.garbageBeforeFirstReply = 3;
  sim::SimDevice device(options, OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strPortName = "ttyUSB0";
  rig.session.ConnectForCapture();
  EXPECT_EQ(rig.session.m_nConnectState, kNoPortAnswered);
}

TEST(Capture, DeviceWithoutDataIsReportedAndStopped) {
  SessionRig rig;
  sim::SimDevice device(Options(), {});
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strPortName = "ttyUSB0";
  EXPECT_FALSE(rig.session.BeginCapture());
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kNoData});
  EXPECT_FALSE(rig.ports.IsOpen());
  EXPECT_EQ(test::CommandBytes(device.CommandLog().back()),
            test::CommandBytes(BuildCommand(CMD_STOP, 0, 0)));
}

TEST(Delete, ForgetsTheIdOnTheFirstDeviceThatAnswers) {
  SessionRig rig;
  auto recordings = OneRecording(3, 20);
  recordings.merge(OneRecording(4, 5));
  sim::SimDevice device(Options(), recordings);
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.AddNodes({"ttyUSB0"});
  EXPECT_TRUE(rig.session.ConnectForDelete(3, 1));
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kDeviceDataCleared});
  EXPECT_EQ(rig.listener.Deleting(), (std::vector<bool>{true, false}));
  EXPECT_EQ(device.Recordings().count(3), 0u);
  EXPECT_EQ(device.Recordings().count(4), 1u);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "ttyUSB0");
  EXPECT_FALSE(rig.ports.IsOpen());
}

TEST(Delete, DeviceWithoutDataGetsNoDeleteCommand) {
  SessionRig rig;
  sim::SimDevice device(Options(), {});
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strPortName = "ttyUSB0";
  EXPECT_FALSE(rig.session.ConnectForDelete(0, 0));
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kNoData});
  for (const CommandFrame& command : device.CommandLog()) EXPECT_NE(command[2], CMD_DELETE_DATA);
}

TEST(SetClock, ReachesTheDeviceOrReportsNoPort) {
  SessionRig rig;
  sim::SimDevice device(Options(3), OneRecording(1, 1));
  rig.ports.AddDevice("/dev/rfcomm0", device);
  rig.session.m_strPortName = "rfcomm0";
  const std::uint32_t w = ClockWord({2010, 5, 28, 14, 30, 45});
  EXPECT_TRUE(rig.session.ConnectForClock(w));
  EXPECT_EQ(device.LastClockWord(), w);
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kSetClockSucceeded});

  SessionRig nobody;
  EXPECT_FALSE(nobody.session.ConnectForClock(w));
  EXPECT_EQ(nobody.listener.MessageIds(), std::vector{MessageId::kNoComOrPowerOff});
}

TEST(DataInfoList, LineLayout) {
  EXPECT_EQ(DataInfoLine(7, 123), "ID   7     total        123 Groups");
  EXPECT_EQ(DataInfoLine(127, 259200), "ID 127     total     259200 Groups");
}

}  // namespace
}  // namespace nivarel
