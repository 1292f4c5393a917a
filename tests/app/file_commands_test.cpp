#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include "app/file_dialogs.h"
#include "app/main_frame.h"
#include "app/table_view.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "file_dialog_driver.h"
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

class FileCommands : public ::testing::Test {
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

  testing::TempDir dir;
  RecordingMessages messages;
  RecordingStore store;
  Settings settings{dir / "Nivarel.ini"};
  PatientFile patients{dir / "bldb" / "pationtrec.dat"};
  CMainFrame frame{store, settings, patients};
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
  EXPECT_EQ(messages.shown, std::vector<QString>{"Can't create the file"});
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
