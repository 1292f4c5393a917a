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

// Waits for the end of the download and handles it as the dialog does.
std::vector<std::string> Finish(CaptureSession& session, test::TestListener& listener) {
  listener.WaitForDone();
  return session.OnCaptureDone(listener.DoneTransfer()).value();
}

struct DownloadRig : test::SessionRig {
  DownloadRig(sim::DeviceOptions options, std::map<int, std::vector<SampleRecord>> recordings)
      : device(options, std::move(recordings)) {
    ports.AddDevice("/dev/ttyUSB0", device);
    session.m_strPortName = "ttyUSB0";
  }
  // The workers use the device, which goes before the session does.
  ~DownloadRig() { session.engine().Stop(); }

  std::vector<std::string> RunToTheEnd() {
    if (!session.BeginCapture()) return {};
    return Finish(session, listener);
  }
  int RequestsFor(std::uint16_t index) const {
    return static_cast<int>(std::count_if(
        device.CommandLog().begin(), device.CommandLog().end(), [&](const CommandFrame& c) {
          return c[2] == CMD_READ_FRAME &&
                 sim::RequestedFrameIndex(c, store.g_nDeviceType) == index;
        }));
  }
  std::vector<SampleRecord> Shown(int id) {
    store.SelectRecording(id);
    return {store.g_Samples.begin(), store.g_Samples.begin() + store.g_nSampleCount};
  }

  sim::SimDevice device;
};

sim::DeviceOptions Options(int type, int groupsPerFrame = 64) {
  sim::DeviceOptions options;
  options.deviceType = type;
  options.groupsPerFrame = groupsPerFrame;
  return options;
}

std::map<int, std::vector<SampleRecord>> TwoRecordings(int first = 300, int second = 200) {
  return {{2, MakeDemoRecording(2, first)}, {5, MakeDemoRecording(5, second, {}, 9)}};
}

TEST(Download, BringsEveryIdInDisplayOrderForEachDeviceType) {
  for (int type : {1, 2, 3, 4, 11}) {
    SCOPED_TRACE("device type " + std::to_string(type));
    DownloadRig rig(Options(type), TwoRecordings());
    const int frames = rig.device.FrameCount();
    const auto lines = rig.RunToTheEnd();
    EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
    EXPECT_EQ(rig.Shown(2), MakeDemoRecording(2, 300));
    EXPECT_EQ(rig.Shown(5), MakeDemoRecording(5, 200, {}, 9));
    for (int i = 0; i < frames; ++i) EXPECT_EQ(rig.RequestsFor(static_cast<std::uint16_t>(i)), 1);
    const auto progress = rig.listener.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), static_cast<std::uint32_t>(frames));
    EXPECT_TRUE(rig.listener.WorkerMessages().empty());
    EXPECT_FALSE(rig.ports.IsOpen());
  }
}

TEST(Download, SilentDeviceGetsFourRepeatsThenTimesOutKeepingWhatArrived) {
  sim::DeviceOptions options = Options(3);
  options.faults.silentFromFrame = 2;
  DownloadRig rig(options, TwoRecordings());
  const auto lines = rig.RunToTheEnd();
  EXPECT_EQ(rig.listener.WorkerMessages(), std::vector{MessageId::kReadTimeout});
  EXPECT_EQ(rig.RequestsFor(2), 5);
  EXPECT_EQ(rig.RequestsFor(3), 0);
  // Two frames of 64 groups, the IDs alternating sample by sample.
  EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 64), DataInfoLine(5, 64)}));
}

TEST(Download, EndStatusEndsTheTransferAfterItsFrame) {
  for (std::uint16_t status : {0xFFFE, 0xFFFC}) {
    sim::DeviceOptions options = Options(2);
    options.faults.endStatusFrame = 1;
    options.faults.endStatus = status;
    DownloadRig rig(options, TwoRecordings());
    rig.ports.LimitReads(100);  // the frame that ends the transfer arrives in pieces
    const auto lines = rig.RunToTheEnd();
    EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 64), DataInfoLine(5, 64)}));
    EXPECT_EQ(rig.RequestsFor(4), 0);
    EXPECT_TRUE(rig.listener.WorkerMessages().empty());
  }
}

