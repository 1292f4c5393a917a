#include <gtest/gtest.h>

#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/library_actions.h"
#include "app/main_frame.h"
#include "app/reading_window.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "file_dialog_driver.h"
#include "foreign_nights.h"
#include "frame_rig.h"
#include "slow_night.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// The user's data folder (and so the library) in a folder of the test's own, set before the
// main window opens its library.
struct DataHome {
  DataHome() {
    if (const char* before = ::getenv("XDG_DATA_HOME")) saved = before;
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  }
  ~DataHome() {
    if (saved) {
      ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  std::filesystem::path LibraryFile() const { return home / "data/nivarel/library.sqlite"; }

  testing::TempDir home;
  std::optional<std::string> saved;
};

// The main window of FrameRig, its library in a data folder of its own, with real recordings in
// folders: six one-hour .dat nights that name nobody, an EDF+ night of Ann Example and a file
// that is no night.
class LibraryActions : public ::testing::Test, protected DataHome, protected FrameRig {
 protected:
  LibraryActions() {
    for (int k = 1; k <= 6; ++k) WriteDatNight("nights/n" + std::to_string(k) + ".dat", k);
    demo::EdfLayout edf;
    edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
    edf.patient = "X F 02-MAY-1951 Ann_Example";
    WriteNight("nights/lab/ann.edf",
               demo::EdfFile({{2024, 7, 1, 23, 0, 0}, 1, demo::MixedReadings(1200, 3)}, edf));
    WriteNight("nights/lab/broken.dat", std::vector<std::uint8_t>(7, 0xff));
  }

  void WriteNight(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    ASSERT_TRUE(WriteFileReplacing(dir / name, bytes));
  }
  void WriteDatNight(const std::string& name, int k) {
    const auto samples =
        MakeDemoRecording(k, 3600, {2024, 6, 1 + k % 28, 22, 0, 0}, static_cast<std::uint32_t>(k));
    WriteNight(name, EncodeDatFile(static_cast<std::uint8_t>(k % 128 + 1), samples, "Night"));
  }

  // The library as another program sees it.
  NightLibrary Library() {
    std::string error;
    auto library = NightLibrary::Open(LibraryFile(), error);
    if (!library) throw std::runtime_error(error);
    return std::move(*library);
  }

  // Waits for the folder being added to end, as the user would watch its window.
  CAddFolderWindow& WaitForFolder() {
    CAddFolderWindow* window = frame.addFolderWindow();
    if (!window) throw std::runtime_error("no folder window");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!window->finished() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
    return *window;
  }

  // Triggers Add to Patient; whether it asked whose the night is (answered with Cancel).
  bool AddToPatientAsksWhose() {
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&asked] {
      if (auto* dialog = qobject_cast<CPatientChoiceDialog*>(QApplication::activeModalWidget())) {
        asked = true;
        dialog->reject();
      }
    });
    watch.start(5);
    frame.action(ID_ADD_TO_PATIENT)->trigger();
    return asked;
  }

  // Answers the patient dialog: the entry whose text starts with `entry`, and a new name when
  // given.
  static void ChoosePatient(const QString& entry, const QString& newName = {}) {
    WhenShown<CPatientChoiceDialog>([entry, newName](CPatientChoiceDialog& dialog) {
      QComboBox* box = dialog.patientBox();
      for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(entry)) box->setCurrentIndex(i);
      }
      if (!newName.isEmpty()) dialog.newNameEdit()->setText(newName);
      dialog.accept();
    });
  }
};

