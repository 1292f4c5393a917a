/*
 * Drives the nights page of the main frame through real Qt input against a real SQLite library.
 * The fixture points XDG_DATA_HOME at a temporary folder, writes one demo recording for each
 * night, summarises it as the viewer does, adds it to the library, and only then builds a FrameRig
 * whose frame, store and recorded messages the tests inspect. The tests cover listing, numeric
 * sorting, copying, the motion and file-state columns, library change notices, patients who share
 * a name, a damaged or missing library, tab order, opening a night in Review, and comparing two
 * nights, both in the foreground and in the background.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdlib.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <variant>

#include "app/night_compare_view.h"
#include "app/nights_view.h"
#include "app/reading_window.h"
#include "app/review_view.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "frame_rig.h"
#include "library/night_library.h"
#include "library/night_summary.h"
#include "library/sqlite_db.h"
#include "slow_night.h"
#include "store/dat_file.h"
#include "store/edits_sidecar.h"
#include "store/file_io.h"
#include "store/night_edit_session.h"
#include "support/motion_night.h"

namespace nivarel::app {
namespace {

// A night of the test's library: its day in June 2024 and the ODI3 the library holds for it (set
// so that text order and number order differ; none: a night read before the library kept ODI3).
struct TestNight {
  // Day of the month; it names the file, sets the recording's start date and seeds the demo
  // samples, so every night differs.
  int day;
  // A night with no value still gets 0 written, and Add then deletes its stored figure, so the
  // page shows an empty cell.
  std::optional<double> odi3;
};

// A real SQLite library in the test's own data folder: Ann's nights on 1, 2, 4 and 5 June and one
// night of Bob's, each a real recording file read as the viewer reads it.
class NightsPageTest : public ::testing::Test {
 protected:
  // setenv must run first: both the library opened here and the FrameRig built last resolve
  // DefaultLibraryPath inside the temporary folder. The ODI3 values make text order differ from
  // number order, since as text "27.0" sorts before "9.5".
  NightsPageTest() {
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    std::string error;
    auto library = NightLibrary::Open(DefaultLibraryPath(), error);
    EXPECT_TRUE(library) << error;
    // The first patient added gets id 1 and the second id 2; the shared-name test expects id 3 for
    // the next one.
    const auto ann = library->AddPatient({0, "Ann Example", "1951-05-02", "R-17", ""});
    const auto bob = library->AddPatient({0, "Bob Example", "", "", ""});
    const TestNight annNights[] = {{1, 9.5}, {2, 27.0}, {4, std::nullopt}, {5, 1.9}};
    for (const TestNight& night : annNights) Add(*library, *ann, night);
    Add(*library, *bob, {3, 4.0});
    rig_ = std::make_unique<FrameRig>();
  }
  // Unset so that later tests do not inherit this fixture's data folder.
  ~NightsPageTest() override { ::unsetenv("XDG_DATA_HOME"); }

  void Add(NightLibrary& library, std::int64_t patient, const TestNight& night) {
    const auto path = NightPath(night.day);
    // 2 * 3600 gives the 7200 samples that the comparison checks and the "2:00" recording length
    // shown in the table.
    const auto samples = MakeDemoRecording(1, 2 * 3600, {2024, 6, night.day, 22, 0, 0},
                                           static_cast<std::uint32_t>(night.day));
    ASSERT_TRUE(WriteFileReplacing(path, EncodeDatFile(1, samples, "Night")));
    PatientFile patients(dir_ / "patients.dat");
    auto read = SummariseNight(path, patients, UserDataFolder());
    ASSERT_TRUE(std::holds_alternative<NightSummary>(read)) << std::get<std::string>(read);
    auto& summary = std::get<NightSummary>(read);
    // The summary's figure is overwritten so the library stores the chosen value instead of one
    // computed from the demo samples.
    summary.clinical.odi3 = night.odi3.value_or(0);
    // The callback always names the given patient, whatever the file says about who the night
    // belongs to.
    const auto added = library.AddNight([&](std::string&) { return patient; }, path, summary);
    ASSERT_EQ(added.result, AddResult::kAdded) << added.message;
    if (!night.odi3) {
      std::string error;
      // A second connection deletes the one figure row, which copies the state of a night read
      // before the library kept that figure.
      auto db = SqliteDb::Open(DefaultLibraryPath().string(), error);
      ASSERT_TRUE(db &&
                  db->Execute("DELETE FROM night_figures WHERE name = 'odi3' AND night_id = " +
                              std::to_string(added.nightId)))
          << error;
    }
  }

  std::filesystem::path NightPath(int day) const {
    return dir_ / ("night" + std::to_string(day) + ".dat");
  }

  // Goes through the frame's action, as the menu and toolbar do; returns nullptr if the active
  // view is not the nights page.
  CNightsView* ShowNights() {
    rig_->frame.action(ID_MODE_NIGHTS)->trigger();
    return qobject_cast<CNightsView*>(rig_->frame.activeView());
  }

  // Reads each row's display text in the model's current order, which changes when the table is
  // sorted.
  static QStringList Column(const CNightsView& page, int column) {
    QStringList cells;
    for (int row = 0; row < page.model()->rowCount(); ++row) {
      cells << page.model()->index(row, column).data().toString();
    }
    return cells;
  }

  // Clicks Compare; the page it shows, or nullptr with the message said instead.
  CNightCompareView* ClickCompare(CNightsView& page) {
    // The page may hand the work over through the event loop, so events are processed before the
    // active view is checked.
    QTest::mouseClick(page.compareButton(), Qt::LeftButton);
    QApplication::processEvents();
    auto* compare = qobject_cast<CNightCompareView*>(rig_->frame.activeView());
    // When no comparison appears, the message the user would have seen is reported, so the failure
    // says why.
    if (!compare && !rig_->messages.shown.empty()) {
      ADD_FAILURE() << rig_->messages.shown.front().toStdString();
    }
    return compare;
  }

  // Rows are selected whole, one after another; the comparison still orders nights by date, so
  // selecting {3, 1} yields day 2 first and then day 5.
  void SelectRows(CNightsView& page, std::initializer_list<int> rows) {
    page.table()->clearSelection();
    for (const int row : rows) {
      page.table()->selectionModel()->select(
          page.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  testing::TempDir dir_;
  std::unique_ptr<FrameRig> rig_;
};

// These indices follow the header list checked below: Date is 0, ODI3 /h is 3, Desat.+motion is 10
// and File is 12.
constexpr int kDateColumn = 0;
constexpr int kOdi3Column = 3;
constexpr int kMotionColumn = 10;
constexpr int kFileColumn = 12;

TEST_F(NightsPageTest, ListsThePatientsNightsByDateWithEveryFigure) {
  // Reachable with no recording open, from the Mode menu and the toolbar.
  EXPECT_TRUE(rig_->frame.action(ID_MODE_NIGHTS)->isEnabled());
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(rig_->frame.m_nMode, kNightsMode);
  // The Nights action is disabled while its own page is showing; Trend is disabled because no
  // recording is loaded.
  EXPECT_FALSE(rig_->frame.action(ID_MODE_NIGHTS)->isEnabled());
  EXPECT_FALSE(rig_->frame.action(ID_MODE_TREND)->isEnabled());  // no recording to show
  EXPECT_TRUE(page->problem().isEmpty());
  // Both patients are listed, and the first one is chosen on opening.
  ASSERT_EQ(page->patientPicker()->count(), 2);
  EXPECT_EQ(page->patientPicker()->currentText(), "Ann Example");
  EXPECT_EQ(Column(*page, kDateColumn),
            (QStringList{"2024-06-01", "2024-06-02", "2024-06-04", "2024-06-05"}));
  // Day 4's figure was deleted, so its cell is empty rather than "0".
  EXPECT_EQ(Column(*page, kOdi3Column), (QStringList{"9.5", "27.0", "", "1.9"}));
  QStringList headers;
  for (int column = 0; column < page->model()->columnCount(); ++column) {
    headers << page->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  EXPECT_EQ(headers, (QStringList{"Date", "Recording", "Analysed", "ODI3 /h", "ODI4 /h", "T90 %",
                                  "Nadir %", "Mean SpO2 %", "Burden %\u00b7min/h", "Pulse rises /h",
                                  "Desat.+motion", "Severity", "File"}));
  const auto row = page->model()->entry(0).row;
  // 7200 one-second samples show as two hours.
  EXPECT_EQ(row.recording, "2:00");
  EXPECT_FALSE(row.analysed.empty());
  EXPECT_FALSE(row.odi4.empty());
  EXPECT_FALSE(row.nadir.empty());
  EXPECT_FALSE(row.severity.empty());
  // The chart draws the same nights by date.
  EXPECT_EQ(page->chart()->nights().size(), 4u);
  // Another patient.
  page->patientPicker()->setCurrentIndex(1);
  // Choosing the second patient reloads both the table and the chart with that patient's single
  // night, on day 3.
  EXPECT_EQ(Column(*page, kDateColumn), (QStringList{"2024-06-03"}));
  EXPECT_EQ(page->chart()->nights().size(), 1u);
}

TEST_F(NightsPageTest, SortsNumbersAsNumbersWithEmptyCellsLast) {
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  QHeaderView* header = page->table()->horizontalHeader();
  // A click on the header sorts as the user sorts.
  const QPoint odi3(header->sectionViewportPosition(kOdi3Column) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, odi3);
  ASSERT_EQ(header->sortIndicatorSection(), kOdi3Column);
  const QStringList firstClick = Column(*page, kOdi3Column);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, odi3);
  const QStringList secondClick = Column(*page, kOdi3Column);
  const QStringList ascending{"1.9", "9.5", "27.0", ""};
  const QStringList descending{"27.0", "9.5", "1.9", ""};
  // Either direction may come first; what matters is that numbers sort by value and the empty
  // day-4 cell stays last both ways.
  EXPECT_TRUE((firstClick == ascending && secondClick == descending) ||
              (firstClick == descending && secondClick == ascending))
      << firstClick.join(',').toStdString() << " / " << secondClick.join(',').toStdString();
  // Selected nights stay selected as the table is sorted.
  SelectRows(*page, {0});
  // The date of the selected night is kept so that, after the re-sort, the one selected row can be
  // checked to be the same night.
  const QString selected = page->model()->entry(0).row.date.c_str();
  page->table()->sortByColumn(kDateColumn, Qt::DescendingOrder);
  const auto rows = page->table()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(QString(page->model()->entry(rows[0].row()).row.date.c_str()), selected);
}

TEST_F(NightsPageTest, CtrlCCopiesTheSelectedRowsAsTabSeparatedText) {
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  QApplication::clipboard()->clear();
  // Rows 3 and 1 are selected in that order, yet they are copied in table order: day 2 and then
  // day 5. The text is a header line, two rows and a final newline, and that newline leaves an
  // empty fourth piece after the split.
  SelectRows(*page, {3, 1});
  page->table()->setFocus();
  QTest::keyClick(page->table(), Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 4) << QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(lines[0],
            "Date\tRecording\tAnalysed\tODI3 /h\tODI4 /h\tT90 %\tNadir %\tMean SpO2 %\tBurden "
            "%\u00b7min/h\t"
            "Pulse rises /h\tDesat.+motion\tSeverity\tFile");
  const QStringList second = lines[1].split('\t');
  const QStringList fourth = lines[2].split('\t');
  ASSERT_EQ(second.size(), 13);
  EXPECT_EQ(second[kDateColumn], "2024-06-02");
  EXPECT_EQ(second[kOdi3Column], "27.0");
  EXPECT_EQ(fourth[kDateColumn], "2024-06-05");
  EXPECT_EQ(fourth[kOdi3Column], "1.9");
  EXPECT_EQ(lines[3], "");
}

// A night whose file records motion (the ring's phone-app CSV, 26 Oct 2023) gives how many of
// its desaturations overlap motion; the .dat nights, which cannot record it, leave the cell empty.
// Compare sets the two side by side.
TEST_F(NightsPageTest,
       ANightWithMotionShowsItsDesaturationsWithMotionAndCompareSetsThemSideBySide) {
  const auto ring = dir_ / "ring.csv";
  // The CSV night is added to the first patient and, being the earliest, becomes row 0.
  ASSERT_TRUE(WriteFileReplacing(ring, std::string_view(testing::MotionNight::Csv())));
  {
    std::string error;
    auto library = NightLibrary::Open(DefaultLibraryPath(), error);
    ASSERT_TRUE(library) << error;
    PatientFile patients(dir_ / "patients.dat");
    auto read = SummariseNight(ring, patients, UserDataFolder());
    ASSERT_TRUE(std::holds_alternative<NightSummary>(read)) << std::get<std::string>(read);
    const auto ann = library->Patients().front().id;
    const auto added =
        library->AddNight([&](std::string&) { return ann; }, ring, std::get<NightSummary>(read));
    ASSERT_EQ(added.result, AddResult::kAdded) << added.message;
  }
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Column(*page, kDateColumn),
            (QStringList{"2023-10-26", "2024-06-01", "2024-06-02", "2024-06-04", "2024-06-05"}));
  // Only the CSV night has a motion count; every .dat night leaves the cell empty.
  EXPECT_EQ(Column(*page, kMotionColumn), (QStringList{"1 of 2", "", "", "", ""}));
  EXPECT_EQ(page->model()->headerData(kMotionColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Desat.+motion");

  // Rows 0 and 2 are the CSV night and day 2, so the comparison mixes a night with motion and one
  // without.
  SelectRows(*page, {0, 2});
  const CNightCompareView* compare = ClickCompare(*page);
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare->nights()[0].row.withMotion, "1 of 2");
  EXPECT_EQ(compare->nights()[1].row.withMotion, "");
}

TEST_F(NightsPageTest, AMovedOrChangedRecordingIsShownAsSuch) {
  // Renaming day 1's file makes it "moved", and truncating day 2's file to 550 bytes makes it
  // "changed"; days 4 and 5 stay blank.
  std::filesystem::rename(NightPath(1), dir_ / "elsewhere.dat");
  std::filesystem::resize_file(NightPath(2), 50 * 11);
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Column(*page, kFileColumn), (QStringList{"moved", "changed", "", ""}));
}

TEST_F(NightsPageTest, FollowsTheLibraryWhenItChanges) {
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  page->patientPicker()->setCurrentIndex(1);
  std::string error;
  // The night is added through the frame's own library, and NotifyChanged is what makes the open
  // page reload.
  NightLibrary* library = rig_->frame.library().Open(error);
  ASSERT_NE(library, nullptr) << error;
  const auto bob = *library->PatientNamed("Bob Example");
  Add(*library, bob, {9, 3.0});
  rig_->frame.library().NotifyChanged();
  // The page keeps the chosen patient across the reload and adds the new day-9 night in date
  // order.
  EXPECT_EQ(page->patientPicker()->currentText(), "Bob Example");
  EXPECT_EQ(Column(*page, kDateColumn), (QStringList{"2024-06-03", "2024-06-09"}));
}

TEST_F(NightsPageTest, PatientsOfOneNameAreToldApartByTheirNumber) {
  {
    std::string error;
    auto library = NightLibrary::Open(DefaultLibraryPath(), error);
    ASSERT_TRUE(library) << error;
    // A second patient with the first one's name gets id 3; both are then shown with their number,
    // while the second patient's unique name stays plain.
    ASSERT_EQ(library->AddPatient({0, "Ann Example", "1988-02-11", "", ""}), 3);
  }
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  QStringList names;
  for (int i = 0; i < page->patientPicker()->count(); ++i) {
    names << page->patientPicker()->itemText(i);
  }
  EXPECT_EQ(names,
            (QStringList{"Ann Example (patient 1)", "Bob Example", "Ann Example (patient 3)"}));
}

TEST_F(NightsPageTest, ADamagedLibraryIsSaidOnThePage) {
  // The WAL and SHM files are removed so nothing is left beside the database to repair it, and the
  // file is overwritten with 4096 'x' bytes.
  std::filesystem::remove(DefaultLibraryPath().string() + "-wal");
  std::filesystem::remove(DefaultLibraryPath().string() + "-shm");
  ASSERT_TRUE(WriteFileReplacing(DefaultLibraryPath(), std::vector<std::uint8_t>(4096, 'x')));
  // A fresh FrameRig opens the damaged file, because the fixture's rig was built before the
  // damage.
  FrameRig rig;
  rig.frame.ShowNights();
  auto* page = qobject_cast<CNightsView*>(rig.frame.activeView());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->problem().contains("rebuild the library")) << page->problem().toStdString();
  EXPECT_TRUE(page->problem().endsWith(
      "File \u25b8 Rebuild Library... builds it again from the folders that hold your "
      "recordings."))
      << page->problem().toStdString();
  // The problem is shown in place of any rows.
  EXPECT_EQ(page->model()->rowCount(), 0);
}

// Without a library file, the page explains how to start one.
TEST(NightsPageWithoutLibrary, SaysHowToBeginOneAndMakesNoFile) {
  testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  {
    FrameRig rig;
    rig.frame.ShowNights();
    auto* page = qobject_cast<CNightsView*>(rig.frame.activeView());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->problem().startsWith("No nights in the library yet"));
    EXPECT_EQ(page->patientPicker()->count(), 0);
    EXPECT_EQ(page->model()->rowCount(), 0);
  }
  // Checked after the rig is destroyed: showing the page must not create the library file.
  EXPECT_FALSE(std::filesystem::exists(DefaultLibraryPath()));
  ::unsetenv("XDG_DATA_HOME");
}

// A library that exists but holds no nights gives the same message as a missing one.
TEST(NightsPageWithoutLibrary, AnEmptyLibrarySaysHowToBeginIt) {
  testing::TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  {
    std::string error;
    ASSERT_TRUE(NightLibrary::Open(DefaultLibraryPath(), error)) << error;
    FrameRig rig;
    rig.frame.ShowNights();
    auto* page = qobject_cast<CNightsView*>(rig.frame.activeView());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->problem().startsWith("No nights in the library yet"))
        << page->problem().toStdString();
    EXPECT_EQ(page->patientPicker()->count(), 0);
  }
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(NightsPageTest, TabGoesThroughThePageAsItReads) {
  rig_->frame.show();
  rig_->frame.activateWindow();
  // Focus moves only in an active window, so the test waits for activation before pressing Tab.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rig_->frame));
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  SelectRows(*page, {0, 1});
  // Two rows are selected so Compare is enabled; a disabled button would be skipped by Tab.
  ASSERT_TRUE(page->compareButton()->isEnabled());
  page->patientPicker()->setFocus();
  QApplication::processEvents();
  const std::vector<QWidget*> expected = {page->compareButton(), page->table(),
                                          page->chartPicker()};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
  }
}

TEST_F(NightsPageTest, DoubleClickOpensTheNightInReview) {
  rig_->frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig_->frame));
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  QApplication::processEvents();
  page->table()->sortByColumn(kDateColumn, Qt::DescendingOrder);
  // Sorted by date descending, the rows are days 5, 4, 2 and 1, so row 1 is day 4.
  const QModelIndex cell = page->model()->index(1, kOdi3Column);  // 4 June
  QWidget* viewport = page->table()->viewport();
  const QPoint at = page->table()->visualRect(cell).center();
  // A double-click is a press and release, then a second press that arrives as a double-click.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QApplication::processEvents();  // the page hands the night over once the click is done
  EXPECT_EQ(rig_->frame.m_nMode, kReviewMode);
  EXPECT_NE(qobject_cast<CReviewView*>(rig_->frame.activeView()), nullptr);
  // A recording is loaded now, and its first sample carries day 4.
  EXPECT_EQ(rig_->frame.m_bNoData, 0);
  EXPECT_EQ(rig_->store.g_Samples[0].byDay, 4);
  EXPECT_TRUE(rig_->messages.shown.empty());
  // The page is a mode like the others: back to it, and on to the recording's views.
  rig_->frame.ShowNights();
  // Once a night is loaded, Trend and Review are available from the nights page.
  EXPECT_TRUE(rig_->frame.action(ID_MODE_TREND)->isEnabled());
  EXPECT_TRUE(rig_->frame.action(ID_MODE_REVIEW)->isEnabled());
}

TEST_F(NightsPageTest, EnterOpensTheCurrentNightInReview) {
  rig_->frame.show();
  rig_->frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rig_->frame));
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  page->table()->sortByColumn(kDateColumn, Qt::DescendingOrder);
  page->table()->setFocus();
  // In descending order, row 2 is day 2.
  page->table()->setCurrentIndex(page->model()->index(2, kDateColumn));  // 2 June
  QTest::keyClick(page->table(), Qt::Key_Return);
  // Opening may finish after the key press returns, so the mode is polled for up to 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (rig_->frame.m_nMode != kReviewMode && std::chrono::steady_clock::now() < deadline) {
    QTest::qWait(10);
  }
  EXPECT_EQ(rig_->frame.m_nMode, kReviewMode);
  EXPECT_EQ(rig_->store.g_Samples[0].byDay, 2);
  EXPECT_TRUE(rig_->messages.shown.empty());
}

TEST_F(NightsPageTest, CompareShowsBothNightsFromLightsOffWithTheirFigures) {
  // The later night's lights went off half an hour after its recording began.
  NightEditSession edits = NightEditSession::Open(NightPath(5), UserDataFolder());
  // Lights-off is set at 1800 s into day 5 and saved alongside the recording before the page reads
  // it.
  NightEdits marked = edits.edits();
  ASSERT_TRUE(SetLightsOff(marked, 1800, StampAt(0, "test")));
  ASSERT_EQ(edits.Change(marked).outcome, SidecarSaveOutcome::kSaved);
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  // With nothing selected, Compare stays disabled.
  EXPECT_FALSE(page->compareButton()->isEnabled());
  SelectRows(*page, {3, 1});
  ASSERT_TRUE(page->compareButton()->isEnabled());
  CNightCompareView* compare = ClickCompare(*page);
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(rig_->frame.m_nMode, kReviewMode);
  EXPECT_EQ(compare->nights()[0].row.date, "2024-06-02");
  EXPECT_EQ(compare->nights()[1].row.date, "2024-06-05");
  EXPECT_EQ(compare->nights()[0].row.odi3, "27.0");
  EXPECT_EQ(compare->nights()[1].row.odi3, "1.9");
  // Day 2 has no lights-off mark, so its trace starts at 0; day 5 starts at 1800.
  EXPECT_EQ(compare->nights()[0].lightsOff, 0);
  EXPECT_EQ(compare->nights()[1].lightsOff, 1800);
  EXPECT_EQ(compare->nights()[1].samples.size(), 7200u);
  EXPECT_EQ(compare->nights()[0].fileName, "night2.dat");
  EXPECT_EQ(compare->title(), "Compare 2024-06-02 and 2024-06-05");
  EXPECT_TRUE(rig_->frame.windowTitle().startsWith("Compare 2024-06-02 and 2024-06-05"));
  // Drawn by the real Qt painter: the two traces in their colours.
  const QImage shot = compare->grab().toImage();
  // Only pixels of exactly these two colours are counted; over 100 of each shows that both traces
  // were drawn.
  int red = 0;
  int blue = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor colour = shot.pixelColor(x, y);
      red += colour == QColor(200, 0, 0);
      blue += colour == QColor(0, 0, 170);
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
  // Leaving it shows the earlier night in the normal Review.
  EXPECT_TRUE(rig_->frame.action(ID_MODE_REVIEW)->isEnabled());
  // Back leaves the comparison for the normal Review of the earlier night, day 2; the Review
  // action is disabled because Review is now showing.
  QTest::mouseClick(compare->backButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_NE(qobject_cast<CReviewView*>(rig_->frame.activeView()), nullptr);
  EXPECT_EQ(rig_->store.g_Samples[0].byDay, 2);
  EXPECT_FALSE(rig_->frame.action(ID_MODE_REVIEW)->isEnabled());
}

// Counts the opens of one file, as the kernel reports them.
class FileOpens {
 public:
  // Non-blocking, so read returns an error once no events remain, and that ends the loop in Take.
  explicit FileOpens(const std::filesystem::path& path) : fd_(::inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(fd_, 0);
    // Closes too: the kernel folds an event into an identical one not yet read.
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE), 0);
  }
  ~FileOpens() { ::close(fd_); }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;

  // The opens since the last call.
  int Take() {
    int opens = 0;
    // Aligned to inotify_event, so the kernel's records fit their type.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        inotify_event event;
        // Each record is copied out before its fields are read, because records after the first
        // may not be aligned.
        std::memcpy(&event, buffer + at, sizeof event);
        opens += (event.mask & IN_OPEN) != 0;
        // A record is its header followed by a name of event.len bytes, so the next one starts
        // after both.
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// The earlier night is read once, for the comparison and for Review after it, as often as one
// Open reads it.
TEST_F(NightsPageTest, CompareReadsTheEarlierNightNoMoreThanOpenDoes) {
  FileOpens earlier(NightPath(2));
  ASSERT_TRUE(rig_->frame.OpenSavedFile(NightPath(2)));
  // This is the baseline: how many times a single OpenSavedFile opens day 2's file.
  const int opensOfOneOpen = earlier.Take();
  ASSERT_GT(opensOfOneOpen, 0);
  // Day 1 is loaded next, so Compare cannot reuse day 2 from the store and must read it again.
  ASSERT_TRUE(rig_->frame.OpenSavedFile(NightPath(1)));
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  SelectRows(*page, {3, 1});
  // Drains events from the opens above, so only the comparison's opens are counted.
  earlier.Take();
  ASSERT_NE(ClickCompare(*page), nullptr);
  // Reading day 2 for the comparison and then showing it afterwards opens the file no more often
  // than one Open does.
  EXPECT_EQ(earlier.Take(), opensOfOneOpen);
  // It is the night on display, as if opened.
  EXPECT_EQ(rig_->store.g_Samples[0].byDay, 2);
  // The earlier night is loaded in full, all 7200 samples.
  EXPECT_EQ(rig_->store.g_nSampleCount, 7200);
}

TEST(NightCompareTitle, TwoNightsOfOneDateAreToldApartByTheirFiles) {
  std::array<views::ComparedNight, 2> nights;
  // When both nights share a date, the title adds each file's name so the two can be told apart.
  nights[0].row.date = nights[1].row.date = "2020-01-01";
  nights[0].fileName = "a01r.dat";
  nights[1].fileName = "a03r.dat";
  const CNightCompareView view(nights);
  EXPECT_EQ(view.title(), "Compare 2020-01-01 (a01r.dat) and 2020-01-01 (a03r.dat)");
}

// A night that takes long to read: the page says "Reading…" and stays live; Cancel leaves it.
TEST_F(NightsPageTest, CompareReadsInTheBackgroundAndCancelStaysOnThePage) {
  // Day 5's file is replaced by one that is slow to read; rows 1 and 3 select days 2 and 5.
  WriteSlowCsv(NightPath(5), 256, {});
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  SelectRows(*page, {1, 3});
  QString buttonText;
  bool buttonEnabled = true;
  QString caption;
  // Runs once the reading window appears, records the button's state and the caption while reading
  // is still in progress, and then cancels.
  WhenShown<CReadingWindow>([&](CReadingWindow& window) {
    buttonText = page->compareButton()->text();
    buttonEnabled = page->compareButton()->isEnabled();
    caption = window.textLabel()->text();
    window.cancelButton()->click();
  });
  // Counts turns of the event loop; at least 10 turns show the page kept responding while the file
  // was read.
  LoopTicks loop;
  QTest::mouseClick(page->compareButton(), Qt::LeftButton);
  // Waits up to 20 s for the reading window to appear and be handled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 20000));
  // After the cancel, the button returns to its normal text, where & marks the shortcut letter.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->compareButton()->text() == "&Compare"; }));
  EXPECT_EQ(buttonText, "Reading\u2026");
  EXPECT_FALSE(buttonEnabled);
  EXPECT_EQ(caption, "Reading\u2026");
  EXPECT_GE(loop.ticks(), 10);
  EXPECT_TRUE(page->compareButton()->isEnabled());
  EXPECT_EQ(rig_->frame.activeView(), page);
  // Cancelling loads no recording and shows no message.
  EXPECT_EQ(rig_->frame.m_bNoData, 1);
  EXPECT_TRUE(rig_->messages.shown.empty());
}

TEST_F(NightsPageTest, CompareOfAMovedNightSaysWhyAndStaysOnThePage) {
  // With day 2's file gone, rows 0 and 1 are days 1 and 2; the comparison fails with exactly one
  // message and the page stays showing.
  std::filesystem::remove(NightPath(2));
  CNightsView* page = ShowNights();
  ASSERT_NE(page, nullptr);
  SelectRows(*page, {0, 1});
  EXPECT_FALSE(rig_->frame.CompareSelectedNights());
  EXPECT_EQ(rig_->messages.shown.size(), 1u);
  EXPECT_EQ(rig_->frame.activeView(), page);
  EXPECT_EQ(rig_->frame.m_bNoData, 1);
}

}  // namespace
}  // namespace nivarel::app
