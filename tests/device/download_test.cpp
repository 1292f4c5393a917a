/*
 * Drives CaptureSession through whole downloads from a simulated device, over SimulatedPorts or
 * SimulatedBluetooth. DownloadRig adds the device to SessionRig's fakes and adds helpers that
 * count requests per frame index, count stop commands and read back what the store holds. Fault
 * options on the device or the ports produce silence, early end status, stray bytes, oversized
 * reads, failed writes and dropped links. Stop and Cancel are pressed at set points of the
 * transfer. Messages from the requester and from the device thread can arrive in either order, so
 * those tests compare sorted message lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "demo_recording.h"
#include "device/capture_session.h"
#include "session_rig.h"

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::DataInfoLine;

// The device is a member of this derived struct, while the session lives in the SessionRig base.
struct DownloadRig : test::SessionRig {
  DownloadRig(sim::DeviceOptions options, std::map<int, std::vector<SampleRecord>> recordings)
      : device(options, std::move(recordings)) {
    ports.AddDevice("/dev/ttyUSB0", device);
    session.m_strDefaultCom = "ttyUSB0";
  }
  // The session's threads use the device, which goes before the session does.
  ~DownloadRig() {
    // Waiting for the cancel to be reported ensures no session thread is still using device when
    // members are destroyed.
    session.Cancel();
    listener.WaitFor(DeviceOperation::kCancel);
  }

  // Counts logged commands whose command byte is CMD_READ_FRAME and whose index, decoded for the
  // store's device type, is this one. A retry therefore counts twice.
  int RequestsFor(std::uint16_t index) const {
    return static_cast<int>(std::count_if(
        device.CommandLog().begin(), device.CommandLog().end(), [&](const CommandFrame& c) {
          return c[2] == CMD_READ_FRAME &&
                 sim::RequestedFrameIndex(c, store.g_nDeviceType) == index;
        }));
  }
  // Counts only exact stop commands with both arguments zero.
  long StopCommands() const {
    const auto& log = device.CommandLog();
    return std::count(log.begin(), log.end(), BuildCommand(CMD_STOP, 0, 0));
  }
  // Sums the samples received across all IDs, however the transfer ended.
  int Received() const {
    int total = 0;
    for (int count : store.g_nIdSampleCount) total += count;
    return total;
  }
  // SelectRecording changes the store's current view; only the first g_nSampleCount entries of
  // g_Samples belong to that ID.
  std::vector<SampleRecord> Shown(int id) {
    store.SelectRecording(id);
    return {store.g_Samples.begin(), store.g_Samples.begin() + store.g_nSampleCount};
  }

  sim::SimDevice device;
};

// With 64 groups per frame, the 300- and 200-sample recordings span several frames.
sim::DeviceOptions DownloadDevice(int type, int groupsPerFrame = 64) {
  sim::DeviceOptions options;
  options.deviceType = type;
  options.groupsPerFrame = groupsPerFrame;
  return options;
}

// ID 5's recording is built with extra arguments, so its samples differ from ID 2's as well as its
// length.
std::map<int, std::vector<SampleRecord>> TwoRecordings(int first = 300, int second = 200) {
  return {{2, MakeDemoRecording(2, first)}, {5, MakeDemoRecording(5, second, {}, 9)}};
}

// A clean download shows just the connect message that carries the frame count.
const std::vector<MessageId> kConnectedOnly{MessageId::kConnectSucceedTotal};

TEST(Download, BringsEveryIdInDisplayOrderForEachDeviceType) {
  for (int type : {1, 2, 3, 4, 11}) {
    SCOPED_TRACE("device type " + std::to_string(type));
    DownloadRig rig(DownloadDevice(type), TwoRecordings());
    const int frames = rig.device.FrameCount();
    const auto lines = rig.CaptureToTheEnd();
    EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
    EXPECT_EQ(rig.Shown(2), MakeDemoRecording(2, 300));
    EXPECT_EQ(rig.Shown(5), MakeDemoRecording(5, 200, {}, 9));
    // Every frame is asked for exactly once: no retries and no skipped index.
    for (int i = 0; i < frames; ++i) EXPECT_EQ(rig.RequestsFor(static_cast<std::uint16_t>(i)), 1);
    const auto progress = rig.listener.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), static_cast<std::uint32_t>(frames));
    EXPECT_EQ(rig.listener.MessageIds(), kConnectedOnly);
    // The frame count goes into the message note; the next test shows its words come from the
    // string table.
    EXPECT_EQ(rig.listener.Messages().at(0).note, " " + std::to_string(frames) + " Frames!");
    EXPECT_FALSE(rig.ports.IsOpen());
  }
}

// The strings file reaches the words the session builds into its lines and its message.
TEST(Download, LinesAndTheFrameCountSpeakTheStringTable) {
  DownloadRig rig(DownloadDevice(2), TwoRecordings());
  // Key 140 replaces the word in the message note; keys 146 and 147 replace the words in the data
  // lines.
  rig.strings = StringTable::Parse("140=Rahmen!\n146=gesamt\n147=Gruppen\n");
  const auto lines = rig.CaptureToTheEnd();
  EXPECT_EQ(lines, (std::vector<std::string>{"ID   2     gesamt        300 Gruppen",
                                             "ID   5     gesamt        200 Gruppen"}));
  // The ID can still be read back from a line built with the replaced words.
  EXPECT_EQ(IdOfIdTotalLine(lines.at(1)), 5);
  EXPECT_EQ(rig.listener.Messages().at(0).note,
            " " + std::to_string(rig.device.FrameCount()) + " Rahmen!");
}

TEST(Download, SilentDeviceGetsFourRepeatsThenTimesOutKeepingWhatArrived) {
  sim::DeviceOptions options = DownloadDevice(3);
  // Frames 0 and 1 are answered, so frame 2 is requested once and then repeated four times, which
  // makes five requests. Frame 3 is never reached.
  options.faults.silentFromFrame = 2;
  DownloadRig rig(options, TwoRecordings());
  const auto lines = rig.CaptureToTheEnd();
  EXPECT_EQ(rig.listener.MessageIds(),
            (std::vector{MessageId::kConnectSucceedTotal, MessageId::kReadTimeout}));
  EXPECT_EQ(rig.RequestsFor(2), 5);
  EXPECT_EQ(rig.RequestsFor(3), 0);
  // Two frames of 64 groups, the IDs alternating sample by sample.
  EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 64), DataInfoLine(5, 64)}));
}

TEST(Download, EndStatusEndsTheTransferAfterItsFrame) {
  // Both status values end the transfer the same way. With endStatusFrame 1, frames 0 and 1
  // arrive, which gives 64 groups for each ID.
  for (std::uint16_t status : {0xFFFE, 0xFFFC}) {
    sim::DeviceOptions options = DownloadDevice(2);
    options.faults.endStatusFrame = 1;
    options.faults.endStatus = status;
    DownloadRig rig(options, TwoRecordings());
    rig.ports.LimitReads(100);  // the frame that ends the transfer arrives in pieces
    const auto lines = rig.CaptureToTheEnd();
    EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 64), DataInfoLine(5, 64)}));
    // Index 4 is never asked for once the status has ended the transfer.
    EXPECT_EQ(rig.RequestsFor(4), 0);
    EXPECT_EQ(rig.listener.MessageIds(), kConnectedOnly);
  }
}

TEST(Download, AStrayByteCostsOneSilenceAndTheFrameComesAgain) {
  sim::DeviceOptions options = DownloadDevice(2);
  // The stray byte spoils frame 1's first answer. The frame is asked for twice, and all 500
  // samples still arrive intact.
  options.faults.strayByteBeforeFrame = 1;
  DownloadRig rig(options, TwoRecordings());
  const auto lines = rig.CaptureToTheEnd();
  EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
  EXPECT_EQ(rig.RequestsFor(1), 2);
  EXPECT_EQ(rig.Shown(5), MakeDemoRecording(5, 200, {}, 9));
}

TEST(Download, OneReadOfMoreThanTheBufferEndsTheTransferUnparsed) {
  DownloadRig rig(DownloadDevice(2), TwoRecordings());
  // The zero bytes follow the first frame's answer, so one read holds more than the assembly
  // buffer. Nothing gets parsed, so no lines are produced.
  rig.ports.InjectAfter(CMD_READ_FRAME, Bytes(kAssemblyBufferSize, 0));
  EXPECT_TRUE(rig.CaptureToTheEnd().empty());
  EXPECT_EQ(rig.listener.MessageIdsSorted(),
            (std::vector{MessageId::kReadOutOfBuffer, MessageId::kConnectSucceedTotal}));
}

TEST(Download, AWorkerWaitsForItsBoxAndAStopReleasesIt) {
  DownloadRig rig(DownloadDevice(2), TwoRecordings());
  // Boxes stay open until answered, so the worker that shows one blocks on it.
  rig.listener.answerAtOnce = false;
  // Every frame request fails to send, and the device never sees one.
  rig.ports.FailWritesOf(CMD_READ_FRAME);
  ASSERT_TRUE(rig.Capture().transferRunning);
  rig.listener.WaitForMessages(2);
  // The requester may fail before the device thread shows its box: they come from two threads.
  EXPECT_EQ(rig.listener.MessageIdsSorted(),
            (std::vector{MessageId::kWriteComFailed, MessageId::kConnectSucceedTotal}));
  // Stop must release the blocked worker so the stop can complete and the port is closed.
  rig.session.Stop();
  rig.listener.WaitFor(DeviceOperation::kStop);
  EXPECT_EQ(rig.listener.Operations(),
            (std::vector{DeviceOperation::kCapture, DeviceOperation::kStop}));
  EXPECT_FALSE(rig.ports.IsOpen());
}

TEST(Download, ABoxClosedBeforeItsWorkerWaitsDoesNotHoldTheTransfer) {
  DownloadRig rig(DownloadDevice(2), TwoRecordings());
  rig.listener.answerAtOnce = false;
  // Each box is answered while it is being shown, so it is already closed when its worker begins
  // to wait. The transfer must still end.
  rig.listener.onMessage = [&](const test::TestListener::Shown& shown) {
    rig.session.AnswerMessage(shown.ticket);
  };
  rig.ports.InjectAfter(CMD_READ_FRAME, Bytes(kAssemblyBufferSize, 0));
  EXPECT_TRUE(rig.CaptureToTheEnd().empty());
  // The worker's box and the device thread's come from two threads, in either order.
  EXPECT_EQ(rig.listener.MessageIdsSorted(),
            (std::vector{MessageId::kReadOutOfBuffer, MessageId::kConnectSucceedTotal}));
}

TEST(Download, StopEndsTheTransferKeepingWhatArrivedAndTellsTheDevice) {
  // At 16 groups per frame, 6000 samples make many frames, so the stop lands mid-transfer.
  DownloadRig rig(DownloadDevice(2, 16), TwoRecordings(3000, 3000));
  ASSERT_TRUE(rig.Capture().transferRunning);
  rig.listener.WaitForProgress(3);
  rig.session.Stop();
  rig.listener.WaitFor(DeviceOperation::kStop);
  // The log is measured once the stop is reported and again 50 ms later; any later command would
  // make the sizes differ.
  const std::size_t commands = rig.device.CommandLog().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.device.CommandLog().size(), commands);  // nothing touches the link after
  EXPECT_EQ(rig.StopCommands(), 2);
  // Three progress reports mean at least three 16-group frames arrived, and fewer than all 6000
  // samples shows the transfer was cut short.
  EXPECT_GE(rig.Received(), 3 * 16);
  EXPECT_LT(rig.Received(), 6000);
  EXPECT_EQ(rig.listener.Operations(),
            (std::vector{DeviceOperation::kCapture, DeviceOperation::kStop}));
  EXPECT_FALSE(rig.ports.IsOpen());
  rig.session.Stop();  // nothing runs any more: ignored
}

TEST(Download, CancelStopsTheDeviceKeepsWhatArrivedAndSelectsTheSerialLinkAgain) {
  // Over Bluetooth the session is built by hand from SessionRig's parts, with no serial device
  // registered.
  sim::SimDevice device(DownloadDevice(2, 16), TwoRecordings(3000, 3000));
  test::SimulatedBluetooth bluetooth(device, 115200);
  test::SessionRig rig;
  CaptureSession session(rig.ports, bluetooth, rig.linkChoice, rig.clock, rig.store, rig.settings,
                         rig.strings, rig.listener);
  // This makes the Bluetooth link the chosen link for the session.
  ASSERT_TRUE(FindBluetoothRadio(bluetooth, rig.linkChoice));
  session.Start();
  ASSERT_TRUE(rig.listener.WaitFor(DeviceOperation::kCapture).transferRunning);
  rig.listener.WaitForProgress(3);
  session.Cancel();
  rig.listener.WaitFor(DeviceOperation::kCancel);
  const auto& log = device.CommandLog();
  // Cancel sends the device a single stop command.
  EXPECT_EQ(std::count(log.begin(), log.end(), BuildCommand(CMD_STOP, 0, 0)), 1);
  int received = 0;
  for (int count : rig.store.g_nIdSampleCount) received += count;
  EXPECT_GE(received, 3 * 16);
  // After the cancel, the link choice is back on the serial line.
  EXPECT_TRUE(rig.linkChoice.IsSerial());
  EXPECT_TRUE(rig.ports.OpenLog().empty());
}

TEST(Download, ADoneOnItsWayWhenTheTransferIsStoppedIsIgnored) {
  DownloadRig rig(DownloadDevice(2), TwoRecordings());
  // The listener compares each progress report against this full frame count.
  const auto total = static_cast<std::uint32_t>(rig.device.FrameCount());
  int finalCalls = 0;
  // The receiver's final progress call comes after its last look at the stop flag and before
  // its done call: the user presses Stop right there.
  rig.listener.onProgress = [&](std::uint32_t frames) {
    // Stop is pressed on the second report of the full count.
    if (frames == total && ++finalCalls == 2) rig.session.Stop();
  };
  ASSERT_TRUE(rig.Capture().transferRunning);
  rig.listener.WaitFor(DeviceOperation::kStop);
  EXPECT_EQ(finalCalls, 2);
  // The same two stop commands as a stop pressed mid-transfer.
  EXPECT_EQ(rig.StopCommands(), 2);  // one stop procedure, not a second one
  // A Cancel after that stop is still handled, and it is reported after it.
  rig.session.Cancel();
  rig.listener.WaitFor(DeviceOperation::kCancel);
  EXPECT_EQ(
      rig.listener.Operations(),
      (std::vector{DeviceOperation::kCapture, DeviceOperation::kStop, DeviceOperation::kCancel}));
}

TEST(Download, AFrameNamingEveryIdCostsAFewSamplesEach) {
  std::map<int, std::vector<SampleRecord>> recordings;
  // 127 IDs with one sample each in a 127-group frame, so a single frame names every ID.
  for (int id = 1; id <= 127; ++id) recordings[id] = MakeDemoRecording(id, 1);
  DownloadRig rig(DownloadDevice(2, 127), recordings);
  EXPECT_EQ(rig.CaptureToTheEnd().size(), 127u);
  std::size_t held = 0;
  for (const auto& buffer : rig.store.g_pIdSamples) held += buffer.capacity();
  // Each ID's buffer may hold at most 1024 samples of capacity, 130048 in all, though only one
  // sample arrives per ID.
  EXPECT_LE(held, 127u * 1024u);
}

TEST(Download, OverTheBluetoothLibraryAndEndedWhenItsLinkDrops) {
  sim::SimDevice device(DownloadDevice(2), TwoRecordings());
  test::SimulatedBluetooth bluetooth(device, 115200);
  test::SessionRig rig;
  CaptureSession session(rig.ports, bluetooth, rig.linkChoice, rig.clock, rig.store, rig.settings,
                         rig.strings, rig.listener);
  ASSERT_TRUE(FindBluetoothRadio(bluetooth, rig.linkChoice));
  session.Start();
  ASSERT_TRUE(rig.listener.WaitFor(DeviceOperation::kCapture).transferRunning);
  // The whole download arrives over the Bluetooth link, with one stop command at its end.
  EXPECT_EQ(rig.listener.WaitFor(DeviceOperation::kCaptureDone).lines,
            (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
  EXPECT_TRUE(rig.ports.OpenLog().empty());  // no serial port was touched
  const auto& log = device.CommandLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), BuildCommand(CMD_STOP, 0, 0)), 1);

  sim::DeviceOptions silent = DownloadDevice(2);
  // Frame 1 never gets an answer, so the transfer is still waiting when the link is dropped.
  silent.faults.silentFromFrame = 1;
  sim::SimDevice quiet(silent, TwoRecordings());
  test::SimulatedBluetooth dropping(quiet, 115200);
  test::SessionRig dropRig;
  CaptureSession dropSession(dropRig.ports, dropping, dropRig.linkChoice, dropRig.clock,
                             dropRig.store, dropRig.settings, dropRig.strings, dropRig.listener);
  FindBluetoothRadio(dropping, dropRig.linkChoice);
  dropSession.Start();
  ASSERT_TRUE(dropRig.listener.WaitFor(DeviceOperation::kCapture).transferRunning);
  // From here on, the link reports that it is disconnected, and sends fail.
  dropping.Drop();
  dropRig.listener.WaitFor(DeviceOperation::kCaptureDone);
  // The receiver meets the lost link; the requester too when it was about to send (or it
  // finds its write refused).
  const auto messages = dropRig.listener.MessageIds();
  EXPECT_NE(std::find(messages.begin(), messages.end(), MessageId::kNoConnection), messages.end());
  // Only the connect message, the lost link and a refused write may appear.
  for (MessageId id : messages) {
    EXPECT_TRUE(id == MessageId::kConnectSucceedTotal || id == MessageId::kNoConnection ||
                id == MessageId::kWriteComFailed);
  }
}

}  // namespace
}  // namespace nivarel
