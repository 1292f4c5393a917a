#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <cstdio>

#include "app/main_frame.h"
#include "app/report_details_dialog.h"
#include "app/review_view.h"
#include "app/table_view.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "foreign_nights.h"
#include "frame_rig.h"
#include "progress_watch.h"
#include "recording_messages.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/saved_data.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

struct MenuStates {
  bool close, patientInfo, patientTitle, saveData, eventReport, otherId, trend, table, analysis;
  friend bool operator==(const MenuStates&, const MenuStates&) = default;
};

std::ostream& operator<<(std::ostream& out, const MenuStates& s) {
  return out << "close " << s.close << " info " << s.patientInfo << " title " << s.patientTitle
             << " save " << s.saveData << " report " << s.eventReport << " otherId " << s.otherId
             << " trend " << s.trend << " table " << s.table << " analysis " << s.analysis;
}

class MainFrameTest : public ::testing::Test, protected FrameRig {
 protected:
  MainFrameTest() {
    RecordingStore demo;
    demo.ReplaceSamples(MakeDemoRecording(3, 5000));
    demo.g_strReportTitle = "Night one";
    EXPECT_TRUE(WriteDatFile(DisplayedRecording(demo), saved));
  }

  MenuStates States() {
    frame.UpdateCommandStates();
    auto on = [this](CommandId id) { return frame.action(id)->isEnabled(); };
    return {
        on(ID_FILE_CLOSE_RECORDING), on(ID_PATIENT_INFO),  on(ID_PATIENT_TITLE), on(ID_SAVE_DATA),
        on(ID_EVENT_TIME_REPORT),    on(ID_OPEN_OTHER_ID), on(ID_MODE_TREND),    on(ID_MODE_TABLE),
        on(ID_MODE_ANALYSIS)};
  }

  void Download(std::initializer_list<std::pair<int, int>> idCounts) {
    for (const auto& [id, count] : idCounts) {
      for (const SampleRecord& s : MakeDemoRecording(id, count)) store.AppendIdSample(s);
    }
    frame.m_bNoIdList = 0;
  }

  std::filesystem::path saved = dir / "night.dat";
};

TEST_F(MainFrameTest, EmptyAtStartWithEveryDataCommandGrayed) {
  EXPECT_EQ(frame.m_nMode, 0);
  EXPECT_EQ(frame.m_bNoData, 1);
  EXPECT_EQ(frame.m_bNoIdList, 1);
  EXPECT_EQ(States(), MenuStates{});
  EXPECT_EQ(frame.activeView(), nullptr);
  EXPECT_EQ(frame.pageText(), "Page:");
  EXPECT_EQ(frame.windowTitle(), "Nivarel");
}

TEST_F(MainFrameTest, MenuStatesFollowModeAndFlags) {
  struct Case {
    int mode, noData, noIdList;
    MenuStates expected;
  };
  const Case cases[] = {
      {0, 0, 0, {true, true, true, true, true, true, false, false, false}},  // downloaded
      {1, 0, 1, {true, true, true, true, true, false, false, true, true}},
      {2, 0, 0, {true, true, true, true, true, true, true, false, true}},
      {3, 0, 1, {true, true, true, true, true, false, true, true, true}},
  };
  for (const Case& c : cases) {
    frame.m_nMode = c.mode;
    frame.m_bNoData = c.noData;
    frame.m_bNoIdList = c.noIdList;
    EXPECT_EQ(States(), c.expected) << "mode " << c.mode;
  }
}

TEST_F(MainFrameTest, ViewCommandsNeedAView) {
  const CommandId viewCommands[] = {ID_PAGE_UP, ID_PAGE_DOWN, ID_ROLL_STEP, ID_FILE_PRINT,
                                    ID_FILE_PRINT_PREVIEW};
  for (CommandId id : viewCommands) EXPECT_FALSE(frame.action(id)->isEnabled()) << id;
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  for (CommandId id : viewCommands) EXPECT_TRUE(frame.action(id)->isEnabled()) << id;
  frame.CloseRecording();
  for (CommandId id : viewCommands) EXPECT_FALSE(frame.action(id)->isEnabled()) << id;
}