TEST(Download, AStrayByteCostsOneSilenceAndTheFrameComesAgain) {
  sim::DeviceOptions options = Options(2);
  options.faults.strayByteBeforeFrame = 1;
  DownloadRig rig(options, TwoRecordings());
  const auto lines = rig.RunToTheEnd();
  EXPECT_EQ(lines, (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
  EXPECT_EQ(rig.RequestsFor(1), 2);
  EXPECT_EQ(rig.Shown(5), MakeDemoRecording(5, 200, {}, 9));
}

TEST(Download, OneReadOfMoreThanTheBufferEndsTheTransferUnparsed) {
  DownloadRig rig(Options(2), TwoRecordings());
  rig.session.ConnectForCapture();
  ASSERT_EQ(rig.session.m_nConnectState, kConnected);
  rig.ports.Inject(Bytes(kAssemblyBufferSize + 1, 0));
  rig.session.StartTransfer();
  EXPECT_TRUE(Finish(rig.session, rig.listener).empty());
  EXPECT_EQ(rig.listener.WorkerMessages(), std::vector{MessageId::kReadOutOfBuffer});
}

TEST(Download, StopReleasesAWorkerWaitingForItsMessageBox) {
  DownloadRig rig(Options(2), TwoRecordings());
  rig.listener.answerWorkerMessagesAtOnce = false;
  rig.session.ConnectForCapture();
  rig.ports.FailWrites(true);
  rig.session.StartTransfer();
  rig.listener.WaitForWorkerMessage();
  EXPECT_EQ(rig.listener.WorkerMessages(), std::vector{MessageId::kWriteComFailed});
  rig.session.StopTransfer();
  EXPECT_FALSE(rig.session.engine().IsRunning());
  EXPECT_EQ(rig.listener.DoneCount(), 0);
}

TEST(Download, AMessageBoxClosedBeforeItsWorkerWaitsDoesNotHoldTheTransfer) {
  DownloadRig rig(Options(2), TwoRecordings());
  rig.listener.answerWorkerMessagesAtOnce = false;
  rig.listener.closeBoxAtOnce = [&] { rig.session.engine().AcknowledgeMessage(); };
  rig.session.ConnectForCapture();
  rig.ports.Inject(Bytes(kAssemblyBufferSize + 1, 0));
  rig.session.StartTransfer();
  EXPECT_TRUE(rig.listener.WaitForDone(std::chrono::seconds(5)));
  EXPECT_EQ(rig.listener.WorkerMessages(), std::vector{MessageId::kReadOutOfBuffer});
}

TEST(Download, StopEndsBothWorkersWithoutDoneAndNothingTouchesTheLinkAfter) {
  sim::DeviceOptions options = Options(2);
  options.faults.silentFromFrame = 0;
  DownloadRig rig(options, TwoRecordings());
  ASSERT_TRUE(rig.session.BeginCapture());
  rig.session.StopTransfer();
  const std::size_t commands = rig.device.CommandLog().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rig.device.CommandLog().size(), commands);
  EXPECT_EQ(rig.listener.DoneCount(), 0);
  EXPECT_FALSE(rig.ports.IsOpen());
}

TEST(Download, ADoneOnItsWayWhenTheTransferIsStoppedIsIgnored) {
  DownloadRig rig(Options(2), TwoRecordings());
  const auto total = static_cast<std::uint32_t>(rig.device.FrameCount());
  std::thread stopper;
  int finalCalls = 0;
  // The receiver's final progress call comes after its last look at the stop flag and before
  // its done call: the user presses Stop right there.
  rig.listener.onProgress = [&](std::uint32_t frames) {
    if (frames != total || ++finalCalls != 2) return;
    stopper = std::thread([&] { rig.session.StopTransfer(); });
    while (!rig.session.engine().StopRequested()) std::this_thread::yield();
  };
  ASSERT_TRUE(rig.session.BeginCapture());
  rig.listener.WaitForDone();
  stopper.join();
  const std::size_t commands = rig.device.CommandLog().size();
  EXPECT_FALSE(rig.session.OnCaptureDone(rig.listener.DoneTransfer()).has_value());
  EXPECT_EQ(rig.device.CommandLog().size(), commands);  // no second stop
}

TEST(Download, AFrameNamingEveryIdCostsAFewSamplesEach) {
  std::map<int, std::vector<SampleRecord>> recordings;
  for (int id = 1; id <= 127; ++id) recordings[id] = MakeDemoRecording(id, 1);
  DownloadRig rig(Options(2, 127), recordings);
  const auto lines = rig.RunToTheEnd();
  EXPECT_EQ(lines.size(), 127u);
  std::size_t held = 0;
  for (const auto& buffer : rig.store.g_pIdSamples) held += buffer.capacity();
  EXPECT_LE(held, 127u * 1024u);
}

TEST(Download, OverTheBluetoothLibraryAndEndedWhenItsLinkDrops) {
  sim::SimDevice device(Options(2), TwoRecordings());
  test::SimulatedBluetooth bluetooth(device, 115200);
  const auto ini = std::filesystem::temp_directory_path() / "nivarel-bluetooth-test.ini";
  Settings settings(ini);
  test::SimulatedPorts ports;
  test::FastClock clock;
  RecordingStore store;
  test::TestListener listener;
  LinkChoice linkChoice;
  CaptureSession session(ports, bluetooth, linkChoice, clock, store, settings, listener);
  ASSERT_TRUE(session.OnFindBluetoothRadio());
  ASSERT_TRUE(session.BeginCapture());
  EXPECT_EQ(Finish(session, listener),
            (std::vector<std::string>{DataInfoLine(2, 300), DataInfoLine(5, 200)}));
  EXPECT_TRUE(ports.OpenLog().empty());  // no serial port was touched
  const auto& log = device.CommandLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), BuildCommand(CMD_STOP, 0, 0)), 1);

  sim::DeviceOptions silent = Options(2);
  silent.faults.silentFromFrame = 1;
  sim::SimDevice quiet(silent, TwoRecordings());
  test::SimulatedBluetooth dropping(quiet, 115200);
  test::TestListener dropListener;
  LinkChoice dropChoice;
  CaptureSession dropSession(ports, dropping, dropChoice, clock, store, settings, dropListener);
  dropSession.OnFindBluetoothRadio();
  ASSERT_TRUE(dropSession.BeginCapture());
  dropping.Drop();
  dropListener.WaitForDone();
  // The receiver meets the lost link; the requester too when it was about to send (or it
  // finds its write refused).
  const auto messages = dropListener.WorkerMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), MessageId::kNoConnection), messages.end());
  for (MessageId id : messages) {
    EXPECT_TRUE(id == MessageId::kNoConnection || id == MessageId::kWriteComFailed);
  }
  dropSession.OnCaptureDone(dropListener.DoneTransfer());
  std::filesystem::remove(ini);
}

}  // namespace
}  // namespace nivarel
