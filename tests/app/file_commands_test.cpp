#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>

#include <QTest>

#include "app/file_dialogs.h"
#include "app/main_frame.h"
#include "app/patient_info_dialog.h"
#include "app/table_view.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "file_dialog_driver.h"
#include "foreign_nights.h"
#include "formats/event_report.h"
#include "formats/save_data.h"
#include "frame_rig.h"
#include "progress_watch.h"
#include "recording_messages.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/recording.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

std::string Head(const std::filesystem::path& path, std::size_t size) {
  const auto bytes = ReadRegularFile(path, kMaxDatFileSize);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->begin() + std::min(size, bytes->size()));
}

class FileCommands : public ::testing::Test, protected FrameRig {
 protected:
  FileCommands() {
    store.ReplaceSamples(MakeDemoRecording(3, 4000));
    store.g_Patient.nId = 3;
    SetFieldText(store.g_Patient.szName, "Smith");
    frame.m_bNoData = 0;
    frame.ShowTrend();
    patients.Ensure();
  }

  // The patient record held in the slot of ID 3, when the file has it.
  std::optional<PatientRecord> Slot3() const {
    const auto bytes = ReadRegularFile(patients.path(), kPatientFileFullSize);
    if (!bytes || bytes->size() < 3 * kPatientRecordSize) return std::nullopt;
    PatientBytes slot;
    std::copy_n(bytes->begin() + 2 * kPatientRecordSize, kPatientRecordSize, slot.begin());
    return DecodePatient(slot);
  }
};

TEST_F(FileCommands, SaveDataWritesEachTypeWithTheExtensionOfTheChosenType) {
  struct Case {
    QString filter;
    std::string written;
    std::string head;
  };
  const Case cases[] = {
      {"(*.dat)", "a.dat", std::string("\x03\xa0\x0f\x00\x00", 5)},
      {"(*.txt)", "b.txt", "PatId\tName\r\n3\tSmith\r\n"},
      {"(*.xls)", "c.xls", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"},
      {"(*.xlsx)", "d.xlsx", "PK\x03\x04"},
      {"(*.edf)", "e.edf", "0       "},
  };
  for (const Case& c : cases) {
    const auto typed = dir / c.written.substr(0, 1);
    ChooseFile(typed, c.filter);
    frame.action(ID_SAVE_DATA)->trigger();
    EXPECT_EQ(Head(dir / c.written, c.head.size()), c.head) << c.written;
  }
  EXPECT_TRUE(messages.shown.empty());
  const auto slot = Slot3();
  ASSERT_TRUE(slot);
  EXPECT_EQ(FieldText(slot->szName), "Smith");
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 1);
}

