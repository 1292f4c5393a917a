#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_link.h"
#include "device/download.h"
#include "device/message_gate.h"
#include "device/operation_queue.h"
#include "device/port_list.h"
#include "device/protocol.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel {

// Result of the search before a download.
enum ConnectState : std::int32_t {
  kNoValidAnswer = 0,  // "Synchronization error!"
  kNoPortAnswered = 1,
  kConnected = 2,
  kConnectedNoData = 3,
};

enum class DeviceOperation {
  kCapture,      // search, data information and, when there is data, the start of the download
  kCaptureDone,  // the download ended by itself; the stop procedure has run
  kStop,         // the Stop button's stop procedure
  kSetClock,
  kDelete,
  kCancel,  // the capture is over; the session may go
};

// What an operation ended with: all the dialog needs to set its list and buttons.
struct OperationResult {
  DeviceOperation operation = DeviceOperation::kCapture;
  ConnectState connectState = kNoValidAnswer;  // kCapture
  bool transferRunning = false;                // kCapture: the download goes on; Stop may end it
  std::uint32_t frameCount = 0;                // kCapture: A, the frames to download
  std::uint32_t frameTotal = 0;                // kCapture: A + B + C
  std::vector<std::string> lines;              // kCaptureDone: one "Data Info" line per ID
  bool succeeded = false;  // kSetClock: the clock was set; kDelete: the device acknowledged
};

// Everything a capture shows. Every call comes from the session's device thread or from its
// download workers, never from the thread that called the session: the viewer forwards them to
// its user-interface thread.
class CaptureListener : public MessageBoxes {
 public:
  virtual void OnProgressRange(std::uint32_t /*maximum*/) {}
  virtual void OnProgress(std::uint32_t /*framesReceived*/) {}
  // The "Deleting Data ..." notice while a delete waits for the device's answer.
  virtual void OnDeletingShown(bool /*shown*/) {}
  // The last call of each operation.
  virtual void OnFinished(const OperationResult& result) = 0;
};

// The device side of the capture dialog: the port search, the data information, the download,
// the stop procedure, and the delete and set-clock operations. Its calls return at once: one
// device thread runs the operations in the order asked; the download adds its two workers.
// Messages wait for their box to be closed (AnswerMessage), so they come in the order the
// operations give them. Cancel cuts short searches and waits and ends the capture.
class CaptureSession final : private DownloadListener {
 public:
  CaptureSession(SerialPort& com, BluetoothApi& bluetooth, LinkChoice& linkChoice, Clock& clock,
                 RecordingStore& store, const Settings& settings, const StringTable& strings,
                 CaptureListener& listener);
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;
  ~CaptureSession() override;

  // Reads "DefaultCOM" and fills the port lists from the system. Like the members below, only
  // before the first operation: from then on the device thread owns them.
  void LoadPortsFromSystem();

  // The remembered port ("DefaultCOM"): tried first in every search, and replaced only by a port
  // on which the device answered.
  std::string m_strDefaultCom;
  PortLists m_ports;
  // Where the nodes tried last are looked for, afresh at every search: a cable plugged in after
  // a failed search, or one that came back under another number, is found by the next one.
  NodeFolders m_nodeFolders;

  // Start: empties the recording store at once (the caller then empties its window), then
  // searches, reads the data information and starts the download.
  void Start();
  // Stop during a download; ignored when no download runs (it may just have ended by itself).
  void Stop();
  // Sets the device clock and runs the stop procedure; without a clock word only the stop
  // procedure runs (the date dialog was cancelled).
  void SetClock(std::optional<std::uint32_t> clockWord);
  void Delete(int id, int dataType);
  // Cuts short whatever runs, stops a capture under way (or closes the port), selects the serial
  // link again and finishes with kCancel. No message is shown from here on.
  void Cancel();
  // The box of message `ticket` was closed.
  void AnswerMessage(std::uint64_t ticket) { m_gate.Answer(ticket); }

  const DeviceLink& link() const { return m_link; }

 private:
  // DownloadListener, from the workers.
  void OnCaptureProgress(std::uint64_t transfer, std::uint32_t framesReceived) override;
  void OnCaptureDone(std::uint64_t transfer) override;

  void RunCapture();
  void FinishTransfer(std::uint64_t transfer);
  void RunStop();
  void RunSetClock(std::optional<std::uint32_t> clockWord);
  void RunDelete(int id, int dataType);
  void RunCancel(bool captureUnderWay);
  void Finish(OperationResult result);
  void ShowMessage(MessageId id, std::string_view note = {});

  bool OpenPort(const std::string& name, std::uint32_t baud);
  bool ProbePort(const std::string& name);
  // Tries the remembered port, then every other candidate, each becoming m_strPortName; stops at
  // the first for which `attempt` is true, or when the capture is cancelled. `attempt` learns
  // whether the candidate is the remembered port.
  bool SearchPorts(const std::function<bool(bool rememberedPort)>& attempt);
  void ReportNoPortAnswered();
  void ReportRefusedRate();
  void ConnectForCapture();
  void RunDataInfoExchange();
  void RememberPort();
  void StopTransfer();
  bool ConnectForDelete(int id, int dataType);
  bool DeleteOnPort(int id, int dataType, bool& acknowledged);
  bool SendDeleteAndWait(int id, int dataType);
  bool ConnectForClock(std::uint32_t clockWord);
  bool SetClockOnPort(std::uint32_t clockWord);

  // The protocol's messages, shown from the device thread.
  class DeviceMessages final : public MessageSink {
   public:
    explicit DeviceMessages(CaptureSession& session) : m_session(session) {}
    void ShowMessage(MessageId id, std::string_view note) override {
      m_session.ShowMessage(id, note);
    }

   private:
    CaptureSession& m_session;
  };

  SerialPort& m_com;
  RecordingStore& m_store;
  const Settings& m_settings;
  const StringTable& m_strings;
  CaptureListener& m_listener;
  Clock& m_clock;  // the stop procedure's pauses, which a cancel never cuts short
  std::atomic<bool> m_bCancel{false};
  // A capture was started and has not ended yet (search, data information or download).
  std::atomic<bool> m_bCaptureUnderWay{false};
  CancellableClock m_waits;
  MessageGate m_gate;
  DeviceMessages m_deviceMessages{*this};
  DeviceLink m_link;
  DeviceProtocol m_protocol;
  DownloadEngine m_engine;

  // Owned by the device thread.
  std::string m_strPortName;  // the candidate being tried
  std::int32_t m_nConnectState = kNoValidAnswer;
  std::uint32_t m_nFrameCount = 0;
  std::uint32_t m_nFrameCountB = 0;
  std::uint32_t m_nFrameCountC = 0;
  std::uint32_t m_nFrameTotal = 0;
  std::string m_strRefusedPort;  // first port refused for lack of permission in this search
  // First port of this search on which the device answered but whose line refused its rate.
  std::string m_strRateRefusedPort;
  std::uint32_t m_nRefusedRate = 0;

  // Last: its thread ends before anything it uses goes.
  OperationQueue m_queue;
};

// "Find bluetooth radio": selects the Bluetooth library's link and runs its search; true when it
// connected a device (the caller shows "CONNECT SUCCEED" and opens the capture).
bool FindBluetoothRadio(BluetoothApi& bluetooth, LinkChoice& linkChoice);

// The extra line of "no port answered" when a port was refused for lack of permission.
std::string PermissionNote(const std::string& port);

}  // namespace nivarel