TEST_F(MainFrameTest, OpeningAFileShowsTrendAndEnablesTheDataCommands) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_EQ(frame.m_nMode, 1);
  EXPECT_EQ(frame.m_bNoData, 0);
  EXPECT_EQ(frame.m_bNoIdList, 1);
  EXPECT_NE(qobject_cast<COximTrendView*>(frame.activeView()), nullptr);
  EXPECT_EQ(store.g_nSampleCount, 5000);
  EXPECT_EQ(store.g_strReportTitle, "Night one");
  EXPECT_EQ(States(), (MenuStates{true, true, true, true, true, false, false, true, true}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainFrameTest, EachModeShowsItsViewAndCloseEmptiesTheWindow) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.action(ID_MODE_TABLE)->trigger();
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);
  frame.action(ID_MODE_ANALYSIS)->trigger();
  EXPECT_EQ(frame.m_nMode, 3);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);
  EXPECT_GT(frame.results().g_Stats.nSpo2Max, 0) << "statistics computed first";
  frame.action(ID_MODE_TREND)->trigger();
  EXPECT_EQ(frame.m_nMode, 1);
  EXPECT_NE(qobject_cast<COximTrendView*>(frame.activeView()), nullptr);
  frame.OnPageInfo(2, 5);
  frame.action(ID_FILE_CLOSE_RECORDING)->trigger();
  EXPECT_EQ(frame.m_nMode, 0);
  EXPECT_EQ(frame.m_bNoData, 1);
  EXPECT_EQ(frame.m_bNoIdList, 1);
  EXPECT_EQ(frame.activeView(), nullptr);
  EXPECT_EQ(frame.pageText(), "Page:");
  EXPECT_EQ(States(), MenuStates{});
  EXPECT_EQ(store.g_nSampleCount, 5000) << "Close keeps the store";
}

TEST_F(MainFrameTest, ReviewModeShowsItsSpanInTheStatusBarAndTitle) {
  EXPECT_FALSE(frame.action(ID_MODE_REVIEW)->isEnabled());
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_EQ(frame.action(ID_MODE_REVIEW)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  frame.action(ID_MODE_REVIEW)->trigger();
  EXPECT_EQ(frame.m_nMode, kReviewMode);
  auto* review = qobject_cast<CReviewView*>(frame.activeView());
  ASSERT_NE(review, nullptr);
  EXPECT_FALSE(frame.action(ID_MODE_REVIEW)->isEnabled());
  EXPECT_EQ(States(), (MenuStates{true, true, true, true, true, false, true, true, true}));
  const QString whole = QString::fromUtf8("22:00\u201323:23 of 1 h 23 min");
  EXPECT_EQ(frame.pageText(), whole);
  EXPECT_EQ(frame.windowTitle(), whole + QString::fromUtf8(" \u2014 Nivarel"));
  // Page Up and Down of the toolbar move the review page by its span.
  review->zoomBox()->setCurrentIndex(3);
  frame.action(ID_PAGE_UP)->trigger();
  EXPECT_EQ(review->model().window(), (views::TimeWindow{0, 1800}));
  frame.action(ID_PAGE_DOWN)->trigger();
  EXPECT_EQ(review->model().window(), (views::TimeWindow{1800, 1800}));
  EXPECT_EQ(frame.pageText(), QString::fromUtf8("22:30\u201323:00 of 1 h 23 min"));
  frame.action(ID_MODE_TREND)->trigger();
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("ID 3  Name \u2014 night.dat \u2014 Nivarel"));
  EXPECT_TRUE(frame.action(ID_MODE_REVIEW)->isEnabled());
}

TEST_F(MainFrameTest, TheModeMenuHoldsReviewAndNightsBesideTrendTableAndAnalysis) {
  QMenu* mode = frame.menuBar()->actions().at(2)->menu();
  const QList<QAction*> modes{frame.action(ID_MODE_TREND), frame.action(ID_MODE_TABLE),
                              frame.action(ID_MODE_ANALYSIS), frame.action(ID_MODE_REVIEW),
                              frame.action(ID_MODE_NIGHTS)};
  EXPECT_EQ(mode->actions(), modes);
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  emit mode->aboutToShow();
  ASSERT_TRUE(mode->actions().at(3)->isEnabled());
  mode->actions().at(3)->trigger();
  EXPECT_EQ(frame.m_nMode, kReviewMode);
  EXPECT_NE(qobject_cast<CReviewView*>(frame.activeView()), nullptr);
}