TEST_F(LibraryActions, AnOpenedNightIsOfferedAddedToAPatientAndNeverAddedTwice) {
  EXPECT_FALSE(frame.action(ID_ADD_TO_PATIENT)->isEnabled());
  ASSERT_TRUE(frame.OpenSavedFile(dir / "nights/n1.dat"));
  EXPECT_TRUE(frame.readyText().contains("not in the library"));
  EXPECT_FALSE(std::filesystem::exists(LibraryFile())) << "opening a night made a library";
  EXPECT_TRUE(frame.action(ID_ADD_TO_PATIENT)->isEnabled());

  // The .dat night names nobody: the dialog proposes no one, the user makes a new patient.
  QString proposed = "unseen";
  WhenShown<CPatientChoiceDialog>([&](CPatientChoiceDialog& dialog) {
    proposed = dialog.newNameEdit()->text();
    dialog.patientBox()->setCurrentIndex(dialog.patientBox()->findText("New patient..."));
    dialog.newNameEdit()->setText("Bob Example");
    dialog.accept();
  });
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_EQ(proposed, "");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown.back(),
            "The night was added to the library, to the patient Bob Example.");
  EXPECT_TRUE((frame.readyText() == "Ready"));

  // The same bytes again, from another path: refused in plain words, no question asked.
  std::filesystem::copy_file(dir / "nights/n1.dat", dir / "copy.dat");
  ASSERT_TRUE(frame.OpenSavedFile(dir / "copy.dat"));
  EXPECT_FALSE(AddToPatientAsksWhose());
  EXPECT_EQ(messages.shown.back(),
            "This recording is already in the library (patient Bob Example). It was not added "
            "again.");
  EXPECT_TRUE((frame.readyText() == "Ready"));
  ASSERT_TRUE(frame.OpenSavedFile(dir / "copy.dat"));
  ASSERT_FALSE((frame.readyText() == "Ready"));
  ASSERT_TRUE(frame.OpenSavedFile(dir / "nights/n1.dat"));
  EXPECT_TRUE((frame.readyText() == "Ready"));
  EXPECT_EQ(Library().Nights().size(), 1u);
}

TEST_F(LibraryActions, ANightThatNamesNobodyIsFiledUnderNoOneUntilTheUserSaysWhom) {
  {
    NightLibrary library = Library();
    ASSERT_TRUE(library.AddPatient({0, "Ann Example", "", "", ""}));
  }
  ASSERT_TRUE(frame.OpenSavedFile(dir / "nights/n1.dat"));
  bool okAtFirst = true;
  QString chosenAtFirst;
  WhenShown<CPatientChoiceDialog>([&](CPatientChoiceDialog& dialog) {
    okAtFirst = dialog.okButton()->isEnabled();
    chosenAtFirst = dialog.patientBox()->currentText();
    dialog.reject();
  });
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_EQ(chosenAtFirst, "New patient...");
  EXPECT_FALSE(okAtFirst);
  EXPECT_TRUE(Library().Nights().empty());
}

TEST_F(LibraryActions, ADownloadIsOfferedOnceSavedAsADatFile) {
  store.ReplaceSamples(MakeDemoRecording(3, 4000));
  store.g_Patient.nId = 3;
  frame.m_bNoData = 0;
  frame.ShowTrend();
  patients.Ensure();
  frame.UpdateCommandStates();
  EXPECT_FALSE(frame.action(ID_ADD_TO_PATIENT)->isEnabled());
  ChooseFile(dir / "saved", "(*.txt)");
  frame.action(ID_SAVE_DATA)->trigger();
  EXPECT_TRUE((frame.readyText() == "Ready"));
  EXPECT_FALSE(frame.action(ID_ADD_TO_PATIENT)->isEnabled());

  ChooseFile(dir / "saved", "(*.dat)");
  frame.action(ID_SAVE_DATA)->trigger();
  ASSERT_TRUE(std::filesystem::exists(dir / "saved.dat"));
  EXPECT_EQ(frame.readyText(),
            "This night is not in the library: File \u25b8 Add to Patient... adds it.");
  ASSERT_TRUE(frame.action(ID_ADD_TO_PATIENT)->isEnabled());
  ChoosePatient("New patient...", "Carl Example");
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_EQ(messages.shown.back(),
            "The night was added to the library, to the patient Carl Example.");
  const auto nights = Library().Nights();
  ASSERT_EQ(nights.size(), 1u);
  EXPECT_EQ(std::filesystem::path(nights[0].path),
            std::filesystem::weakly_canonical(dir / "saved.dat"));
}

TEST_F(LibraryActions, TheNameInTheRecordingIsProposedAndItsPatientChosenWhenKnown) {
  ASSERT_TRUE(frame.OpenSavedFile(dir / "nights/lab/ann.edf"));
  QString proposedName, proposedEntry;
  WhenShown<CPatientChoiceDialog>([&](CPatientChoiceDialog& dialog) {
    proposedEntry = dialog.patientBox()->currentText();
    proposedName = dialog.newNameEdit()->text();
    dialog.accept();
  });
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_EQ(proposedEntry, "New patient...");
  EXPECT_EQ(proposedName, "Ann Example");
  EXPECT_EQ(messages.shown.back(),
            "The night was added to the library, to the patient Ann Example.");

  // Another night of hers: her patient is proposed.
  demo::EdfLayout edf;
  edf.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
  edf.patient = "X F 02-MAY-1951 Ann_Example";
  WriteNight("ann2.edf",
             demo::EdfFile({{2024, 7, 9, 23, 0, 0}, 1, demo::MixedReadings(900, 5)}, edf));
  ASSERT_TRUE(frame.OpenSavedFile(dir / "ann2.edf"));
  WhenShown<CPatientChoiceDialog>([&](CPatientChoiceDialog& dialog) {
    proposedEntry = dialog.patientBox()->currentText();
    dialog.accept();
  });
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_EQ(proposedEntry, "Ann Example (patient 1)");
  const auto nights = Library().Nights(1);
  EXPECT_EQ(nights.size(), 2u);
  EXPECT_EQ(Library().Patients().size(), 1u);
}

