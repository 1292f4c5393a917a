#include "app/capture_dialog.h"

#include <algorithm>

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/device_dialogs.h"
#include "app/main_frame.h"
#include "app/user_messages.h"
#include "store/id_total_line.h"
#include "store/visible_text.h"

namespace nivarel::app {
namespace {

constexpr int IDC_START = 1002;
constexpr int IDC_STOP = 1005;
constexpr int IDC_DELETE_DATA = 32804;
constexpr int IDC_SET_DATE_AND_TIME = 1043;
constexpr int IDC_CANCEL = 2;

QString StartCaption() {
  return StringText(130, "Start");
}

}  // namespace

CDlgChooseType::CDlgChooseType(const CaptureDevices& devices, RecordingStore& store,
                               const Settings& settings, CMainFrame& frame, QWidget* parent)
    : QDialog(parent), m_store(store), m_frame(frame) {
  setWindowTitle("New Data Capture");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Data Info");
  auto* groupLayout = new QVBoxLayout(group);
  m_listData = new QListWidget;
  m_listData->setFont(QFont("Liberation Mono"));
  groupLayout->addWidget(m_listData);
  layout->addWidget(group);
  m_progress = new QProgressBar;
  m_progress->setTextVisible(false);
  m_progress->setRange(0, 100);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  const auto add = [&](int id, const QString& caption, auto handler) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  add(IDC_START, StartCaption(), &CDlgChooseType::OnStart);
  add(IDC_STOP, "Stop", &CDlgChooseType::StopTransfer)->setEnabled(false);
  add(IDC_DELETE_DATA, "DeleteData", &CDlgChooseType::OnDeleteData);
  add(IDC_SET_DATE_AND_TIME, "SetDateAndTime", &CDlgChooseType::OnSetDateAndTime);
  add(IDC_CANCEL, "Cancel", &CDlgChooseType::reject);
  layout->addLayout(buttons);
  resize(420, 320);

  SerialPort* port = devices.port;
  if (!port) port = (m_ownPort = std::make_unique<CCOM>()).get();
  m_session = std::make_unique<CaptureSession>(*port, devices.bluetooth, devices.linkChoice,
                                               devices.clock, store, settings, Strings(),
                                               static_cast<CaptureListener&>(*this));
  m_session->LoadPortsFromSystem();
  // Opening is enough to start: over the Bluetooth library only when a Bluetooth port exists.
  if (devices.linkChoice.IsSerial() || !m_session->m_ports.m_arrBluetoothPorts.empty()) {
    QMetaObject::invokeMethod(this, &CDlgChooseType::OnStart, Qt::QueuedConnection);
  }
}

CDlgChooseType::~CDlgChooseType() {
  m_session.reset();
  delete m_pDeletingWnd;
}

QPushButton* CDlgChooseType::button(int id) const {
  return findChild<QPushButton*>(QString::number(id));
}

void CDlgChooseType::SetDeviceButtons(bool enabled) {
  for (int id : {IDC_START, IDC_DELETE_DATA, IDC_SET_DATE_AND_TIME})
    button(id)->setEnabled(enabled);
}

void CDlgChooseType::SetIdleButtons() {
  button(IDC_STOP)->setEnabled(false);
  SetDeviceButtons(true);
  m_progress->setValue(0);
}

void CDlgChooseType::OnStart() {
  if (m_bCancelling) return;
  if (button(IDC_START)->text() != StartCaption()) {
    ChooseRecording();
    return;
  }
  SetDeviceButtons(false);
  m_session->Start();  // empties the store before it returns
  m_frame.CloseRecording();
}

void CDlgChooseType::ChooseRecording() {
  const QListWidgetItem* line = m_listData->currentItem();
  if (!line) {
    ShowMessage(this, MessageText(MessageId::kSelectPatientIdCapture));
    return;
  }
  m_frame.ShowDownloadedId(IdOfIdTotalLine(line->text().toStdString()));
  accept();
}

void CDlgChooseType::StopTransfer() {
  m_session->Stop();
}

void CDlgChooseType::OnSetDateAndTime() {
  SetDeviceButtons(false);
  CDateAndTimeDlg dialog(this);
  std::optional<std::uint32_t> clockWord;
  if (dialog.exec() == QDialog::Accepted) clockWord = dialog.ClockWord();
  m_session->SetClock(clockWord);  // the stop procedure follows even after Cancel
}

void CDlgChooseType::OnDeleteData() {
  CDelDataDlg dialog(m_store, this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetDeviceButtons(false);
  m_session->Delete(dialog.Id(), dialog.m_nDataType);
}

void CDlgChooseType::reject() {
  if (m_bCancelling) return;
  m_bCancelling = true;
  for (QPushButton* b : findChildren<QPushButton*>()) b->setEnabled(false);
  m_session->Cancel();
}

void CDlgChooseType::OnCancel() {
  if (m_frame.m_nMode == kNoMode) {
    m_frame.m_bNoData = 1;
    m_frame.m_bNoIdList = 1;
    m_frame.UpdateCommandStates();
  }
  QDialog::reject();
}

bool CDlgChooseType::OnMessage(std::uint64_t ticket, MessageId id, std::string_view note) {
  const QString text = MessageText(id) + QString::fromStdString(std::string(note));
  QMetaObject::invokeMethod(
      this,
      [this, ticket, text] {
        ShowMessage(this, text);
        m_session->AnswerMessage(ticket);
      },
      Qt::QueuedConnection);
  return false;
}

void CDlgChooseType::OnProgressRange(std::uint32_t maximum) {
  // A range of 0 to 0 is Qt's busy bar: with no frame to read the bar stays empty.
  const int top = std::max(1, static_cast<int>(maximum));
  QMetaObject::invokeMethod(
      this, [this, top] { m_progress->setRange(0, top); }, Qt::QueuedConnection);
}

void CDlgChooseType::OnProgress(std::uint32_t framesReceived) {
  QMetaObject::invokeMethod(
      this,
      [this, framesReceived] {
        if (button(IDC_STOP)->isEnabled()) m_progress->setValue(static_cast<int>(framesReceived));
      },
      Qt::QueuedConnection);
}

void CDlgChooseType::OnDeletingShown(bool shown) {
  QMetaObject::invokeMethod(
      this,
      [this, shown] {
        if (!shown) {
          delete m_pDeletingWnd;
          m_pDeletingWnd = nullptr;
          return;
        }
        auto* notice = new QLabel("Deleting Data ...", this, Qt::Dialog | Qt::FramelessWindowHint);
        notice->setObjectName("CDeletingData");
        notice->setMargin(24);
        notice->adjustSize();
        // Over the middle of this window, where the user is looking.
        notice->move(frameGeometry().center() - notice->rect().center());
        notice->show();
        m_pDeletingWnd = notice;
      },
      Qt::QueuedConnection);
}

void CDlgChooseType::OnFinished(const OperationResult& result) {
  QMetaObject::invokeMethod(
      this, [this, result] { ShowResult(result); }, Qt::QueuedConnection);
}

void CDlgChooseType::ShowResult(const OperationResult& result) {
  if (m_bCancelling && result.operation != DeviceOperation::kCancel) return;
  switch (result.operation) {
    case DeviceOperation::kCapture:
      if (result.transferRunning) {
        button(IDC_STOP)->setEnabled(true);
      } else {
        SetIdleButtons();
      }
      break;
    case DeviceOperation::kCaptureDone:
      OnCaptureDone(result);
      break;
    case DeviceOperation::kStop:
    case DeviceOperation::kSetClock:
    case DeviceOperation::kDelete:
      SetIdleButtons();
      break;
    case DeviceOperation::kCancel:
      OnCancel();
      break;
  }
  emit operationFinished(result.operation);
}

void CDlgChooseType::OnCaptureDone(const OperationResult& result) {
  for (const std::string& line : result.lines) {
    m_listData->addItem(QString::fromStdString(VisibleText(line)));
    m_frame.m_bNoIdList = 0;
    m_frame.m_bNoData = 0;
  }
  m_frame.MarkDownloaded();
  m_frame.UpdateCommandStates();
  button(IDC_START)->setText(MessageText(MessageId::kDone));
  SetIdleButtons();
}

}  // namespace nivarel::app