TEST_F(FileCommands, TheWorkbookProgressWindowCountsTheRowsWritten) {
  for (const char* filter : {"(*.xls)", "(*.xlsx)"}) {
    nivarel::test::ProgressWatch watch;
    ChooseFile(dir / "rows", filter);
    frame.action(ID_SAVE_DATA)->trigger();
    // Empty, not Qt's busy bar (a range of 0 to 0), until the first rows are written.
    ASSERT_EQ(watch.atShow.size(), 1u) << filter;
    EXPECT_LT(watch.atShow[0].minimum, watch.atShow[0].maximum) << filter;
    EXPECT_EQ(watch.atShow[0].value, watch.atShow[0].minimum) << filter;
    // 4000 samples, one row each: the bar moves in steps up to 4000 of 4000.
    ASSERT_GT(watch.moves.size(), 2u) << filter;
    EXPECT_EQ(watch.moves.back(), (nivarel::test::ProgressWatch::Bar{4000, 0, 4000})) << filter;
    for (std::size_t i = 1; i < watch.moves.size(); ++i) {
      EXPECT_GT(watch.moves[i].value, watch.moves[i - 1].value) << filter;
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileCommands, SaveDataProposesIdAndName) {
  QString proposed;
  OnNextFileDialog([&](QFileDialog& dialog) {
    proposed = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
    dialog.reject();
  });
  frame.OnSaveData();
  EXPECT_EQ(proposed, "ID 3  Name Smith");
}

TEST_F(FileCommands, TheExtensionIsCaseSensitiveAndTheSlotIsWrittenAnyway) {
  ChooseFile(dir / "x.DAT");
  frame.OnSaveData();
  EXPECT_FALSE(std::filesystem::exists(dir / "x.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.DAT.dat"));
  EXPECT_TRUE(Slot3());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileCommands, CancellingSaveDataStillWritesThePatientSlot) {
  CancelFileDialog();
  frame.OnSaveData();
  const auto slot = Slot3();
  ASSERT_TRUE(slot);
  EXPECT_EQ(FieldText(slot->szName), "Smith");
}

TEST_F(FileCommands, AnExistingFileIsReplacedOnlyAfterOk) {
  const auto target = dir / "night.txt";
  ASSERT_TRUE(WriteFileReplacing(target, std::string_view("keep")));
  messages.answers = {false};
  // "Cancel" on the question returns to the dialog, which is then cancelled.
  OnNextFileDialog([target](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(target.string()));
    static_cast<QDialog&>(dialog).accept();
    CancelFileDialog();
  });
  frame.OnSaveData();
  EXPECT_EQ(messages.asked, std::vector<QString>{ReplaceQuestion("night.txt")});
  EXPECT_EQ(Head(target, 10), "keep");
  messages.answers = {true};
  ChooseFile(target);
  frame.OnSaveData();
  EXPECT_EQ(Head(target, 5), "PatId");
}

TEST_F(FileCommands, AFileThatCannotBeCreatedIsReportedAndTheSlotIsNotWritten) {
  ChooseFile(dir / "missing-folder" / "a.txt");
  frame.OnSaveData();
  EXPECT_EQ(messages.shown,
            std::vector<QString>{"Can't create the file: the folder does not exist"});
  EXPECT_FALSE(Slot3());
}

TEST_F(FileCommands, OpenSavedDataThroughItsDialogShowsTheRightView) {
  RecordingStore other;
  other.ReplaceSamples(MakeDemoRecording(9, 777));
  other.g_strReportTitle = "Other night";
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "other.dat"));
  frame.ShowTable();
  ChooseFile(dir / "other.dat");
  frame.action(ID_OPEN_SAVED_DATA)->trigger();
  EXPECT_EQ(store.g_nSampleCount, 777);
  EXPECT_EQ(store.g_strReportTitle, "Other night");
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);

  frame.CloseRecording();
  ChooseFile(dir / "other.dat");
  frame.action(ID_OPEN_SAVED_DATA)->trigger();
  EXPECT_EQ(frame.m_nMode, 1);
  EXPECT_EQ(frame.m_bNoData, 0);
  EXPECT_NE(qobject_cast<COximTrendView*>(frame.activeView()), nullptr);
}

// The files the open dialog lists in its folder under its current file type (Qt lists a
// folder's entries in the background).
QStringList ListedFiles(QFileDialog& dialog) {
  const auto* view = dialog.findChild<QListView*>("listView");
  const QAbstractItemModel* model = view->model();
  QStringList names;
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    if (index.flags() & Qt::ItemIsEnabled) names << index.data().toString();
  }
  names.sort();
  return names;
}

QStringList ListedOnceSettled(QFileDialog& dialog, const QStringList& expected) {
  static_cast<void>(QTest::qWaitFor([&] { return ListedFiles(dialog) == expected; }, 5000));
  return ListedFiles(dialog);
}

// "Data file(*.dat): night.dat", readable in a failure message.
std::string TypeAndFiles(const QString& filter, const QStringList& files) {
  return (filter + ": " + files.join(", ")).toStdString();
}

