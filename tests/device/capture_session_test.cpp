/*
 * Tests CaptureSession's port search and its download, delete and set-clock operations against
 * simulated devices through SessionRig. SessionRig bundles the session with a fake port table,
 * device nodes, a settings file, a listener and a clock. Tests register sim::SimDevice objects on
 * fake port paths, add the device nodes the search sweeps, and start an operation. They then wait
 * on the listener for that operation to finish and inspect the port open log, the port remembered
 * in settings, the messages shown and the device's command log. Several tests set the session's
 * m_strDefaultCom directly so the search begins on a given port. Clearing the listener's
 * answerAtOnce holds each message until AnswerMessage is called with its ticket, which lets tests
 * cancel an operation or check the order of its steps part way through.
 */
#include "device/capture_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>

#include "session_rig.h"

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::DataInfoLine;
using test::SessionRig;
using test::TestListener;

// Gives count samples with the same byId and bySecond running 0 to 59 and repeating. The map is
// keyed by ID, so two of these can be merged into one device with two recordings.
std::map<int, std::vector<SampleRecord>> OneRecording(int id, int count) {
  std::vector<SampleRecord> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    samples[static_cast<std::size_t>(i)].byId = static_cast<std::uint8_t>(id);
    samples[static_cast<std::size_t>(i)].bySecond = static_cast<std::uint8_t>(i % 60);
  }
  return {{id, samples}};
}

// Type 2 is the default. The data rate of 115200 is what a successful capture is expected to set
// on the port.
sim::DeviceOptions Options(int type = 2) {
  sim::DeviceOptions options;
  options.deviceType = type;
  options.dataBaudRate = 115200;
  return options;
}

// The expected open order is the remembered port, then the CP2102 bridge, then the other filed
// serial port, then the nodes not yet tried. The Bluetooth and nameless entries and the
// already-tried ttyUSB0 are not opened, and ttyS4, the port that answers, appears twice.
TEST(PortSearch, TriesRememberedThenCp210ThenOtherThenNodesAndRemembersTheAnswer) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyS4", device);
  rig.session.m_strDefaultCom = "gone0";
  FilePort(rig.session.m_ports, "CP2102 USB to UART Bridge Controller (ttyUSB0)");
  FilePort(rig.session.m_ports, "Bluetooth serial port (rfcomm0)");
  FilePort(rig.session.m_ports, "Serial port (ttyS0)");
  FilePort(rig.session.m_ports, "Nameless port");
  rig.AddNodes({"ttyUSB0", "ttyACM0", "ttyS4"});
  const OperationResult connected = rig.Capture();
  EXPECT_EQ(connected.connectState, kConnected);
  EXPECT_EQ(connected.frameCount, 1u);
  EXPECT_EQ(rig.ports.Baud(), 115200u);
  rig.listener.WaitFor(DeviceOperation::kCaptureDone);
  EXPECT_EQ(rig.ports.OpenLog(),
            (std::vector<std::string>{"/dev/gone0", "/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0",
                                      "/dev/ttyS4", "/dev/ttyS4"}));
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "ttyS4");

  // The next search starts on the remembered port and does not write it again.
  rig.settings.WriteString(kDefaultComKey, "other");
  // Settings now hold "other", yet the session still starts on the port it remembered. Since it
  // finds the device there, it is expected to leave the setting as it is.
  EXPECT_EQ(rig.Capture().connectState, kConnected);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "other");
  rig.listener.WaitFor(DeviceOperation::kCaptureDone);  // the device goes before the session
}

// A port that cannot be remembered is said so; the download goes on.
TEST(PortSearch, APortThatCannotBeRememberedIsReported) {
  SessionRig rig;
  // A folder at the settings file's path makes writing that file fail. The capture still connects
  // and reports kSettingsNotSaved among its messages.
  std::filesystem::create_directory(rig.settings.path());  // no file can be written there
  sim::SimDevice device(Options(), OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyS4", device);
  rig.AddNodes({"ttyS4"});
  EXPECT_EQ(rig.Capture().connectState, kConnected);
  rig.listener.WaitFor(DeviceOperation::kCaptureDone);
  const auto ids = rig.listener.MessageIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), MessageId::kSettingsNotSaved), ids.end());
}

