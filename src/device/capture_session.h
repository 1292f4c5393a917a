#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_link.h"
#include "device/download.h"
#include "device/port_list.h"
#include "device/protocol.h"
#include "store/recording_store.h"
#include "store/settings.h"

namespace nivarel {

// Everything a capture reports. Messages and the deleting notice come on the calling thread;
// the download's calls come from its worker threads.
class CaptureListener : public MessageSink, public DownloadListener {
 public:
  virtual void OnProgressRange(std::uint32_t /*maximum*/) {}
  // The "Deleting Data ..." notice while a delete waits for the device's answer.
  virtual void OnDeletingShown(bool /*shown*/) {}
};

// Result of the search before a download.
enum ConnectState : std::int32_t {
  kNoValidAnswer = 0,  // "Synchronization error!"
  kNoPortAnswered = 1,
  kConnected = 2,
  kConnectedNoData = 3,
};

// The device side of the capture dialog: the port search, the data information, the download,
// the stop procedure, and the delete and set-clock operations. It owns the link, the protocol
// and the download engine; the dialog (or nivarel-cli) only adds what the user sees.
class CaptureSession {
 public:
  CaptureSession(SerialPort& com, BluetoothApi& bluetooth, LinkChoice& linkChoice, Clock& clock,
                 RecordingStore& store, const Settings& settings, CaptureListener& listener);

  // Reads "DefaultCOM" and fills the port lists from the system.
  void LoadPortsFromSystem();

  // The current port: "DefaultCOM", then each candidate of a search.
  std::string m_strPortName;
  PortLists m_ports;
  // Where the nodes tried last are looked for, afresh at every search: a cable plugged in after
  // a failed search, or one that came back under another number, is found by the next one.
  NodeFolders m_nodeFolders;

  DeviceLink& link() { return m_link; }
  DeviceProtocol& protocol() { return m_protocol; }
  DownloadEngine& engine() { return m_engine; }

  bool OpenPort(const std::string& name, std::uint32_t baud);
  bool ProbePort(const std::string& name);

  void ConnectForCapture();
  // The Start procedure: empties the store, connects and starts the transfer, showing the
  // messages of each outcome. True when the transfer runs.
  bool BeginCapture();
  void StartTransfer();
  // Ends the workers, stops the device, drains, closes the port and resets the transfer state.
  void StopTransfer();
  // After the download's last call: the "Data Info" lines, then the stop procedure. Nothing
  // (and no stop) when that transfer was stopped before its call was handled.
  std::optional<std::vector<std::string>> OnCaptureDone(std::uint64_t transfer);

  // True when the device acknowledged the delete / the clock was set.
  bool ConnectForDelete(int id, int dataType);
  bool ConnectForClock(std::uint32_t clockWord);

  // "Find bluetooth radio": switches to the library's link; true when it connected a device.
  bool OnFindBluetoothRadio();

  std::int32_t m_nConnectState = kNoValidAnswer;
  std::uint32_t m_nFrameCount = 0;
  std::uint32_t m_nFrameCountB = 0;
  std::uint32_t m_nFrameCountC = 0;
  std::uint32_t m_nFrameTotal = 0;
  std::uint64_t m_nTransfer = 0;  // the transfer started last

 private:
  // Tries every candidate in search order, each becoming m_strPortName; stops at the first for
  // which `attempt` is true. `attempt` learns whether the candidate is the remembered port.
  bool SearchPorts(const std::function<bool(bool rememberedPort)>& attempt);
  void ReportNoPortAnswered();
  void RunDataInfoExchange();
  void RememberPort();
  bool DeleteOnPort(int id, int dataType, bool& acknowledged);
  bool SetClockOnPort(std::uint32_t clockWord);
  bool SendDeleteAndWait(int id, int dataType);

  SerialPort& m_com;
  Clock& m_clock;
  RecordingStore& m_store;
  const Settings& m_settings;
  CaptureListener& m_listener;
  DeviceLink m_link;
  DeviceProtocol m_protocol;
  DownloadEngine m_engine;
  std::string m_strRefusedPort;  // first port refused for lack of permission in this search
};

// One line of the "Data Info" list: "ID %3d     " "total" " %10d " "Groups".
std::string DataInfoLine(int id, int sampleCount);

// The extra line of "no port answered" when a port was refused for lack of permission.
std::string PermissionNote(const std::string& port);

}  // namespace nivarel