// The night on display grows after it was opened, so Add to Patient reads a large file.
constexpr const char* kTwoCsvReadings = "2026-01-01 22:00:00,95,60\n2026-01-01 22:00:01,94,61\n";

TEST_F(LibraryActions, AddToPatientReadsALargeNightWhileTheWindowStaysLive) {
  WriteSlowCsv(dir / "slow.csv", 0, kTwoCsvReadings);
  ASSERT_TRUE(frame.OpenSavedFile(dir / "slow.csv"));
  WriteSlowCsv(dir / "slow.csv", 64, kTwoCsvReadings);
  // Meanwhile no other night replaces the one being added.
  std::optional<bool> otherOpened;
  QTimer::singleShot(30, [&] { otherOpened = frame.OpenSavedFile(dir / "nights/n1.dat"); });
  ChoosePatient("New patient...", "Slow Sleeper");
  LoopTicks loop;
  frame.action(ID_ADD_TO_PATIENT)->trigger();
  EXPECT_GE(loop.ticks(), 3) << "the event loop stood still while the night was read";
  EXPECT_EQ(otherOpened, false);
  EXPECT_EQ(frame.readyText(), "Ready");
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back(),
            "The night was added to the library, to the patient Slow Sleeper.");
  NightLibrary library = Library();
  const auto nights = library.Nights(library.PatientNamed("Slow Sleeper"));
  ASSERT_EQ(nights.size(), 1u);
  EXPECT_EQ(nights.front().path, (dir / "slow.csv").string());
}