// "All recordings" lists every file the program reads, each other type only its own files; a
// CSV file chosen under any type opens as the format its content says.
TEST_F(FileCommands, OpenSavedDataListsAllRecordingsOrOneFormatAtATime) {
  const auto folder = dir / "nights";
  std::filesystem::create_directory(folder);
  const demo::NightPlan night{{2025, 11, 27, 20, 48, 26}, 4, demo::MixedReadings(100, 51)};
  const auto rows = demo::RowsOf(night);
  demo::EdfLayout edf;
  edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(store), folder / "night.dat"));
  ASSERT_TRUE(WriteFileReplacing(
      folder / "lab.edf", demo::EdfFile({night.start, 1, demo::MixedReadings(10, 52)}, edf)));
  ASSERT_TRUE(WriteFileReplacing(folder / "phone.csv", demo::PhoneAppCsv(rows, {})));
  ASSERT_TRUE(WriteFileReplacing(folder / "desktop.csv", demo::DesktopAppCsv(rows, {})));
  ASSERT_TRUE(WriteFileReplacing(folder / "fingertip.csv", demo::FingertipCsv(rows, {})));
  ASSERT_TRUE(WriteFileReplacing(folder / "20251127204826", demo::RingFile(night, 5)));
  ASSERT_TRUE(WriteFileReplacing(folder / "notes.txt", std::string_view("not a night")));

  const QString ringPattern = "20" + QString(12, '?');  // written out, "??)" is a trigraph
  const QString all = "All recordings(*.dat *.edf *.csv " + ringPattern + ")";
  const QString desktop = "Ring/wrist oximeter desktop app CSV(*.csv)";
  const QStringList csvFiles = {"desktop.csv", "fingertip.csv", "phone.csv"};
  const std::vector<std::pair<QString, QStringList>> expected = {
      {all,
       {"20251127204826", "desktop.csv", "fingertip.csv", "lab.edf", "night.dat", "phone.csv"}},
      {"Data file(*.dat)", {"night.dat"}},
      {"EDF/EDF+ file(*.edf)", {"lab.edf"}},
      {"Ring/wrist oximeter phone app CSV(*.csv)", csvFiles},
      {desktop, csvFiles},
      {"Fingertip logger CSV(*.csv)", csvFiles},
      {"Ring recorder file(" + ringPattern + ")", {"20251127204826"}}};
  QStringList filters;
  QString firstChosen;
  std::vector<std::string> listed;
  OnNextFileDialog([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    firstChosen = dialog.selectedNameFilter();
    dialog.setDirectory(FromPath(folder));
    for (const auto& [filter, files] : expected) {
      dialog.selectNameFilter(filter);
      listed.push_back(TypeAndFiles(dialog.selectedNameFilter(), ListedOnceSettled(dialog, files)));
    }
    // Typed into the name field, which has the focus by now.
    dialog.selectNameFilter(desktop);
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("desktop.csv");
    static_cast<QDialog&>(dialog).accept();
  });
  frame.OnOpenSavedData();

  QStringList expectedFilters;
  std::vector<std::string> expectedListed;
  for (const auto& [filter, files] : expected) {
    expectedFilters << filter;
    expectedListed.push_back(TypeAndFiles(filter, files));
  }
  EXPECT_EQ(filters.join(" | ").toStdString(), expectedFilters.join(" | ").toStdString());
  EXPECT_EQ(firstChosen.toStdString(), all.toStdString());
  EXPECT_EQ(listed, expectedListed);
  std::vector<SampleRecord> opened = demo::ExpectedSamples(night);
  for (SampleRecord& sample : opened) sample.byId = static_cast<std::uint8_t>(store.g_Patient.nId);
  EXPECT_EQ(std::vector(store.g_Samples.begin(), store.g_Samples.begin() + store.g_nSampleCount),
            opened);
  EXPECT_TRUE(messages.shown.empty());
}

// Qt shows a name that is no UTF-8 ("caf\xE9", Latin-1) with U+FFFD in place of the byte; the
// name handed back is found on disk again.
TEST_F(FileCommands, ANameQtCannotDecodeIsFoundOnDisk) {
  const std::filesystem::path latin1 = dir / "caf\xE9" / "caf\xE9.dat";
  std::filesystem::create_directory(latin1.parent_path());
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(store), latin1));
  const QString shown = QFile::decodeName(QByteArray::fromStdString(latin1.string()));
  ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
  EXPECT_EQ(ToPath(shown), latin1);
  const QString missing = shown + "x";
  EXPECT_EQ(ToPath(missing), std::filesystem::path(QFile::encodeName(missing).toStdString()))
      << "a name found nowhere stays as given";
}

TEST_F(FileCommands, CancellingOpenSavedDataChangesNothing) {
  CancelFileDialog();
  frame.OnOpenSavedData();
  EXPECT_EQ(store.g_nSampleCount, 4000);
  EXPECT_EQ(frame.m_nMode, 1);
}

// The patient edited for one recording must not be shown or saved with the next one.
TEST_F(FileCommands, APatientNeverFollowsIntoTheNextRecording) {
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) {
    Control(dialog, "edit1006").setText("Seven Patient");
    Control(dialog, "edit1008").setText("61");
    dialog.accept();
  });
  frame.OnPatientInfo();
  ASSERT_EQ(FieldText(store.g_Patient.szName), "Seven Patient");
  RecordingStore other;
  other.ReplaceSamples(MakeDemoRecording(100, 50));
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "id100.dat"));

  ChooseFile(dir / "id100.dat");
  frame.OnOpenSavedData();
  EXPECT_EQ(store.g_Patient.nId, 100);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "");
  EXPECT_EQ(store.g_Patient.nAge, 0);
  EXPECT_EQ(ProposedEventReportName(store.g_Patient), "ID 100  Name Event ");
  CancelFileDialog();
  frame.OnSaveData();
  RecordingStore reader;
  patients.LoadPatientSlot(reader, 99);
  EXPECT_EQ(FieldText(reader.g_Patient.szName), "") << "slot 100 holds no other patient";
  patients.LoadPatientSlot(reader, 2);
  EXPECT_EQ(FieldText(reader.g_Patient.szName), "Seven Patient") << "slot 3 keeps its own";
}

