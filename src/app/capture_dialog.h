#pragma once

#include <QDialog>
#include <memory>

#include "device/capture_session.h"
#include "device/ccom.h"

class QListWidget;
class QProgressBar;
class QPushButton;

namespace nivarel::app {

class CMainFrame;

// What a capture dialog needs from the program: the link choice, the Bluetooth library and the
// clock outlive every dialog; the serial port is the dialog's own.
struct CaptureDevices {
  LinkChoice& linkChoice;
  BluetoothApi& bluetooth;
  Clock& clock;
  // Tests put a simulated port here; the dialog uses its own CCOM when it is null.
  SerialPort* port = nullptr;
};

// "New Data Capture": finds the device, downloads every recording as it opens, lists the IDs
// and shows the chosen one in the Trend view. Every exchange runs on the session's device
// thread; this window only follows the session's results, so it answers Stop, Cancel and its
// close box at every moment.
class CDlgChooseType : public QDialog, private CaptureListener {
  Q_OBJECT

 public:
  CDlgChooseType(const CaptureDevices& devices, RecordingStore& store, const Settings& settings,
                 CMainFrame& frame, QWidget* parent = nullptr);
  ~CDlgChooseType() override;

  QListWidget* listData() const { return m_listData; }
  QProgressBar* progress() const { return m_progress; }
  QPushButton* button(int id) const;
  CaptureSession& session() { return *m_session; }

  // The buttons' handlers.
  void OnStart();
  void StopTransfer();
  void OnDeleteData();
  void OnSetDateAndTime();
  void reject() override;  // Cancel and the close box

 signals:
  // An operation of the session has finished and the window shows its result.
  void operationFinished(nivarel::DeviceOperation operation);

 private:
  // CaptureListener: called on the device thread or a download worker, forwarded to this
  // window's thread.
  bool OnMessage(std::uint64_t ticket, MessageId id, std::string_view note) override;
  void OnProgressRange(std::uint32_t maximum) override;
  void OnProgress(std::uint32_t framesReceived) override;
  void OnDeletingShown(bool shown) override;
  void OnFinished(const OperationResult& result) override;

  void ShowResult(const OperationResult& result);
  void OnCaptureDone(const OperationResult& result);
  void SetIdleButtons();
  void SetDeviceButtons(bool enabled);
  void ChooseRecording();
  void OnCancel();

  RecordingStore& m_store;
  CMainFrame& m_frame;
  std::unique_ptr<CCOM> m_ownPort;
  QListWidget* m_listData = nullptr;
  QProgressBar* m_progress = nullptr;
  QWidget* m_pDeletingWnd = nullptr;
  bool m_bCancelling = false;
  std::unique_ptr<CaptureSession> m_session;  // last: its threads end before the rest goes
};

}  // namespace nivarel::app