TEST_F(LibraryActions, CancellingTheReadOfAddToPatientAddsNothingAndAsksNothing) {
  WriteSlowCsv(dir / "huge.csv", 0, kTwoCsvReadings);
  ASSERT_TRUE(frame.OpenSavedFile(dir / "huge.csv"));
  WriteSlowCsv(dir / "huge.csv", 256, kTwoCsvReadings);
  QString caption;
  WhenShown<CReadingWindow>([&](CReadingWindow& window) {
    caption = window.textLabel()->text();
    window.cancelButton()->click();
  });
  EXPECT_FALSE(AddToPatientAsksWhose());
  EXPECT_EQ(caption, "Reading huge.csv\u2026");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(Library().Nights().empty());
  EXPECT_NE(frame.readyText(), "Ready") << "the night is still offered for the library";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LibraryActions, AFolderIsAddedInTheBackgroundWithCountsAndReasons) {
  const std::string notes = "Slept well\n";
  WriteNight("nights/lab/notes.edf", std::vector<std::uint8_t>(notes.begin(), notes.end()));
  WriteNight("nights/lab/empty.edf", {});
  ASSERT_TRUE(frame.OpenSavedFile(dir / "nights/n2.dat"));
  ASSERT_NE(frame.readyText(), "Ready");
  ChooseFile(dir / "nights");
  ChoosePatient("The patient each recording names");
  frame.action(ID_ADD_FOLDER)->trigger();
  ASSERT_NE(frame.addFolderWindow(), nullptr);
  // While it runs the window is not modal and the viewer takes no second batch.
  EXPECT_FALSE(frame.addFolderWindow()->isModal());
  CAddFolderWindow& first = WaitForFolder();
  ASSERT_TRUE(first.finished());
  EXPECT_TRUE(frame.action(ID_ADD_FOLDER)->isEnabled());
  EXPECT_EQ(first.statusLabel()->text(),
            "7 added, 0 already in the library, 3 could not be added (the reasons are below).");
  EXPECT_TRUE(first.reasonsView()->isVisibleTo(&first));
  // Each unreadable file is named with what is wrong in the terms of the kind its name claims.
  const std::string lab = (dir / "nights/lab").string();
  EXPECT_EQ(first.reasonsView()->toPlainText().toStdString(),
            lab +
                "/broken.dat: broken.dat is not a recording Nivarel can read: a .dat file that "
                "is damaged or was not saved by Nivarel: its header counts -1 samples\n" +
                lab +
                "/empty.edf: empty.edf is not a recording Nivarel can read: the file is "
                "empty\n" +
                lab +
                "/notes.edf: notes.edf is not a recording Nivarel can read: an .edf file "
                "whose header is not EDF (an EDF file starts with \"0\" and seven blanks); "
                "it starts with the line \"Slept well\"");
  // A reason is longer than the list is wide: it wraps, so it is read whole without scrolling.
  first.show();
  QApplication::processEvents();
  EXPECT_GT(
      first.reasonsView()->fontMetrics().horizontalAdvance(first.reasonsView()->toPlainText()),
      first.reasonsView()->viewport()->width());
  EXPECT_EQ(first.reasonsView()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(first.button()->text(), "Close");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(frame.readyText(), "Ready") << "the night on display was added with the folder";

  // The nights that name nobody share one patient; Ann's night is hers.
  NightLibrary library = Library();
  ASSERT_EQ(library.Patients().size(), 2u);
  EXPECT_EQ(library.Nights(library.PatientNamed("Unnamed")).size(), 6u);
  EXPECT_EQ(library.Nights(library.PatientNamed("Ann Example")).size(), 1u);
  EXPECT_EQ(library.Nights().size(), 7u);

  first.button()->click();
  QTest::qWait(20);
  ChooseFile(dir / "nights");
  ChoosePatient("Unnamed");
  frame.action(ID_ADD_FOLDER)->trigger();
  EXPECT_EQ(WaitForFolder().statusLabel()->text(),
            "0 added, 7 already in the library, 3 could not be added (the reasons are below).");
  EXPECT_EQ(Library().Nights().size(), 7u);
}

TEST_F(LibraryActions, CancelStopsTheBatchAndKeepsWhatWasAdded) {
  for (int k = 1; k <= 150; ++k) WriteDatNight("many/m" + std::to_string(k) + ".dat", k + 10);
  PatientChoice choice;
  choice.newName = "Bob";
  frame.StartAddingFolders("Add Folder to Library", {dir / "many"}, choice);
  EXPECT_FALSE(frame.action(ID_ADD_FOLDER)->isEnabled());
  EXPECT_FALSE(frame.action(ID_REBUILD_LIBRARY)->isEnabled());
  frame.addFolderWindow()->button()->click();
  CAddFolderWindow& window = WaitForFolder();
  ASSERT_TRUE(window.finished());
  EXPECT_TRUE(window.tally().cancelled);
  EXPECT_LT(window.tally().added, 150u);
  EXPECT_TRUE(window.statusLabel()->text().startsWith("Cancelled. "))
      << window.statusLabel()->text().toStdString();
  EXPECT_EQ(Library().Nights().size(), window.tally().added);
  EXPECT_TRUE(frame.action(ID_ADD_FOLDER)->isEnabled());
}

TEST_F(LibraryActions, ThePatientReportIsTheOneOfTheCommandLine) {
  {
    NightLibrary library = Library();
    Patient patient;
    patient.name = "Bob Example";
    const auto bob = library.AddPatient(patient);
    ASSERT_TRUE(bob);
    PatientChoice choice;
    choice.id = *bob;
    const RecordingFiles found = FindRecordingFiles(std::vector{dir / "nights"});
    AddRecordings(library, found, choice, {patients, UserDataFolder()}, 2, {});
  }
  bool newPatientOffered = true;
  WhenShown<CPatientChoiceDialog>([&](CPatientChoiceDialog& dialog) {
    newPatientOffered = dialog.patientBox()->findText("New patient...") >= 0 ||
                        dialog.newNameEdit()->isVisibleTo(&dialog);
    dialog.patientBox()->setCurrentIndex(dialog.patientBox()->findText("Bob Example (patient 1)"));
    dialog.accept();
  });
  WhenShown<QFileDialog>([this](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString((dir / "viewer.pdf").string()));
    static_cast<QDialog&>(dialog).accept();
  });
  frame.action(ID_EXPORT_PATIENT_REPORT)->trigger();
  EXPECT_FALSE(newPatientOffered) << "a report is of a patient of the library";
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_TRUE(std::filesystem::exists(dir / "viewer.pdf"));

  const auto cli = testing::RunProcess(
      {NIVAREL_CLI, "nights", "report", "--patient", "1", (dir / "cli.pdf").string()});
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  auto text = [](const std::filesystem::path& pdf) {
    return testing::RunProcess({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}).out;
  };
  const std::string viewer = text(dir / "viewer.pdf");
  EXPECT_NE(viewer.find("Nights of Bob Example"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("page 2 of 2"), std::string::npos) << viewer;
  EXPECT_EQ(viewer, text(dir / "cli.pdf"));
}

TEST_F(LibraryActions, ADamagedLibraryIsSaidSoAndRebuiltFromTheFoldersChosen) {
  { NightLibrary library = Library(); }
  const std::string recording = testing::FileText(dir / "nights/n1.dat");
  ASSERT_TRUE(WriteFileReplacing(LibraryFile(), std::string(8192, '\x5a')));
  std::filesystem::remove(LibraryFile().string() + "-wal");
  std::filesystem::remove(LibraryFile().string() + "-shm");

  frame.action(ID_ADD_FOLDER)->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].contains("cannot be read"));
  EXPECT_TRUE(messages.shown[0].contains("The recordings are untouched"));
  EXPECT_TRUE(
      messages.shown[0].endsWith("File \u25b8 Rebuild Library... builds it again from the folders "
                                 "that hold your recordings."));
  EXPECT_EQ(frame.addFolderWindow(), nullptr);
  EXPECT_EQ(testing::FileText(dir / "nights/n1.dat"), recording);

  WhenShown<CRebuildDialog>([this](CRebuildDialog& dialog) {
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    ChooseFile(dir / "nights");
    dialog.addButton()->click();
    EXPECT_EQ(dialog.folders(), std::vector{dir / "nights"});
    dialog.okButton()->click();
  });
  frame.action(ID_REBUILD_LIBRARY)->trigger();
  EXPECT_EQ(WaitForFolder().statusLabel()->text(),
            "7 added, 0 already in the library, 1 could not be added (the reasons are below).");
  EXPECT_EQ(testing::FileText(LibraryFile().string() + ".old"), std::string(8192, '\x5a'));
  EXPECT_EQ(Library().Nights().size(), 7u);
  EXPECT_EQ(testing::FileText(dir / "nights/n1.dat"), recording);
}