// A device switched on after a failed search, on a port outside the sweep (a pseudo-terminal, an
// rfcomm port bound later), is found by the next search of every operation.
TEST(PortSearch, EverySearchAsksTheRememberedPortFirstAlsoAfterAFailedOne) {
  const std::uint32_t w = ClockWord({2010, 5, 28, 14, 30, 45});
  // Each lambda returns true only when its operation finished successfully, so the same loop
  // checks all three.
  const std::pair<const char*, std::function<bool(SessionRig&)>> operations[] = {
      {"download",
       [](SessionRig& rig) {
         if (rig.Capture().connectState != kConnected) return false;
         rig.listener.WaitFor(DeviceOperation::kCaptureDone);
         return true;
       }},
      {"delete",
       [](SessionRig& rig) {
         rig.session.Delete(0, 0);
         return rig.listener.WaitFor(DeviceOperation::kDelete).succeeded;
       }},
      {"set clock",
       [w](SessionRig& rig) {
         rig.session.SetClock(w);
         return rig.listener.WaitFor(DeviceOperation::kSetClock).succeeded;
       }},
  };
  // Each operation gets a fresh rig, so nothing remembered carries over from one to the next.
  for (const auto& [name, run] : operations) {
    SessionRig rig;
    sim::SimDevice device(Options(), OneRecording(1, 10));
    // The remembered port is not among the swept nodes, so the only way it can be reached is by
    // being tried first.
    rig.session.m_strDefaultCom = "pts/7";
    // A silent port opens but never answers, so the first run fails after trying it last.
    rig.ports.AddSilentPort("/dev/ttyUSB0");
    rig.AddNodes({"ttyUSB0"});
    EXPECT_FALSE(run(rig)) << name;
    EXPECT_EQ(rig.ports.OpenLog().back(), "/dev/ttyUSB0") << name;

    rig.ports.AddDevice("/dev/pts/7", device);  // switched on
    // Marks where the second search's opens begin in the log, so the next check can see which port
    // it opened first.
    const std::size_t opened = rig.ports.OpenLog().size();
    EXPECT_TRUE(run(rig)) << name;
    EXPECT_EQ(rig.ports.OpenLog().at(opened), "/dev/pts/7") << name;
    // After a download the setting is expected to stay empty. After delete and set clock it is
    // expected to hold pts/7.
    EXPECT_EQ(rig.settings.ReadDefaultCom(), name == std::string("download") ? "" : "pts/7");
  }
}

TEST(PortSearch, ReadsTheDeviceNodesAfreshAtEverySearch) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.ports.AddDevice("/dev/ttyUSB1", device);
  // No node exists yet, so the sweep finds nothing even though devices sit on both ports.
  EXPECT_EQ(rig.Capture().connectState, kNoPortAnswered);

  // The cable is plugged in after the failed search.
  rig.AddNodes({"ttyUSB0"});
  // The download runs to its end and yields one data-info line: ID 1 with 10 samples.
  EXPECT_EQ(rig.CaptureToTheEnd(), std::vector{DataInfoLine(1, 10)});

  // It comes back under another number; the remembered port only costs one failed open.
  rig.RemoveNode("ttyUSB0");
  rig.AddNodes({"ttyUSB1"});
  // ENOENT on the remembered port costs one failed open. The sweep then finds ttyUSB1 and
  // remembers it instead.
  rig.ports.RefuseOpen("/dev/ttyUSB0", ENOENT);
  EXPECT_EQ(rig.Capture().connectState, kConnected);
  EXPECT_EQ(rig.settings.ReadDefaultCom(), "ttyUSB1");
  rig.listener.WaitFor(DeviceOperation::kCaptureDone);  // the device goes before the session
}