TEST_F(MainFrameTest, PageIndicator) {
  frame.OnPageInfo(2, 5);
  EXPECT_EQ(frame.pageText(), "Page:3/5");
  frame.OnPageInfo(2, 0);
  EXPECT_EQ(frame.pageText(), "Page:");
}

TEST_F(MainFrameTest, TheViewsPageSignalReachesTheIndicator) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.resize(1000, 700);
  frame.show();
  auto* trend = qobject_cast<COximTrendView*>(frame.activeView());
  ASSERT_NE(trend, nullptr);
  QApplication::processEvents();
  const int pages = trend->pageCount();
  ASSERT_GT(pages, 1);
  EXPECT_EQ(frame.pageText(), QString("Page:1/%1").arg(pages));
  frame.action(ID_PAGE_DOWN)->trigger();
  EXPECT_EQ(frame.pageText(), QString("Page:2/%1").arg(pages));
  frame.action(ID_PAGE_UP)->trigger();
  EXPECT_EQ(frame.pageText(), QString("Page:1/%1").arg(pages));
}

TEST_F(MainFrameTest, OpeningAFileInTableModeKeepsTheTable) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.ShowTable();
  frame.results().m_nSpo2Events = 9;
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);
  EXPECT_EQ(frame.results().m_nSpo2Events, 0) << "the held events belong to the old recording";
  frame.ShowAnalysis();
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_EQ(frame.m_nMode, 1) << "from Analysis a new recording shows its trend";
}

TEST_F(MainFrameTest, AFileThatCannotBeOpenedChangesNothing) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.ShowTable();
  EXPECT_FALSE(frame.OpenSavedFile(dir / "missing.dat"));
  EXPECT_EQ(messages.shown, std::vector<QString>{"can't open the file"});
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_EQ(store.g_nSampleCount, 5000);
}