TEST_F(LibraryActions, TheRebuildDialogSaysWhatToDoAndShowsAFoldersPathWhole) {
  CRebuildDialog dialog(&frame);
  EXPECT_EQ(dialog.folderList()->placeholderText(), "No folder yet: Add Folder... chooses one.");
  const QString folder = "/home/sleep-lab/recordings/2024/follow-up-nights/ward-3";
  dialog.AddFolder(folder.toStdString());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QPlainTextEdit* list = dialog.folderList();
  EXPECT_EQ(list->toPlainText(), folder);
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(list->fontMetrics().horizontalAdvance(folder), list->viewport()->width());
  // Tab leaves the list of folders for the buttons.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.addButton());
}

TEST_F(LibraryActions, TheViewerAndTheCommandLineAddingAtOnceLoseNoNight) {
  for (int k = 1; k <= 40; ++k) {
    WriteDatNight("viewer/v" + std::to_string(k) + ".dat", k + 200);
    WriteDatNight("cli/c" + std::to_string(k) + ".dat", k + 400);
  }
  PatientChoice choice;
  choice.newName = "Viewer";
  testing::ProcessResult cli;
  std::thread other([&] {
    cli = testing::RunProcess(
        {NIVAREL_CLI, "nights", "add", "--new-patient", "Cli", (dir / "cli").string()});
  });
  frame.StartAddingFolders("Add Folder to Library", {dir / "viewer"}, choice);
  CAddFolderWindow& window = WaitForFolder();
  other.join();
  EXPECT_EQ(cli.exitCode, 0) << cli.err;
  EXPECT_EQ(cli.err.find("locked"), std::string::npos) << cli.err;
  EXPECT_EQ(window.statusLabel()->text(),
            "40 added, 0 already in the library, 0 could not be added.");
  EXPECT_TRUE(window.reasonsView()->toPlainText().isEmpty());
  NightLibrary library = Library();
  EXPECT_EQ(library.Nights().size(), 80u);
  EXPECT_EQ(library.Nights(library.PatientNamed("Viewer")).size(), 40u);
  EXPECT_EQ(library.Nights(library.PatientNamed("Cli")).size(), 40u);
}

}  // namespace
}  // namespace nivarel::app