// A download not yet saved is only replaced when the user says so; a file needs no question.
TEST_F(FileCommands, OpeningAskBeforeReplacingAnUnsavedDownload) {
  RecordingStore other;
  other.ReplaceSamples(MakeDemoRecording(9, 777));
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "other.dat"));
  for (const SampleRecord& s : MakeDemoRecording(5, 300)) store.AppendIdSample(s);
  frame.m_bNoIdList = 0;
  frame.MarkDownloaded();
  frame.OpenOtherId(5);
  const QString question =
      "The downloaded recording has not been saved. Continue without saving it?";

  messages.answers = {false};
  ChooseFile(dir / "other.dat");
  frame.OnOpenSavedData();
  EXPECT_EQ(messages.asked, std::vector<QString>{question});
  EXPECT_EQ(store.g_nSampleCount, 300) << "Cancel keeps the download on display";

  ChooseFile(dir / "other.dat");
  frame.OnOpenSavedData();
  EXPECT_EQ(messages.asked.size(), 2u);
  EXPECT_EQ(store.g_nSampleCount, 777) << "OK opens the file";

  ChooseFile(dir / "other.dat");
  frame.OnOpenSavedData();
  EXPECT_EQ(messages.asked.size(), 2u) << "a recording from a file is replaced without a question";

  frame.OpenOtherId(5);
  ChooseFile(dir / "id5.dat");
  frame.OnSaveData();
  ASSERT_TRUE(std::filesystem::exists(dir / "id5.dat"));
  ChooseFile(dir / "other.dat");
  frame.OnOpenSavedData();
  EXPECT_EQ(messages.asked.size(), 2u) << "a saved download is replaced without a question";
  EXPECT_EQ(store.g_nSampleCount, 777);
}

// Ctrl+O and Ctrl+S, pressed in the shown window, reach Open Saved Data and Save Data.
TEST_F(FileCommands, CtrlOOpensAndCtrlSSaves) {
  frame.resize(900, 700);
  frame.show();
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  ChooseFile(dir / "keys.dat");
  QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(std::filesystem::exists(dir / "keys.dat"));

  store.ReplaceSamples(MakeDemoRecording(3, 10));
  QApplication::setActiveWindow(&frame);  // back from the save dialog
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  ChooseFile(dir / "keys.dat");
  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(store.g_nSampleCount, 4000);
  EXPECT_EQ(frame.action(ID_OPEN_SAVED_DATA)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(frame.action(ID_SAVE_DATA)->shortcut(), QKeySequence("Ctrl+S"));
}

// The title names the recording on display: its ID and name, and its file when it has one.
TEST_F(FileCommands, TheWindowTitleNamesWhatIsOpen) {
  EXPECT_EQ(frame.windowTitle(), "ID 3  Name Smith \u2014 Nivarel");
  RecordingStore other;
  other.ReplaceSamples(MakeDemoRecording(9, 777));
  ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "night.dat"));
  ASSERT_TRUE(frame.OpenSavedFile(dir / "night.dat"));
  EXPECT_EQ(frame.windowTitle(), "ID 9  Name \u2014 night.dat \u2014 Nivarel");
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) {
    Control(dialog, "edit1006").setText("J\u00f6rg Nie\u00dfen");
    dialog.accept();
  });
  frame.OnPatientInfo();
  EXPECT_EQ(frame.windowTitle(),
            "ID 9  Name J\u00f6rg Nie\u00dfen \u2014 night.dat \u2014 Nivarel");
  ChooseFile(dir / "copy.dat");
  frame.OnSaveData();
  EXPECT_EQ(frame.windowTitle(), "ID 9  Name J\u00f6rg Nie\u00dfen \u2014 copy.dat \u2014 Nivarel");
  ChooseFile(dir / "copy.txt");
  frame.OnSaveData();
  EXPECT_EQ(frame.windowTitle(), "ID 9  Name J\u00f6rg Nie\u00dfen \u2014 copy.dat \u2014 Nivarel")
      << "an export is no file the recording is open from";
  frame.CloseRecording();
  EXPECT_EQ(frame.windowTitle(), "Nivarel");
}

TEST_F(FileCommands, TheEventTimeReportIsWrittenOnlyForATxtName) {
  ChooseFile(dir / "report.TXT");
  frame.action(ID_EVENT_TIME_REPORT)->trigger();
  EXPECT_FALSE(std::filesystem::exists(dir / "report.TXT"));
  ChooseFile(dir / "report");
  frame.action(ID_EVENT_TIME_REPORT)->trigger();
  EXPECT_EQ(Head(dir / "report.txt", 12), "PatId\tName\r\n");
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace nivarel::app