// Files of any size that hold no night: each is refused with its name and reason, and the
// unsaved download stays on display and unsaved (a phone-app header and 100 MB of empty lines
// once took 5 GB and the viewer with it).
TEST_F(MainFrameTest, AHugeFileThatHoldsNoNightLeavesTheUnsavedDownload) {
  Download({{2, 300}});
  frame.MarkDownloaded();
  frame.ShowDownloadedId(2);
  const std::string header = "Time,Oxygen Level,Pulse Rate,Motion\n";
  auto write = [&](const std::string& name, const std::string& fill, std::size_t size) {
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += fill;
    std::FILE* file = std::fopen((dir / name).c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fputs(header.c_str(), file);
    for (std::size_t written = 0; written < size; written += chunk.size()) {
      std::fwrite(chunk.data(), 1, chunk.size(), file);
    }
    EXPECT_EQ(std::fclose(file), 0);
    return dir / name;
  };
  std::string rows;
  for (int s = 0; s < 600000; ++s) {
    char row[48];
    std::snprintf(row, sizeof row, "%02d:%02d:%02d %02d/10/2023,97,60,0\n", s / 3600 % 24,
                  s / 60 % 60, s % 60, 1 + s / 86400);
    rows += row;
  }
  const std::pair<std::filesystem::path, QString> cases[] = {
      {write("empty_lines.csv", "\n", 100 << 20), "empty_lines.csv: the file holds no readings"},
      {write("long_line.csv", ",", 100 << 20),
       "long_line.csv, line 2: the line is longer than 4096 characters, longer than any row of "
       "this file's program"},
      {write("rows.csv", rows, rows.size()),
       "rows.csv: the night lasts 518401 seconds or more; a recording holds at most 518400 "
       "seconds (six days)"},
  };
  for (const auto& [path, message] : cases) {
    messages.shown.clear();
    EXPECT_FALSE(frame.OpenSavedFile(path));
    EXPECT_EQ(messages.shown, std::vector<QString>{message});
    EXPECT_EQ(store.g_nSampleCount, 300);
    EXPECT_EQ(store.g_Samples[0].byId, 2);
  }
  EXPECT_EQ(store.g_nIdSampleCount[1], 300);
  messages.answers = {false};
  EXPECT_FALSE(frame.MayDiscardDownload()) << "the download is still unsaved";
}

// Another program's EDF night says in the status bar which of its signals were read (the
// averaged saturation, not the beat-to-beat one beside it); a night of our own, and an empty
// window, say nothing there.
TEST_F(MainFrameTest, TheStatusBarNamesTheSignalsOfAnEdfNightOnly) {
  const demo::NightPlan plan{{2023, 12, 31, 23, 55, 0}, 1, demo::MixedReadings(600, 23)};
  demo::EdfLayout layout;
  layout.signalLayouts = {{"SpO2 B-B", demo::EdfValue::kOther, 3, 0, 100, 0, 1000, "%"},
                          {"Saturation", demo::EdfValue::kSpo2, 3, 0, 255, 0, 2550, "%"},
                          {"Pulse", demo::EdfValue::kPulse, 1, 0, 300, 0, 3000, "bpm"}};
  const std::filesystem::path edf = dir / "home-study.edf";
  ASSERT_TRUE(WriteFileReplacing(edf, demo::EdfFile(plan, layout)));
  const QString taken = "SpO2 \"Saturation\" (3 Hz, %), pulse \"Pulse\" (1 Hz, bpm)";
  const auto paneShowing = [this](const QString& text) {
    for (const QLabel* label : frame.statusBar()->findChildren<QLabel*>()) {
      if (label->text() == text && label->isVisibleTo(&frame)) return true;
    }
    return false;
  };

  ASSERT_TRUE(frame.OpenSavedFile(edf));
  EXPECT_EQ(frame.signalsText(), taken);
  EXPECT_TRUE(paneShowing(taken));

  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_EQ(frame.signalsText(), "");
  EXPECT_FALSE(paneShowing(taken));

  ASSERT_TRUE(frame.OpenSavedFile(edf));
  ASSERT_TRUE(paneShowing(taken));
  frame.CloseRecording();
  EXPECT_EQ(frame.signalsText(), "");
  EXPECT_FALSE(paneShowing(taken));
}

// A night whose file gives it no title heads the Review page with the file's name; the store keeps
// the placeholder the Trend, Table and Analysis pages show. A saved night keeps its own title.
TEST_F(MainFrameTest, TheReviewPageOfANightWithoutATitleIsHeadedByItsFileName) {
  const demo::NightPlan plan{{2023, 12, 31, 23, 55, 0}, 1, demo::MixedReadings(600, 23)};
  demo::EdfLayout layout;
  layout.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 1}, {"Pulse", demo::EdfValue::kPulse, 1}};
  const std::filesystem::path edf = dir / "home-study.edf";
  ASSERT_TRUE(WriteFileReplacing(edf, demo::EdfFile(plan, layout)));
  const auto reviewTitle = [this] {
    frame.action(ID_MODE_REVIEW)->trigger();
    const auto* review = qobject_cast<CReviewView*>(frame.activeView());
    return review ? review->model().night().title : "no Review page";
  };

  ASSERT_TRUE(frame.OpenSavedFile(edf));
  EXPECT_EQ(reviewTitle(), "home-study.edf");
  EXPECT_EQ(store.g_strReportTitle, "ReportTitle");
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  EXPECT_TRUE(reviewTitle().starts_with("Night one")) << reviewTitle();
}

TEST_F(MainFrameTest, OtherIdBecomesTheRecordingOnDisplay) {
  Download({{2, 300}, {7, 1234}});
  frame.m_bNoData = 0;
  frame.ShowTrend();
  frame.OpenOtherId(7);
  EXPECT_EQ(store.g_nSampleCount, 1234);
  EXPECT_EQ(store.g_Patient.nId, 7);
  EXPECT_EQ(frame.m_nMode, 1);
  EXPECT_EQ(frame.m_bNoIdList, 0);
  frame.ShowTable();
  frame.OpenOtherId(2);
  EXPECT_EQ(store.g_nSampleCount, 300);
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);
}