TEST(LinkChoice, IsOneFlagForEveryCaptureOfTheProgram) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 10));
  test::SimulatedBluetooth bluetooth(device, 115200);
  // "Find bluetooth radio" is a command of its own; the capture opened after it uses the library.
  ASSERT_TRUE(FindBluetoothRadio(bluetooth, rig.linkChoice));
  EXPECT_FALSE(rig.session.link().IsSerial());
  rig.session.Cancel();
  rig.listener.WaitFor(DeviceOperation::kCancel);
  EXPECT_TRUE(rig.linkChoice.IsSerial());
}

TEST(PortSearch, NoAnswerNamesAPortRefusedForLackOfPermission) {
  SessionRig rig;
  // Two ports refuse with EACCES. The single no-answer message gets a note, after a newline,
  // naming only the first of them, ttyUSB0.
  rig.ports.RefuseOpen("/dev/ttyUSB0", EACCES);
  rig.ports.RefuseOpen("/dev/ttyUSB1", EACCES);
  rig.AddNodes({"ttyACM0", "ttyUSB0", "ttyUSB1"});
  EXPECT_FALSE(rig.Capture().transferRunning);
  const auto shown = rig.listener.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, MessageId::kNoComOrPowerOff);
  EXPECT_EQ(shown[0].note, "\n" + PermissionNote("ttyUSB0"));

  // With no refusal the same message carries an empty note.
  SessionRig quiet;
  quiet.AddNodes({"ttyACM0"});
  EXPECT_FALSE(quiet.Capture().transferRunning);
  EXPECT_EQ(quiet.listener.Messages().at(0).note, "");
}

// The device names a rate its port cannot run: it is there, and the message says what is wrong.
TEST(PortSearch, ARateThePortRefusesIsReportedAsSuchByEveryOperation) {
  // These lambdas check their own results, because every operation is expected to fail here.
  const std::pair<const char*, std::function<void(SessionRig&)>> operations[] = {
      {"download", [](SessionRig& rig) { EXPECT_FALSE(rig.Capture().transferRunning); }},
      {"delete",
       [](SessionRig& rig) {
         rig.session.Delete(0, 0);
         EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kDelete).succeeded);
       }},
      {"set clock",
       [](SessionRig& rig) {
         rig.session.SetClock(ClockWord({2010, 5, 28, 14, 30, 45}));
         EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kSetClock).succeeded);
       }},
  };
  for (const auto& [name, run] : operations) {
    SessionRig rig;
    sim::DeviceOptions options = Options();
    // The device asks for 256000 baud and the port refuses that rate. Each operation must show
    // exactly one kRateRefused message, with the port and rate as its note.
    options.dataBaudRate = 256000;
    sim::SimDevice device(options, OneRecording(1, 10));
    rig.ports.AddDevice("/dev/ttyUSB0", device);
    rig.ports.RefuseRate(256000);
    rig.AddNodes({"ttyUSB0"});
    run(rig);
    const auto shown = rig.listener.Messages();
    ASSERT_EQ(shown.size(), 1u) << name;
    EXPECT_EQ(shown[0].id, MessageId::kRateRefused) << name;
    EXPECT_EQ(shown[0].note, " ttyUSB0, 256000 baud") << name;
  }
}

TEST(PortSearch, NoiseBeforeTheVersionReplyFailsTheProbe) {
  SessionRig rig;
  sim::DeviceOptions options = Options();
  // Three bytes of noise ahead of the version reply fail the probe, so even the remembered port
  // counts as not answering.
  options.faults.garbageBeforeFirstReply = 3;
  sim::SimDevice device(options, OneRecording(1, 10));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strDefaultCom = "ttyUSB0";
  EXPECT_EQ(rig.Capture().connectState, kNoPortAnswered);
}

TEST(Capture, DeviceWithoutDataIsReportedAndStopped) {
  SessionRig rig;
  // With no recordings the session connects and shows only kNoData. It closes the port, and the
  // last command it sends is a stop with zero arguments.
  sim::SimDevice device(Options(), {});
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strDefaultCom = "ttyUSB0";
  const OperationResult result = rig.Capture();
  EXPECT_EQ(result.connectState, kConnectedNoData);
  EXPECT_FALSE(result.transferRunning);
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kNoData});
  EXPECT_FALSE(rig.ports.IsOpen());
  EXPECT_EQ(test::CommandBytes(device.CommandLog().back()),
            test::CommandBytes(BuildCommand(CMD_STOP, 0, 0)));
}

