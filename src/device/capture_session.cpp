#include "device/capture_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

namespace nivarel {
namespace {

constexpr std::uint32_t kProbeBaud = 4800;
constexpr std::uint32_t kBluetoothConnectPauseMs = 100;
constexpr std::uint32_t kStopPauseMs = 500;
constexpr std::uint32_t kDrainPauseMs = 100;
constexpr std::size_t kClearedSamples = 43200;

}  // namespace

std::string DataInfoLine(int id, int sampleCount) {
  char idPart[32];
  char countPart[32];
  std::snprintf(idPart, sizeof idPart, "ID %3d     ", id);
  std::snprintf(countPart, sizeof countPart, " %10d ", sampleCount);
  return std::string(idPart) + std::string(DefaultMessageText(MessageId::kTotal)) + countPart +
         std::string(DefaultMessageText(MessageId::kGroups));
}

std::string PermissionNote(const std::string& port) {
  return "Port " + port +
         " was refused (permission denied): add your user to the dialout group "
         "(sudo usermod -aG dialout $USER, then log in again) or install the udev rule "
         "packaging/70-nivarel.rules.";
}

CaptureSession::CaptureSession(SerialPort& com, BluetoothApi& bluetooth, LinkChoice& linkChoice,
                               Clock& clock, RecordingStore& store, const Settings& settings,
                               CaptureListener& listener)
    : m_com(com),
      m_clock(clock),
      m_store(store),
      m_settings(settings),
      m_listener(listener),
      m_link(com, bluetooth, linkChoice),
      m_protocol(m_link, clock, store, listener),
      m_engine(m_protocol, store, listener) {}

void CaptureSession::LoadPortsFromSystem() {
  m_strPortName = m_settings.ReadDefaultCom();
  m_ports = EnumeratePorts();
}

bool CaptureSession::OpenPort(const std::string& name, std::uint32_t baud) {
  m_com.Close();
  if (m_com.Open(PortPath(name), baud)) return true;
  if (m_com.LastOpenError() == EACCES && m_strRefusedPort.empty()) m_strRefusedPort = name;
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
  std::set<std::string> tried;
  const auto tryPort = [&](const std::string& name, bool remembered) {
    if (name.empty() || !tried.insert(name).second) return false;
    m_strPortName = name;
    return attempt(remembered);
  };
  if (tryPort(m_strPortName, true)) return true;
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

void CaptureSession::ReportNoPortAnswered() {
  const std::string note = m_strRefusedPort.empty() ? "" : "\n" + PermissionNote(m_strRefusedPort);
  m_listener.ShowMessage(MessageId::kNoComOrPowerOff, note);
}

void CaptureSession::RememberPort() {
  m_settings.WriteString(kDefaultComKey, m_strPortName);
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
    m_clock.SleepMs(kBluetoothConnectPauseMs);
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

bool CaptureSession::BeginCapture() {
  m_store.ClearAllData();
  ConnectForCapture();
  switch (m_nConnectState) {
    case kNoValidAnswer:
      m_listener.ShowMessage(MessageId::kSynchronizationError);
      return false;
    case kNoPortAnswered:
      ReportNoPortAnswered();
      return false;
    case kConnectedNoData:
      m_listener.ShowMessage(MessageId::kNoData);
      StopTransfer();
      return false;
    default:
      break;
  }
  StartTransfer();
  const std::string total = " " + std::to_string(m_nFrameTotal) + " ";
  m_listener.ShowMessage(MessageId::kConnectSucceedTotal,
                         total + std::string(DefaultMessageText(MessageId::kFrames)));
  return true;
}

void CaptureSession::StartTransfer() {
  m_nTransfer = m_engine.StartTransfer(m_nFrameCount);
}

void CaptureSession::StopTransfer() {
  m_engine.Stop();
  m_clock.SleepMs(kStopPauseMs);
  m_protocol.SendStop();
  m_clock.SleepMs(kDrainPauseMs);
  m_protocol.DrainInput();
  if (m_com.IsOpen()) m_com.Close();
  const std::size_t cleared = std::min(kClearedSamples, m_store.g_Samples.size());
  std::fill_n(m_store.g_Samples.begin(), cleared, SampleRecord{});
  m_nFrameCount = m_nFrameCountB = m_nFrameCountC = 0;
  m_engine.ResetParser();
  m_nConnectState = kNoValidAnswer;
}

std::optional<std::vector<std::string>> CaptureSession::OnCaptureDone(std::uint64_t transfer) {
  if (!m_engine.IsCurrent(transfer)) return std::nullopt;
  std::vector<std::string> lines;
  for (int id = 1; id <= kIdCount; ++id) {
    const int count = m_store.g_nIdSampleCount[static_cast<std::size_t>(id - 1)];
    if (count > 0) lines.push_back(DataInfoLine(id, count));
  }
  StopTransfer();
  return lines;
}

bool CaptureSession::SendDeleteAndWait(int id, int dataType) {
  if (!m_protocol.SendDelete(id, dataType)) return false;
  m_listener.OnDeletingShown(true);
  const bool acknowledged = m_protocol.WaitDeleteAck();
  m_listener.OnDeletingShown(false);
  m_listener.ShowMessage(acknowledged ? MessageId::kDeviceDataCleared
                                      : MessageId::kDeleteDataError);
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
    m_listener.ShowMessage(MessageId::kNoData);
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
    if (!set) m_listener.ShowMessage(MessageId::kSetClockError);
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

bool CaptureSession::OnFindBluetoothRadio() {
  m_link.Choice().g_bSerialLink = 0;
  if (m_link.Bluetooth().mydlldlg() != 1) return false;
  m_listener.ShowMessage(MessageId::kConnectSucceed);
  return true;
}

}  // namespace nivarel
