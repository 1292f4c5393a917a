/*
 * Runs the capture dialog, its date and delete windows and the application's capture commands
 * against a simulated oximeter behind a simulated serial port. The fixture remembers ttyUSB0 as
 * the default port. Plug puts a device holding recordings keyed by ID on /dev/ttyUSB0, and
 * CaptureDevices hands the dialog the link choice, Bluetooth library, fast clock and ports. The
 * dialog reports finished work through operationFinished, so WaitFor spins the event loop until
 * the wanted operation ends, while OnNextModal acts on windows that block the call opening them.
 * CaptureAppTest runs the whole application in the temporary folder with a radio that never finds
 * anything.
 */
#include "app/capture_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/device_dialogs.h"
#include "app/main_frame.h"
#include "app/oxim_app.h"
#include "demo_recording.h"
#include "fakes.h"
#include "frame_rig.h"
#include "recording_messages.h"
#include "store/id_total_line.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// The capture dialog on a simulated oximeter behind the remembered port.
class CaptureDialogTest : public ::testing::Test, protected FrameRig {
 protected:
  // Matches the device path Plug adds, so opening the dialog reaches the plugged device.
  CaptureDialogTest() { settings.WriteString(kDefaultComKey, "ttyUSB0"); }

  void Plug(std::map<int, std::vector<SampleRecord>> recordings) {
    sim::DeviceOptions options;
    options.deviceType = 2;
    options.groupsPerFrame = 64;
    // Kept in the fixture so tests can read its command log, clock word and recordings after the
    // dialog has run.
    device.emplace(options, std::move(recordings));
    ports.AddDevice("/dev/ttyUSB0", *device);
  }

  // Processes events until the dialog has shown the result of `operation`.
  void WaitFor(CDlgChooseType& dialog, DeviceOperation operation) {
    bool shown = false;
    // Connected before the loop so a signal sent during processEvents is not missed; |= keeps the
    // flag once set, and other operations finishing first are ignored.
    const auto connection =
        QObject::connect(&dialog, &CDlgChooseType::operationFinished,
                         [&](DeviceOperation done) { shown |= done == operation; });
    while (!shown) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The lambda holds a reference to the local flag, so it must not outlive this call.
    QObject::disconnect(connection);
  }

  LinkChoice linkChoice;
  BluetoothLibrary bluetooth;
  nivarel::test::FastClock clock;
  std::optional<sim::SimDevice> device;
  nivarel::test::SimulatedPorts ports;
  // Declared last because it is built from the members above; ports comes after device and is
  // destroyed before it.
  CaptureDevices devices{linkChoice, bluetooth, clock, &ports};
};

TEST_F(CaptureDialogTest, DownloadsAtOpeningListsTheIdsAndShowsTheChosenOneInTrend) {
  Plug({{2, MakeDemoRecording(2, 300)}, {5, MakeDemoRecording(5, 200)}});
  CDlgChooseType dialog(devices, store, settings, frame);
  // Two IDs, 2 with 300 samples and 5 with 200: row 1 holds ID 5, and once the download is
  // complete button 1002 reads Done and button 1005 is disabled.
  WaitFor(dialog, DeviceOperation::kCaptureDone);
  ASSERT_EQ(dialog.listData()->count(), 2);
  EXPECT_EQ(dialog.listData()->item(1)->text().toStdString(),
            IdTotalLine(5, 200, StringTable::BuiltIn()));
  EXPECT_EQ(dialog.button(1002)->text(), "Done");
  EXPECT_FALSE(dialog.button(1005)->isEnabled());
  EXPECT_EQ(frame.m_bNoIdList, 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].startsWith("Connect succeed! Total "))
      << messages.shown[0].toStdString();
  EXPECT_TRUE(messages.shown[0].endsWith(" Frames!"));

  dialog.button(1002)->click();  // "Done" without a line
  EXPECT_EQ(messages.shown.back(), "Please select patient ID");
  // Choosing row 1 loads ID 5's 200 samples into the store and switches the frame to trend mode.
  dialog.listData()->setCurrentRow(1);
  dialog.button(1002)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(frame.m_nMode, kTrendMode);
  EXPECT_EQ(frame.m_bNoData, 0);
  EXPECT_EQ(store.g_nSampleCount, 200);
  EXPECT_EQ(store.g_Patient.nId, 5);
}

