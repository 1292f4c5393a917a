#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>

#include "analysis/statistics.h"
#include "app/analysis_setup_dialog.h"
#include "app/main_frame.h"
#include "app/modify_title_dialog.h"
#include "app/other_id_dialog.h"
#include "app/patient_info_dialog.h"
#include "app/table_view.h"
#include "app/unit_setup_dialog.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "recording_messages.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The frame's commands that run the dialogs, driven through the dialogs as a user would.
class FrameDialogs : public ::testing::Test {
 protected:
  FrameDialogs() {
    store.ReplaceSamples(MakeDemoRecording(3, 20000));
    store.g_Patient.nId = 3;
    frame.m_bNoData = 0;
    frame.resize(900, 700);
    frame.show();
  }

  // Paints of the view on display while `command` runs and its repaints are carried out.
  int PaintsDuring(const std::function<void()>& command) {
    // A view repaints when it loses the focus, as it does to a dialog: that is no redraw of
    // the command's. The window's activation and the view's first paint come first.
    QApplication::processEvents();
    frame.activeView()->clearFocus();
    QApplication::processEvents();
    PaintCounter counter;
    frame.activeView()->installEventFilter(&counter);
    command();
    QApplication::processEvents();
    frame.activeView()->removeEventFilter(&counter);
    return counter.paints;
  }

  void ChooseUnits(const char* radio) {
    WhenShown<CDlgUnitSetup>([radio](CDlgUnitSetup& dialog) {
      Control<QRadioButton>(dialog, radio).click();
      dialog.accept();
    });
    frame.OnUnitSetup();
  }

  testing::TempDir dir;
  RecordingMessages messages;
  RecordingStore store;
  Settings settings{dir / "Nivarel.ini"};
  PatientFile patients{dir / "pationtrec.dat"};
  CMainFrame frame{store, settings, patients};
};

TEST_F(FrameDialogs, AnalysisSetupConfirmedOnTheAnalysisPageRunsTheAnalysisAgain) {
  frame.ShowAnalysis();
  const QWidget* before = frame.activeView();
  const int eventsBefore = frame.results().m_nSpo2Events;
  WhenShown<CAnalysisSetup>([](CAnalysisSetup& dialog) {
    Control(dialog, "edit1020").setText("1");
    dialog.accept();
  });
  frame.OnAnalysisSetup();

  AnalysisResults expected;
  ComputeStatistics(store, settings, expected);
  EXPECT_EQ(settings.Read(kDesaturationsEvent), 1);
  EXPECT_EQ(frame.results().m_nSpo2Events, expected.m_nSpo2Events);
  EXPECT_NE(frame.results().m_nSpo2Events, eventsBefore);
  EXPECT_NE(frame.activeView(), before);
  EXPECT_EQ(frame.m_nMode, 3);
}

TEST_F(FrameDialogs, AnalysisSetupConfirmedElsewhereOnlySavesTheValues) {
  frame.ShowTrend();
  const QWidget* before = frame.activeView();
  WhenShown<CAnalysisSetup>([](CAnalysisSetup& dialog) {
    Control(dialog, "edit1020").setText("1");
    dialog.accept();
  });
  frame.OnAnalysisSetup();
  EXPECT_EQ(settings.Read(kDesaturationsEvent), 1);
  EXPECT_EQ(frame.activeView(), before);
  EXPECT_EQ(frame.results().m_nSpo2Events, 0);
  EXPECT_EQ(frame.m_nMode, 1);
}

TEST_F(FrameDialogs, UnitSetupRedrawsTheViewOnlyWhenTheSystemChanged) {
  settings.Write(kUnitSetup, 1);
  frame.ShowTrend();
  EXPECT_EQ(PaintsDuring([this] { ChooseUnits("radio1040"); }), 0);
  EXPECT_GT(PaintsDuring([this] { ChooseUnits("radio1039"); }), 0);
  EXPECT_EQ(settings.Read(kUnitSetup), 0);
  EXPECT_EQ(PaintsDuring([this] { ChooseUnits("radio1039"); }), 0);
}

TEST_F(FrameDialogs, PatientTitleStoresTheTitleAndRedrawsWhateverTheResult) {
  frame.ShowTable();
  const int paints = PaintsDuring([this] {
    WhenShown<CModifyTitle>([](CModifyTitle& dialog) {
      Control(dialog, "edit1016").setText("Second night");
      dialog.accept();
    });
    frame.OnPatientTitle();
  });
  EXPECT_GT(paints, 0);
  EXPECT_EQ(store.g_strReportTitle, "Second night");
  EXPECT_GT(PaintsDuring([this] {
              WhenShown<CModifyTitle>([](CModifyTitle& dialog) { dialog.reject(); });
              frame.OnPatientTitle();
            }),
            0);
  EXPECT_EQ(store.g_strReportTitle, "Second night");
}

TEST_F(FrameDialogs, PatientInfoSavesAndRedrawsTheView) {
  frame.ShowTrend();
  const int paints = PaintsDuring([this] {
    WhenShown<CPatientInfo>([](CPatientInfo& dialog) {
      Control(dialog, "edit1006").setText("Bo Berg");
      dialog.accept();
    });
    frame.OnPatientInfo();
  });
  EXPECT_GT(paints, 0);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Bo Berg");
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 1);
}

TEST_F(FrameDialogs, OpenOtherIdDataShowsTheChosenIdInTheViewOfTheMode) {
  for (const auto& [id, count] : {std::pair{2, 300}, {7, 1234}}) {
    for (const SampleRecord& s : MakeDemoRecording(id, count)) store.AppendIdSample(s);
  }
  frame.m_bNoIdList = 0;
  frame.ShowTable();
  WhenShown<COtherIDSelect>([](COtherIDSelect& dialog) { dialog.reject(); });
  frame.OnOpenOtherIdData();
  EXPECT_EQ(store.g_nSampleCount, 20000);

  WhenShown<COtherIDSelect>([](COtherIDSelect& dialog) {
    Control<QListWidget>(dialog, "list1013").setCurrentRow(1);
    dialog.accept();
  });
  frame.OnOpenOtherIdData();
  EXPECT_EQ(store.g_nSampleCount, 1234);
  EXPECT_EQ(store.g_Patient.nId, 7);
  EXPECT_EQ(frame.m_nMode, 2);
  EXPECT_NE(qobject_cast<COximTableView*>(frame.activeView()), nullptr);
}

}  // namespace
}  // namespace nivarel::app