TEST_F(MainFrameTest, FileMenuHasTheNightReportWithTheOtherExportsAndExitLast) {
  QMenu* file = frame.menuBar()->actions().at(0)->menu();
  QStringList captions;
  for (const QAction* action : file->actions()) captions << action->text();
  EXPECT_EQ(
      captions,
      (QStringList{"NewDataCapture (&N)\tCtrl+N", "Find &bluetooth radio", "Open Other &ID Data",
                   "Save Data(&S)...\tCtrl+S", "Open Saved Data(&O)...\tCtrl+O",
                   "Check out the SpO2 &event time...", "Export Ni&ght Report (PDF)...", "&Close",
                   "Print&PreView", "P&rint", "&Add to Patient...", "Add &Folder to Library...",
                   "Export Patien&t Report (PDF)...", "Rebuild &Library...", "Exit(&X)"}));
  EXPECT_FALSE(frame.action(ID_EXPORT_NIGHT_REPORT)->isEnabled());
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.UpdateCommandStates();
  EXPECT_TRUE(frame.action(ID_EXPORT_NIGHT_REPORT)->isEnabled());
}

// Every menu and every item in it can be reached with the keyboard: an Alt letter of its own.
TEST_F(MainFrameTest, MenusAndTheirItemsHaveDistinctAltLetters) {
  auto letter = [](const QString& text) { return QKeySequence::mnemonic(text).toString(); };
  QStringList titles;
  for (const QAction* menuAction : frame.menuBar()->actions()) {
    const QString title = letter(menuAction->text());
    EXPECT_FALSE(title.isEmpty()) << menuAction->text().toStdString();
    EXPECT_FALSE(titles.contains(title)) << menuAction->text().toStdString();
    titles << title;
    QStringList items;
    for (const QAction* item : menuAction->menu()->actions()) {
      const QString itemLetter = letter(item->text());
      EXPECT_FALSE(itemLetter.isEmpty()) << item->text().toStdString();
      EXPECT_FALSE(items.contains(itemLetter)) << item->text().toStdString();
      items << itemLetter;
    }
  }
  EXPECT_EQ(titles, (QStringList{"Alt+F", "Alt+E", "Alt+M", "Alt+O", "Alt+A"}));

  frame.show();
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QMenu* mode = frame.menuBar()->actions().at(2)->menu();
  QTest::keyClick(&frame, Qt::Key_M, Qt::AltModifier);
  EXPECT_TRUE(mode->isVisible()) << "Alt+M opens the Mode menu";
  mode->hide();
}

// Home and End turn to the first and the last page, in the trend and in the table.
TEST_F(MainFrameTest, HomeAndEndGoToTheFirstAndLastPage) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.resize(1000, 700);
  frame.show();
  for (CommandId mode : {ID_MODE_TREND, ID_MODE_TABLE}) {
    if (mode == ID_MODE_TABLE) frame.action(mode)->trigger();
    QApplication::processEvents();
    QWidget* view = frame.activeView();
    const QString pages = frame.pageText().section('/', 1);
    ASSERT_GT(pages.toInt(), 2) << frame.pageText().toStdString();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(frame.pageText(), "Page:" + pages + "/" + pages) << mode;
    EXPECT_EQ(store.g_nViewPage, pages.toInt() - 1);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(frame.pageText(), "Page:1/" + pages) << mode;
    EXPECT_EQ(store.g_nViewPage, 0);
  }
}