TEST_F(CaptureDialogTest, NoDeviceIsReportedAfterTheSearchAndCancelEmptiesTheWindow) {
  CDlgChooseType dialog(devices, store, settings, frame);
  WaitFor(dialog, DeviceOperation::kCapture);
  EXPECT_EQ(messages.shown.at(0), "Can't find right COM or the device is power off !");
  EXPECT_TRUE(dialog.button(1002)->isEnabled());
  EXPECT_FALSE(dialog.button(1005)->isEnabled());
  // Cleared before cancelling; the test expects the link to be serial again after cancel.
  linkChoice.g_bSerialLink = 0;
  dialog.reject();
  WaitFor(dialog, DeviceOperation::kCancel);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(frame.m_bNoData, 1);
  EXPECT_TRUE(linkChoice.IsSerial());
}

TEST_F(CaptureDialogTest, StopDuringTheDownloadKeepsWhatArrivedAndReturnsToStart) {
  // 20000 samples keep the download running long enough to stop it once the bar reaches 3; samples
  // that arrived before the stop are kept.
  Plug({{2, MakeDemoRecording(2, 20000)}});
  CDlgChooseType dialog(devices, store, settings, frame);
  WaitFor(dialog, DeviceOperation::kCapture);
  while (dialog.progress()->value() < 3) QApplication::processEvents();
  dialog.button(1005)->click();
  WaitFor(dialog, DeviceOperation::kStop);
  EXPECT_EQ(dialog.button(1002)->text(), "Start");
  EXPECT_EQ(dialog.listData()->count(), 0);
  EXPECT_GT(store.g_nIdSampleCount[1], 0);
  const auto& log = device->CommandLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), BuildCommand(CMD_STOP, 0, 0)), 2);
  EXPECT_EQ(dialog.progress()->value(), 0);
}

// Runs `action` on the modal window that opens next, once it is up.
template <typename Window, typename Action>
void OnNextModal(Action action) {
  // The timer has no parent and polls every 10 ms until the active modal widget is a Window.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      // Stopped and scheduled for deletion before the action runs, because accepting inside the
      // action processes events and the timer could otherwise fire the action again.
      timer->stop();
      timer->deleteLater();
      action(*window);
    }
  });
  timer->start();
}

TEST_F(CaptureDialogTest, TheDateWindowChecksEveryFieldAndTheClockReachesTheDevice) {
  CDateAndTimeDlg date;
  struct Case {
    int field;
    const char* typed;
    const char* message;  // nullptr: accepted as typed
  };
  // Fields 1048, 1049 and 1050 take hour, minute and second. 24 and 60 are out of range and 2a is
  // no number; each refused entry leaves "0" in the field with one message.
  for (const Case c :
       {Case{1048, "24", "Please input a legal value !"}, Case{1048, "23", nullptr},
        Case{1048, "2a", "Please input a Num !"}, Case{1049, "60", "Please input a legal value !"},
        Case{1050, "59", nullptr}}) {
    messages.shown.clear();
    QLineEdit* edit = date.edit(c.field);
    edit->clear();
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), c.message ? QString("0") : QString(c.typed)) << c.typed;
    EXPECT_EQ(messages.shown, c.message ? std::vector<QString>{c.message} : std::vector<QString>{})
        << c.typed;
  }
  messages.shown.clear();
  date.edit(1049)->clear();
  // Leaving an empty minute field reports a missing number and puts "0" back.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(date.edit(1049), &leave);
  EXPECT_EQ(messages.shown, std::vector<QString>{"Please input a Num !"});
  EXPECT_EQ(date.edit(1049)->text(), "0");

  // Through the capture dialog: 2010-05-28 14:30:45 on the device's clock.
  Plug({{1, MakeDemoRecording(1, 10)}});
  linkChoice.g_bSerialLink = 0;  // over the library, which is absent: nothing starts at opening
  CDlgChooseType dialog(devices, store, settings, frame);
  // Set back to serial after construction so the clock command goes through the simulated port.
  linkChoice.g_bSerialLink = 1;
  // Queued before the click, which opens the date window modally and only returns once it closes.
  OnNextModal<CDateAndTimeDlg>([](CDateAndTimeDlg& window) {
    window.datePicker()->setDate(QDate(2010, 5, 28));
    window.edit(1048)->setText("14");
    window.edit(1049)->setText("30");
    window.edit(1050)->setText("45");
    window.accept();
  });
  dialog.button(1043)->click();
  WaitFor(dialog, DeviceOperation::kSetClock);
  // The device ends with a stop command, and the clock button is enabled again.
  EXPECT_EQ(device->LastClockWord(), ClockWord({2010, 5, 28, 14, 30, 45}));
  EXPECT_EQ(messages.shown.back(), "Set Date and Time Succeed !");
  EXPECT_EQ(device->CommandLog().back(), BuildCommand(CMD_STOP, 0, 0));
  EXPECT_TRUE(dialog.button(1043)->isEnabled());
}

