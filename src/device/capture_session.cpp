#include "device/capture_session.h"

#include <cerrno>
#include <set>

#include "store/id_total_line.h"

namespace nivarel {
namespace {

constexpr std::uint32_t kProbeBaud = 4800;
constexpr std::uint32_t kBluetoothConnectPauseMs = 100;
constexpr std::uint32_t kStopPauseMs = 500;
constexpr std::uint32_t kDrainPauseMs = 100;

OperationResult Result(DeviceOperation operation, bool succeeded = false) {
  OperationResult result;
  result.operation = operation;
  result.succeeded = succeeded;
  return result;
}

}  // namespace

std::string PermissionNote(const std::string& port) {
  return "Port " + port +
         " was refused (permission denied): add your user to the dialout group "
         "(sudo usermod -aG dialout $USER, then log in again) or install the udev rule "
         "packaging/70-nivarel.rules.";
}

bool FindBluetoothRadio(BluetoothApi& bluetooth, LinkChoice& linkChoice) {
  linkChoice.g_bSerialLink = 0;
  return bluetooth.mydlldlg() == 1;
}

CaptureSession::CaptureSession(SerialPort& com, BluetoothApi& bluetooth, LinkChoice& linkChoice,
                               Clock& clock, RecordingStore& store, const Settings& settings,
                               const StringTable& strings, CaptureListener& listener)
    : m_com(com),
      m_store(store),
      m_settings(settings),
      m_strings(strings),
      m_listener(listener),
      m_clock(clock),
      m_waits(clock, m_bCancel),
      m_gate(listener),
      m_link(com, bluetooth, linkChoice),
      m_protocol(m_link, m_waits, store, m_deviceMessages, &m_bCancel),
      m_engine(m_protocol, store, *this, m_gate) {}

CaptureSession::~CaptureSession() {
  m_bCancel = true;
  m_engine.RequestStop();
  m_gate.Wake();
  m_queue.Post([this] { m_engine.Stop(); });
}

void CaptureSession::LoadPortsFromSystem() {
  m_strDefaultCom = m_settings.ReadDefaultCom();
  m_ports = EnumeratePorts();
}

void CaptureSession::Start() {
  m_store.ClearAllData();
  m_bCaptureUnderWay = true;
  m_queue.Post([this] { RunCapture(); });
}

void CaptureSession::Stop() {
  if (m_engine.RequestStop()) m_queue.Post([this] { RunStop(); });
}

void CaptureSession::SetClock(std::optional<std::uint32_t> clockWord) {
  m_queue.Post([this, clockWord] { RunSetClock(clockWord); });
}

void CaptureSession::Delete(int id, int dataType) {
  m_queue.Post([this, id, dataType] { RunDelete(id, dataType); });
}

void CaptureSession::Cancel() {
  m_bCancel = true;
  m_engine.RequestStop();
  m_gate.Wake();
  const bool underWay = m_bCaptureUnderWay.load();
  m_queue.Post([this, underWay] { RunCancel(underWay); });
}

void CaptureSession::Finish(OperationResult result) {
  m_listener.OnFinished(result);
}

void CaptureSession::ShowMessage(MessageId id, std::string_view note) {
  m_gate.ShowAndWait(id, note, m_bCancel);
}

void CaptureSession::OnCaptureProgress(std::uint64_t transfer, std::uint32_t framesReceived) {
  if (m_engine.IsCurrent(transfer)) m_listener.OnProgress(framesReceived);
}

void CaptureSession::OnCaptureDone(std::uint64_t transfer) {
  m_queue.Post([this, transfer] { FinishTransfer(transfer); });
}

void CaptureSession::RunCapture() {
  ConnectForCapture();
  OperationResult result = Result(DeviceOperation::kCapture);
  result.connectState = static_cast<ConnectState>(m_nConnectState);
  result.frameCount = m_nFrameCount;
  result.frameTotal = m_nFrameTotal;
  switch (m_nConnectState) {
    case kNoValidAnswer:
      ShowMessage(MessageId::kSynchronizationError);
      break;
    case kNoPortAnswered:
      ReportNoPortAnswered();
      break;
    case kConnectedNoData:
      ShowMessage(MessageId::kNoData);
      StopTransfer();
      break;
    default: {
      if (m_bCancel.load()) break;  // the cancel's stop procedure tells the device
      m_engine.StartTransfer(m_nFrameCount);
      result.transferRunning = true;
      // The download runs while this box is open.
      const std::string total = " " + std::to_string(m_nFrameTotal) + " ";
      m_gate.Show(MessageId::kConnectSucceedTotal,
                  total + std::string(m_strings.Text(MessageId::kFrames)), m_bCancel);
      break;
    }
  }
  if (!result.transferRunning) m_bCaptureUnderWay = false;
  Finish(std::move(result));
}

void CaptureSession::FinishTransfer(std::uint64_t transfer) {
  // Exactly one of this and Stop ends a transfer: a done overtaken by a Stop is dropped here.
  if (!m_engine.EndTransfer(transfer)) return;
  OperationResult result = Result(DeviceOperation::kCaptureDone);
  for (int id = 1; id <= kIdCount; ++id) {
    const int count = m_store.g_nIdSampleCount[static_cast<std::size_t>(id - 1)];
    if (count > 0) result.lines.push_back(IdTotalLine(id, count, m_strings));
  }
  StopTransfer();
  m_bCaptureUnderWay = false;
  Finish(std::move(result));
}

void CaptureSession::RunStop() {
  StopTransfer();
  m_bCaptureUnderWay = false;
  Finish(Result(DeviceOperation::kStop));
}

void CaptureSession::RunSetClock(std::optional<std::uint32_t> clockWord) {
  const bool set = clockWord && ConnectForClock(*clockWord);
  StopTransfer();
  Finish(Result(DeviceOperation::kSetClock, set));
}

void CaptureSession::RunDelete(int id, int dataType) {
  const bool acknowledged = ConnectForDelete(id, dataType);
  Finish(Result(DeviceOperation::kDelete, acknowledged));
}

void CaptureSession::RunCancel(bool captureUnderWay) {
  if (captureUnderWay) {
    StopTransfer();
  } else {
    m_engine.Stop();
    if (m_com.IsOpen()) m_com.Close();
  }
  m_link.Choice().g_bSerialLink = 1;
  m_bCaptureUnderWay = false;
  Finish(Result(DeviceOperation::kCancel));
}

bool CaptureSession::OpenPort(const std::string& name, std::uint32_t baud) {
  m_com.Close();
  if (m_com.Open(PortPath(name), baud)) return true;
  const int error = m_com.LastOpenError();
  if (error == EACCES && m_strRefusedPort.empty()) m_strRefusedPort = name;
  if (error == EINVAL && m_strRateRefusedPort.empty()) {
    m_strRateRefusedPort = name;
    m_nRefusedRate = baud;
  }
  return false;
}

bool CaptureSession::ProbePort(const std::string& name) {
  if (!OpenPort(name, kProbeBaud)) return false;
  if (!m_protocol.QueryVersion()) {
    m_com.Close();
    return false;
  }
  return OpenPort(name, m_protocol.g_nDataBaudRate);
}

bool CaptureSession::SearchPorts(const std::function<bool(bool)>& attempt) {
  m_strRefusedPort.clear();
  m_strRateRefusedPort.clear();
  std::set<std::string> tried;
  const auto tryPort = [&](const std::string& name, bool remembered) {
    if (m_bCancel.load() || name.empty() || !tried.insert(name).second) return false;
    m_strPortName = name;
    return attempt(remembered);
  };
  if (tryPort(m_strDefaultCom, true)) return true;
  for (const auto* list : {&m_ports.m_arrCp210Ports, &m_ports.m_arrOtherPorts}) {
    for (const std::string& friendly : *list) {
      if (tryPort(ShortPortName(friendly), false)) return true;
    }
  }
  for (const std::string& node : FallbackPortNames(m_nodeFolders)) {
    if (tryPort(node, false)) return true;
  }
  return false;
}

// A device that answered on a port that cannot run its data rate is not absent: say so.
void CaptureSession::ReportNoPortAnswered() {
  if (!m_strRateRefusedPort.empty()) {
    ReportRefusedRate();
    return;
  }
  const std::string note = m_strRefusedPort.empty() ? "" : "\n" + PermissionNote(m_strRefusedPort);
  ShowMessage(MessageId::kNoComOrPowerOff, note);
}

void CaptureSession::ReportRefusedRate() {
  ShowMessage(MessageId::kRateRefused,
              " " + m_strRateRefusedPort + ", " + std::to_string(m_nRefusedRate) + " baud");
}

void CaptureSession::RememberPort() {
  m_strDefaultCom = m_strPortName;
  if (const WriteResult written = m_settings.WriteString(kDefaultComKey, m_strPortName); !written) {
    ShowMessage(MessageId::kSettingsNotSaved,
                ReasonNote(DefaultMessageText(MessageId::kSettingsNotSaved), written.reason()));
  }
}

void CaptureSession::RunDataInfoExchange() {
  const auto counts = m_protocol.QueryDataInfo();
  if (!counts) {
    StopTransfer();
    m_nConnectState = kNoValidAnswer;
    return;
  }
  m_nFrameCount = counts->a;
  m_nFrameCountB = counts->b;
  m_nFrameCountC = counts->c;
  m_nFrameTotal = TotalFrames(*counts);
  m_listener.OnProgressRange(m_nFrameCount);
  m_nConnectState = m_nFrameTotal == 0 ? kConnectedNoData : kConnected;
}

void CaptureSession::ConnectForCapture() {
  if (!m_link.IsSerial()) {
    BluetoothApi& bluetooth = m_link.Bluetooth();
    if (bluetooth.WSABT_IsConnected() == 0) {
      m_nConnectState = kNoPortAnswered;
      return;
    }
    bluetooth.ConnectSocket();
    m_waits.SleepMs(kBluetoothConnectPauseMs);
    if (!m_protocol.QueryVersion()) {
      m_nConnectState = kNoPortAnswered;
      return;
    }
    RunDataInfoExchange();
    return;
  }
  const bool found = SearchPorts([this](bool remembered) {
    if (!ProbePort(m_strPortName)) return false;
    if (!remembered) RememberPort();
    RunDataInfoExchange();
    return true;
  });
  if (!found) m_nConnectState = kNoPortAnswered;
}

// The pauses go through the uncut clock: after a cancel as well, the device hears both stop
// commands and has stopped sending before the input is drained.
void CaptureSession::StopTransfer() {
  m_engine.Stop();
  m_clock.SleepMs(kStopPauseMs);
  m_protocol.SendStop(m_clock);
  m_clock.SleepMs(kDrainPauseMs);
  m_protocol.DrainInput();
  if (m_com.IsOpen()) m_com.Close();
  m_nFrameCount = m_nFrameCountB = m_nFrameCountC = 0;
  m_engine.ResetParser();
  m_nConnectState = kNoValidAnswer;
}

bool CaptureSession::SendDeleteAndWait(int id, int dataType) {
  if (!m_protocol.SendDelete(id, dataType)) return false;
  m_listener.OnDeletingShown(true);
  const bool acknowledged = m_protocol.WaitDeleteAck();
  m_listener.OnDeletingShown(false);
  ShowMessage(acknowledged ? MessageId::kDeviceDataCleared : MessageId::kDeleteDataError);
  return acknowledged;
}

bool CaptureSession::DeleteOnPort(int id, int dataType, bool& acknowledged) {
  if (!m_protocol.QueryVersion()) {
    if (m_link.IsSerial()) m_com.Close();
    return false;
  }
  if (m_link.IsSerial()) {
    if (!OpenPort(m_strPortName, m_protocol.g_nDataBaudRate)) return false;
    RememberPort();
  }
  const auto counts = m_protocol.QueryDataInfo();
  if (counts && TotalFrames(*counts) > 0) {
    acknowledged = SendDeleteAndWait(id, dataType);
  } else {
    ShowMessage(MessageId::kNoData);
  }
  StopTransfer();
  return true;
}

bool CaptureSession::ConnectForDelete(int id, int dataType) {
  bool acknowledged = false;
  if (!m_link.IsSerial()) {
    if (m_link.Bluetooth().WSABT_IsConnected() == 0) return false;
    m_link.Bluetooth().ConnectSocket();
    DeleteOnPort(id, dataType, acknowledged);
    return acknowledged;
  }
  const bool found = SearchPorts([&](bool) {
    return OpenPort(m_strPortName, kProbeBaud) && DeleteOnPort(id, dataType, acknowledged);
  });
  if (!found) ReportNoPortAnswered();
  return acknowledged;
}

bool CaptureSession::SetClockOnPort(std::uint32_t clockWord) {
  if (m_link.IsSerial()) {
    if (!OpenPort(m_strPortName, m_protocol.g_nDataBaudRate)) return false;
    RememberPort();
  }
  return m_protocol.SetClock(clockWord);
}

bool CaptureSession::ConnectForClock(std::uint32_t clockWord) {
  bool set = false;
  const auto setClock = [&] {
    set = SetClockOnPort(clockWord);
    if (set) return;
    if (m_link.IsSerial() && !m_strRateRefusedPort.empty()) {
      ReportRefusedRate();
    } else {
      ShowMessage(MessageId::kSetClockError);
    }
  };
  if (!m_link.IsSerial()) {
    if (m_link.Bluetooth().WSABT_IsConnected() == 0) return false;
    m_link.Bluetooth().ConnectSocket();
    if (m_protocol.QueryVersion()) setClock();
    return set;
  }
  const bool found = SearchPorts([&](bool) {
    if (!OpenPort(m_strPortName, kProbeBaud)) return false;
    if (!m_protocol.QueryVersion()) {
      m_com.Close();
      return false;
    }
    setClock();
    return true;
  });
  if (!found) ReportNoPortAnswered();
  return set;
}

}  // namespace nivarel