TEST_F(MainFrameTest, NightReportOfTheRecordingOnDisplay) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  const auto pdf = dir / "night.pdf";
  nivarel::test::ProgressWatch watch;
  ASSERT_TRUE(frame.ExportNightReport(pdf));
  EXPECT_TRUE(messages.shown.empty());
  // The progress window counts the pages drawn, one by one up to all of them.
  ASSERT_FALSE(watch.moves.empty());
  const int pages = watch.moves.back().maximum;
  ASSERT_EQ(watch.moves.size(), static_cast<std::size_t>(pages));
  for (int page = 1; page <= pages; ++page) {
    EXPECT_EQ(watch.moves[static_cast<std::size_t>(page - 1)],
              (nivarel::test::ProgressWatch::Bar{page, 0, pages}));
  }
  // 5000 samples: the two summary pages, the analysis, clinical and review pages, one page of
  // desaturations and 8 trend pages of 660 samples; the progress window counted every one.
  EXPECT_EQ(pages, 14);
  const auto info = nivarel::testing::RunProcess({"/usr/bin/pdfinfo", pdf.string()});
  EXPECT_NE(info.out.find("Pages:           14\n"), std::string::npos) << info.out << info.err;
  const auto first =
      nivarel::testing::RunProcess({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf.string(), "-"});
  EXPECT_NE(first.out.find("Overnight oximetry summary"), std::string::npos) << first.out;
  // The file the recording was opened from names it.
  EXPECT_NE(first.out.find(saved.filename().string()), std::string::npos) << first.out;
  const auto fourth =
      nivarel::testing::RunProcess({"/usr/bin/pdftotext", "-f", "4", "-l", "4", pdf.string(), "-"});
  EXPECT_NE(fourth.out.find("Clinical Figures on Valid Data"), std::string::npos) << fourth.out;

  EXPECT_FALSE(frame.ExportNightReport(dir / "no" / "such" / "night.pdf"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Can't create the file: the folder does not exist");
}

// Tab leaves the interpretation as it leaves every other field, and the box holds a few lines of
// a sentence's width.
TEST_F(MainFrameTest, TheReportDetailsInterpretationTakesNoTabAndHasRoomForSentences) {
  ReportDetailsDialog dialog(ReportDetails{});
  dialog.show();
  auto* interpretation = dialog.findChild<QPlainTextEdit*>("interpretation");
  interpretation->setFocus();
  QTest::keyClicks(interpretation, "Cyclic");
  QTest::keyClick(interpretation, Qt::Key_Tab);
  EXPECT_EQ(interpretation->toPlainText(), "Cyclic");
  EXPECT_FALSE(interpretation->hasFocus());
  const QFontMetrics metrics = interpretation->fontMetrics();
  EXPECT_GE(interpretation->width(), metrics.horizontalAdvance(QString(60, 'x')));
  EXPECT_GE(interpretation->height(), metrics.lineSpacing() * 8);
}

// The details the reader gives are kept with the night's edits and printed in its report.
TEST_F(MainFrameTest, ReportDetailsAreKeptWithTheNightAndPrintedInItsReport) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.UpdateCommandStates();
  ASSERT_TRUE(frame.action(ID_REPORT_DETAILS)->isEnabled());
  WhenShown<ReportDetailsDialog>([](ReportDetailsDialog& dialog) {
    Control(dialog, "dateOfBirth").setText("1950-02-03");
    Control(dialog, "recordNumber").setText("R-77");
    Control(dialog, "reviewer").setText("Dr. Anna Berg");
    dialog.findChild<QPlainTextEdit*>("interpretation")->setPlainText("Cyclic desaturations.");
    dialog.accept();
  });
  frame.action(ID_REPORT_DETAILS)->trigger();
  EXPECT_TRUE(messages.shown.empty());
  const ReportDetails& kept = frame.nightEdits().edits().report;
  EXPECT_EQ(kept.dateOfBirth, "1950-02-03");
  EXPECT_EQ(kept.recordNumber, "R-77");
  EXPECT_EQ(kept.reviewer, "Dr. Anna Berg");
  EXPECT_FALSE(kept.stamp.when.empty());
  EXPECT_TRUE(frame.nightEdits().Saved());

  const auto pdf = dir / "night.pdf";
  ASSERT_TRUE(frame.ExportNightReport(pdf));
  const auto page = [&](const char* number) {
    return nivarel::testing::RunProcess(
               {"/usr/bin/pdftotext", "-f", number, "-l", number, pdf.string(), "-"})
        .out;
  };
  EXPECT_NE(page("1").find("R-77"), std::string::npos) << page("1");
  EXPECT_NE(page("1").find("1950-02-03"), std::string::npos);
  EXPECT_NE(page("2").find("Dr. Anna Berg"), std::string::npos) << page("2");
  EXPECT_NE(page("2").find("Cyclic desaturations."), std::string::npos);
  EXPECT_EQ(page("2").find("Not yet reviewed"), std::string::npos);
}

}  // namespace
}  // namespace nivarel::app