// The clock word keeps six bits of the year: 2070 would reach the device as 2006.
TEST_F(CaptureDialogTest, TheDateWindowOffersOnlyTheYearsTheDeviceClockHolds) {
  CDateAndTimeDlg date;
  // 2070 is 70 years past 2000, and six bits wrap that to 6. The picker instead keeps years
  // between 2000 and 2063, and 2063 survives the round trip through ClockWord.
  date.datePicker()->setDate(QDate(2070, 5, 28));
  EXPECT_LE(date.datePicker()->date().year(), 2063);
  date.datePicker()->setDate(QDate(1999, 5, 28));
  EXPECT_GE(date.datePicker()->date().year(), 2000);
  date.datePicker()->setDate(QDate(2063, 12, 31));
  EXPECT_EQ(ClockTimeFromWord(date.ClockWord()).year, 2063);
}

TEST_F(CaptureDialogTest, AfterNoDataTheProgressBarIsEmptyRatherThanBusy) {
  // A device with no recordings at all.
  Plug({});
  CDlgChooseType dialog(devices, store, settings, frame);
  WaitFor(dialog, DeviceOperation::kCapture);
  EXPECT_EQ(messages.shown.at(0), "no data!");
  const QProgressBar* bar = dialog.progress();
  EXPECT_LT(bar->minimum(), bar->maximum());  // 0 to 0 is Qt's busy bar
  EXPECT_EQ(bar->value(), bar->minimum());
}

// The first visible top-level window with that object name, or null.
QWidget* ShownWindowNamed(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == name && window->isVisible()) return window;
  }
  return nullptr;
}

TEST_F(CaptureDialogTest, DeletingDataIsShownOverTheMiddleOfTheCaptureWindow) {
  Plug({{3, MakeDemoRecording(3, 100)}});
  ports.LoseRepliesTo(CMD_DELETE_DATA);  // the wait for the acknowledgement runs out
  linkChoice.g_bSerialLink = 0;          // nothing starts at opening
  CDlgChooseType dialog(devices, store, settings, frame);
  linkChoice.g_bSerialLink = 1;
  dialog.show();
  // Moved into the screen so the notice's centre can be compared with the dialog's.
  dialog.move(400, 300);
  OnNextModal<CDelDataDlg>([](CDelDataDlg& window) { window.accept(); });
  dialog.button(32804)->click();
  QWidget* notice = nullptr;
  // Polls until the notice is up, while the delete waits for the lost acknowledgement.
  while (!(notice = ShownWindowNamed("CDeletingData"))) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const QPoint offset = notice->frameGeometry().center() - dialog.frameGeometry().center();
  // The centres may differ by at most 2 pixels, x and y added.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
  WaitFor(dialog, DeviceOperation::kDelete);
  EXPECT_EQ(messages.shown.back(), "Delete Data Error !");
  // The notice is closed once the delete ends in an error.
  EXPECT_EQ(ShownWindowNamed("CDeletingData"), nullptr);
}

TEST_F(CaptureDialogTest, TheDeleteWindowDeletesEverythingOnceAllIsChosenAgain) {
  Plug({{3, MakeDemoRecording(3, 100)}, {4, MakeDemoRecording(4, 100)}});
  CDlgChooseType dialog(devices, store, settings, frame);
  WaitFor(dialog, DeviceOperation::kCaptureDone);
  OnNextModal<CDelDataDlg>([](CDelDataDlg& window) {
    // Choosing ID 3 with SpO2&Pr sets m_strId to "3" and m_nDataType to 1. Going back to All
    // forces the type to All, and another type picked under All snaps back to index 0.
    EXPECT_EQ(window.comboId()->count(), 3);  // "All", "3", "4"
    window.comboId()->setCurrentText("3");
    window.comboType()->setCurrentText("SpO2&Pr");
    EXPECT_EQ(window.m_strId, "3");
    EXPECT_EQ(window.m_nDataType, 1);
    window.comboId()->setCurrentText("All");
    EXPECT_EQ(window.comboType()->currentText(), "All");
    window.comboType()->setCurrentIndex(1);  // every ID means every data type
    EXPECT_EQ(window.comboType()->currentIndex(), 0);
    window.accept();
  });
  dialog.button(32804)->click();
  WaitFor(dialog, DeviceOperation::kDelete);
  const auto& log = device->CommandLog();
  // Deleting all IDs and all types sends BuildDelete(0, 0) and empties the device.
  EXPECT_NE(std::find(log.begin(), log.end(), BuildDelete(0, 0)), log.end());
  EXPECT_TRUE(device->Recordings().empty());
  EXPECT_EQ(messages.shown.back(), "Device data cleared !");
}