TEST(Capture, CancelCutsTheSearchShortAndShowsNothing) {
  SessionRig rig;
  // Forty silent ports make a long search, so the cancel below lands in the middle of it.
  for (int n = 0; n < 40; ++n) rig.ports.AddSilentPort("/dev/ttyUSB" + std::to_string(n));
  for (int n = 0; n < 40; ++n) rig.AddNodes({("ttyUSB" + std::to_string(n)).c_str()});
  rig.session.Start();
  while (rig.ports.OpenLog().empty()) std::this_thread::yield();
  rig.session.Cancel();
  rig.listener.WaitFor(DeviceOperation::kCancel);
  // Fewer than 10 of the 40 ports opened shows that the cancel cut the sweep short.
  EXPECT_LT(rig.ports.OpenLog().size(), 10u);
  EXPECT_TRUE(rig.listener.Messages().empty());
  EXPECT_EQ(rig.listener.Operations(),
            (std::vector{DeviceOperation::kCapture, DeviceOperation::kCancel}));
  EXPECT_FALSE(rig.ports.IsOpen());
}

TEST(Delete, ForgetsTheIdOnTheFirstDeviceThatAnswers) {
  SessionRig rig;
  auto recordings = OneRecording(3, 20);
  // The device holds recordings 3 and 4. Deleting 3 must leave 4 in place.
  recordings.merge(OneRecording(4, 5));
  sim::SimDevice device(Options(), recordings);
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.AddNodes({"ttyUSB0"});
  rig.session.Delete(3, 1);
  EXPECT_TRUE(rig.listener.WaitFor(DeviceOperation::kDelete).succeeded);
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kDeviceDataCleared});
  // The listener is told deleting starts (true) and later ends (false).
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
  rig.session.m_strDefaultCom = "ttyUSB0";
  rig.session.Delete(0, 0);
  EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kDelete).succeeded);
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kNoData});
  // Byte 2 of each command frame holds the command code. No frame may carry the delete command.
  for (const CommandFrame& command : device.CommandLog()) EXPECT_NE(command[2], CMD_DELETE_DATA);
}

