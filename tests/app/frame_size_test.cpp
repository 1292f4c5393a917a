#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/main_frame.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "frame_rig.h"
#include "recording_messages.h"
#include "store/dat_file.h"
#include "support/temp_dir.h"
#include "views/page_minimum.h"

namespace nivarel::app {
namespace {

// The main window shown offscreen with a saved recording open, at a size the test sets.
class FrameSizeTest : public ::testing::Test, protected FrameRig {
 protected:
  void SetUp() override {
    RecordingStore demo;
    demo.ReplaceSamples(MakeDemoRecording(3, 5000));
    ASSERT_TRUE(WriteDatFile(DisplayedRecording(demo), saved));
    frame.show();
  }

  void Resize(int width, int height) {
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(width, height);
    QApplication::processEvents();
  }

  QScrollArea* Scroller() const {
    QWidget* view = frame.activeView();
    return view ? qobject_cast<QScrollArea*>(view->parentWidget()->parentWidget()) : nullptr;
  }

  std::filesystem::path saved = dir / "night.dat";
};

// The test runs on a screen of 800 x 500 at a device-pixel ratio of 2 (1600 x 1000 pixels).
TEST_F(FrameSizeTest, OnAScreenOf800x500LogicalTheMaximisedTrendScrolls) {
  ASSERT_EQ(frame.screen()->geometry().size(), QSize(800, 500));
  ASSERT_EQ(frame.screen()->devicePixelRatio(), 2.0);
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  frame.showMaximized();
  QApplication::processEvents();
  QWidget* view = frame.activeView();
  EXPECT_EQ(view->height(), views::kTrendMinimum.height);
  EXPECT_GE(view->width(), views::kTrendMinimum.width);
  EXPECT_GT(Scroller()->verticalScrollBar()->maximum(), 0);
}

TEST_F(FrameSizeTest, TheWindowKeepsAUsableSizeThatFitsASmallScreen) {
  Resize(200, 150);
  EXPECT_GE(frame.width(), 640);
  EXPECT_GE(frame.height(), 400);
  // A 1600 x 1000 screen at a device-pixel ratio of 2, less a panel.
  EXPECT_LE(frame.minimumWidth(), 800);
  EXPECT_LE(frame.minimumHeight(), 460);
}

// At 800 x 500 each page keeps the size it is laid out for and scrolls where the window is
// smaller; at 1024 x 700 the trend and table pages fill the window without scrolling.
TEST_F(FrameSizeTest, APageThatDoesNotFitScrollsInsteadOfShrinking) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  struct Case {
    void (CMainFrame::*show)();
    views::PageMinimum minimum;
  };
  for (const Case& c : {Case{&CMainFrame::ShowTrend, views::kTrendMinimum},
                        Case{&CMainFrame::ShowTable, views::kTableMinimum},
                        Case{&CMainFrame::ShowAnalysis, views::kAnalysisMinimum}}) {
    (frame.*c.show)();
    for (const QSize window : {QSize(800, 500), QSize(1024, 700)}) {
      SCOPED_TRACE(std::to_string(c.minimum.height) + " at " + std::to_string(window.width()));
      Resize(window.width(), window.height());
      QWidget* view = frame.activeView();
      QScrollArea* scroller = Scroller();
      ASSERT_NE(scroller, nullptr);
      const QSize area = scroller->viewport()->size();
      EXPECT_EQ(view->width(), std::max(area.width(), c.minimum.width));
      EXPECT_EQ(view->height(), std::max(area.height(), c.minimum.height));
      EXPECT_EQ(scroller->verticalScrollBar()->maximum() > 0, area.height() < c.minimum.height);
      if (window.width() == 1024 && c.minimum.height < 600) {
        EXPECT_EQ(view->size(), area);
      }
    }
  }
}

// Page Down turns the trend page and leaves the scrolled area where it is; the analysis page has
// no pages, so there Page Down moves the sheet.
TEST_F(FrameSizeTest, PageKeysTurnPagesWhereThereArePagesAndScrollTheSheetElsewhere) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  Resize(800, 500);
  const auto pageDown = [this] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(frame.activeView(), &press);
    QApplication::processEvents();
  };
  pageDown();
  EXPECT_EQ(store.g_nViewPage, 1);
  EXPECT_EQ(Scroller()->verticalScrollBar()->value(), 0);

  frame.ShowAnalysis();
  Resize(800, 500);
  pageDown();
  EXPECT_GT(Scroller()->verticalScrollBar()->value(), 0);
}

// Print preview over most of the screen, the whole page in view.
TEST_F(FrameSizeTest, PrintPreviewOpensLargeWithThePageFitted) {
  ASSERT_TRUE(frame.OpenSavedFile(saved));
  QSize opened;
  int zoomMode = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    look.stop();
    opened = preview->size();
    if (auto* pages = preview->findChild<QPrintPreviewWidget*>()) zoomMode = pages->zoomMode();
    QMetaObject::invokeMethod(preview, &QDialog::reject, Qt::QueuedConnection);
  });
  look.start(10);
  frame.OnFilePrintPreview();
  const QSize screen = frame.screen()->availableGeometry().size();
  EXPECT_GE(opened.width(), screen.width() * 85 / 100);
  EXPECT_GE(opened.height(), screen.height() * 85 / 100);
  EXPECT_LE(opened.width(), screen.width());
  EXPECT_LE(opened.height(), screen.height());
  EXPECT_EQ(zoomMode, QPrintPreviewWidget::FitInView);
}

}  // namespace
}  // namespace nivarel::app