// The application on a simulated oximeter, with its files in a temporary folder.
class CaptureAppTest : public CaptureDialogTest {
 protected:
  CaptureAppTest() {
    // The application uses the fixture's simulated ports, radio and clock, keeps its lock, program
    // and user folders in the temporary folder, and shows no splash delay.
    app.UseDevices(&ports, &radio, &clock);
    places.lockFolder = QString::fromStdString((dir / "lock").string());
    places.programFolder = dir / "program";
    places.userDataFolder = dir / "user";
    places.splashMilliseconds = 0;
    std::filesystem::create_directories(dir / "lock");
    std::filesystem::create_directories(dir / "program");
    std::filesystem::current_path(dir.path());  // ./Nivarel.ini
  }
  ~CaptureAppTest() override {
    // Moves the working directory out of the temporary folder again.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
  }

  // A Bluetooth library whose search finds nothing.
  struct NoRadio final : BluetoothApi {
    // Every call of this radio returns 0.
    int mydlldlg() override { return 0; }
    int ConnectSocket() override { return 0; }
    int WSABT_IsConnected() override { return 0; }
    int WSABT_SendData(const std::uint8_t*, int) override { return 0; }
    int WSABT_RecvData(std::uint8_t*, int, int) override { return 0; }
  } radio;
  RecordingStore& store() { return app.store(); }

  StartPlaces places;
  COximApp app;
};

TEST_F(CaptureAppTest, CaptureOpensAtStartAndOnArrivalButNeverTwiceNorAfterFindBluetoothRadio) {
  Plug({{1, MakeDemoRecording(1, 50)}});
  int opened = 0;
  // Calls OnFileNew and OnDeviceArrival while the capture window is open; opened stays at 1, so
  // neither opens a second window.
  const auto cancelCapture = [&](CDlgChooseType& window) {
    ++opened;
    app.OnFileNew();  // a second capture while one runs
    app.OnDeviceArrival();
    window.reject();
  };
  OnNextModal<CDlgChooseType>(cancelCapture);
  // Startup opens capture once, and m_bCaptureOpen is back to 0 after it closes.
  ASSERT_TRUE(app.InitInstance({false, {}, {}}, places));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(app.m_bCaptureOpen, 0);

  OnNextModal<CDlgChooseType>(cancelCapture);
  // While the link is serial, a device arrival opens capture again.
  app.OnDeviceArrival();
  EXPECT_EQ(opened, 2);

  app.OnFindBluetoothRadio();  // finds nothing, but the link is the library's now
  EXPECT_FALSE(app.linkChoice().IsSerial());
  // With the library's link, an arrival opens nothing.
  app.OnDeviceArrival();
  EXPECT_EQ(opened, 2);
  QApplication::processEvents();
}

// Ctrl+N over a night just downloaded and not saved asks first; Cancel keeps it on display. The
// patient shown is the downloaded ID's own, never the one shown before.
TEST_F(CaptureAppTest, ANewCaptureAsksBeforeItDiscardsAnUnsavedDownload) {
  Plug({{1, MakeDemoRecording(1, 50)}, {2, MakeDemoRecording(2, 80)}});
  // Waits for the download, sets a name in the store and chooses row 1, ID 2 with 80 samples; the
  // expected record then holds only ID 2, so the name set earlier is dropped.
  auto downloadAndChoose = [this](CDlgChooseType& window) {
    WaitFor(window, DeviceOperation::kCaptureDone);
    SetFieldText(store().g_Patient.szName, "Seven Patient");
    window.listData()->setCurrentRow(1);
    window.button(1002)->click();
  };
  OnNextModal<CDlgChooseType>(downloadAndChoose);
  ASSERT_TRUE(app.InitInstance({false, {}, {}}, places));
  ASSERT_EQ(store().g_nSampleCount, 80);
  EXPECT_EQ(store().g_Patient, (PatientRecord{.nId = 2})) << "only the ID of the chosen night";
  const QString question =
      "The downloaded recording has not been saved. Continue without saving it?";

  // Answering no keeps the capture window closed and leaves the 80 samples on display in trend
  // mode.
  messages.answers = {false};
  int opened = 0;
  OnNextModal<CDlgChooseType>([&](CDlgChooseType& window) {
    ++opened;
    window.reject();
  });
  app.mainFrame()->action(ID_FILE_NEW)->trigger();
  EXPECT_EQ(messages.asked, std::vector<QString>{question});
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(store().g_nSampleCount, 80);
  EXPECT_EQ(app.mainFrame()->m_nMode, kTrendMode);

  app.mainFrame()->action(ID_FILE_NEW)->trigger();  // OK this time
  EXPECT_EQ(messages.asked.size(), 2u);
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace nivarel::app