TEST(Delete, CancelEndsTheWaitForTheAcknowledgement) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(3, 20));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  // Replies to delete are dropped, so the session waits for an acknowledgement that never comes.
  rig.ports.LoseRepliesTo(CMD_DELETE_DATA);
  rig.session.m_strDefaultCom = "ttyUSB0";
  rig.session.Delete(3, 0);
  // Waiting for the deleting notice makes sure the cancel arrives while the acknowledgement is
  // awaited.
  rig.listener.WaitForDeleting();
  rig.session.Cancel();
  EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kDelete).succeeded);
  rig.listener.WaitFor(DeviceOperation::kCancel);
  EXPECT_EQ(rig.listener.Deleting(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(rig.listener.Messages().empty());  // no "Delete Data Error !" after a cancel
}

// The device takes the second stop command only after the pause, also when the user cancels
// while a delete waits for its acknowledgement or a set-clock for its message box.
TEST(StopProcedure, ACancelKeepsThePauseBetweenTheTwoStopCommands) {
  // true cancels during a delete's wait for its acknowledgement. false cancels while a set-clock
  // message waits for its box.
  for (const bool deleting : {true, false}) {
    SessionRig rig;
    sim::SimDevice device(Options(), OneRecording(3, 20));
    rig.ports.AddDevice("/dev/ttyUSB0", device);
    // Stamping writes with the rig's clock records the time of each frame, so the gap between the
    // two stops can be measured.
    rig.ports.StampWrites(rig.clock);
    rig.session.m_strDefaultCom = "ttyUSB0";
    if (deleting) {
      rig.ports.LoseRepliesTo(CMD_DELETE_DATA);
      rig.session.Delete(3, 0);
      rig.listener.WaitForDeleting();
    } else {
      rig.listener.answerAtOnce = false;
      rig.session.SetClock(ClockWord({2010, 5, 28, 14, 30, 45}));
      rig.listener.WaitForMessages(1);  // "Set Date and Time Succeed !" waits for its box
    }
    rig.session.Cancel();
    rig.listener.WaitFor(DeviceOperation::kCancel);
    const std::vector<std::uint64_t> stops = rig.ports.WriteTimes(CMD_STOP);
    // Exactly two stop frames, at least 500 apart on the rig's clock.
    ASSERT_EQ(stops.size(), 2u) << deleting;
    EXPECT_GE(stops[1] - stops[0], 500u) << deleting;
  }
}

TEST(SetClock, ReachesTheDeviceOrReportsNoPort) {
  SessionRig rig;
  // Device type 3 is reached on the remembered rfcomm0. The clock word must arrive at the device
  // unchanged.
  sim::SimDevice device(Options(3), OneRecording(1, 1));
  rig.ports.AddDevice("/dev/rfcomm0", device);
  rig.session.m_strDefaultCom = "rfcomm0";
  const std::uint32_t w = ClockWord({2010, 5, 28, 14, 30, 45});
  rig.session.SetClock(w);
  EXPECT_TRUE(rig.listener.WaitFor(DeviceOperation::kSetClock).succeeded);
  EXPECT_EQ(device.LastClockWord(), w);
  EXPECT_EQ(rig.listener.MessageIds(), std::vector{MessageId::kSetClockSucceeded});

  // A rig with no ports or nodes answers nothing, so set clock fails with kNoComOrPowerOff.
  SessionRig nobody;
  nobody.session.SetClock(w);
  EXPECT_FALSE(nobody.listener.WaitFor(DeviceOperation::kSetClock).succeeded);
  EXPECT_EQ(nobody.listener.MessageIds(), std::vector{MessageId::kNoComOrPowerOff});
}

TEST(SetClock, EachMessageWaitsForItsOwnBoxThenTheStopFollows) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 1));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  // Writing the high half of the clock word fails, which brings kWriteComFailed and then
  // kSetClockError.
  rig.ports.FailWritesOf(CMD_SET_CLOCK_HIGH);
  rig.session.m_strDefaultCom = "ttyUSB0";
  rig.listener.answerAtOnce = false;
  rig.session.SetClock(ClockWord({2010, 5, 28, 14, 30, 45}));
  rig.listener.WaitForMessages(1);
  const auto first = rig.listener.Messages().at(0);
  EXPECT_EQ(first.id, MessageId::kWriteComFailed);
  // A ticket matching no open box is ignored. The short sleep gives a wrong advance time to show
  // before the count is checked.
  rig.session.AnswerMessage(first.ticket + 7);  // no box of that number: nothing goes on
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(rig.listener.Messages().size(), 1u);
  // The command count taken here shows that nothing is sent while the second box is still open.
  const std::size_t commands = device.CommandLog().size();
  rig.session.AnswerMessage(first.ticket);
  rig.listener.WaitForMessages(2);
  const auto second = rig.listener.Messages().at(1);
  EXPECT_EQ(second.id, MessageId::kSetClockError);
  EXPECT_EQ(device.CommandLog().size(), commands);  // the stop waits for the box too
  rig.session.AnswerMessage(second.ticket);
  EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kSetClock).succeeded);
  EXPECT_EQ(test::CommandBytes(device.CommandLog().back()),
            test::CommandBytes(BuildCommand(CMD_STOP, 0, 0)));
}

TEST(SetClock, WithoutAClockWordOnlyTheStopProcedureRuns) {
  SessionRig rig;
  sim::SimDevice device(Options(), OneRecording(1, 1));
  rig.ports.AddDevice("/dev/ttyUSB0", device);
  rig.session.m_strDefaultCom = "ttyUSB0";
  rig.session.SetClock(std::nullopt);
  EXPECT_FALSE(rig.listener.WaitFor(DeviceOperation::kSetClock).succeeded);
  // Without a clock word no port is opened, so no frame is sent and no message is shown.
  EXPECT_TRUE(device.CommandLog().empty());  // no port was open to carry the stop
  EXPECT_TRUE(rig.listener.Messages().empty());
}

}  // namespace
}  // namespace nivarel
