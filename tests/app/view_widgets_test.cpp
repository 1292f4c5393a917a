/*
 * Tests the trend and table view widgets, their paging, readout and printing, and the roll-step
 * dialog. Each view emits pageInfo(page, count), which RecordPageInfo appends to a vector, and
 * keeps its current page in the store's g_nViewPage, so tests check both. Views are resized, shown
 * and grabbed before any input, because the page count depends on the painted size and the first
 * report comes with painting. Modal dialogs block the test, so ModalAnswers answers them from a
 * timer that runs inside their event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QTimer>
#include <QWheelEvent>
#include <deque>

#include "app/roll_step_dialog.h"
#include "app/table_view.h"
#include "app/trend_view.h"
#include "demo_recording.h"
#include "support/temp_dir.h"
#include "views/paging.h"
#include "views/trend_page.h"

namespace nivarel::app {
namespace {

using PageInfo = std::pair<int, int>;

// Every sample gets SpO2 95 and pulse 70, so the curves are flat and the readout at any point is
// known.
std::unique_ptr<RecordingStore> LevelStore(int count) {
  auto store = std::make_unique<RecordingStore>();
  auto samples = MakeDemoRecording(1, count);
  for (SampleRecord& s : samples) {
    s.bySpo2 = 95;
    s.byPulseRate = 70;
  }
  store->ReplaceSamples(samples);
  return store;
}

template <typename View>
std::vector<PageInfo>& RecordPageInfo(View& view, std::vector<PageInfo>& seen) {
  // seen is captured by reference and receives every later report, newest last.
  QObject::connect(&view, &View::pageInfo,
                   [&seen](int page, int count) { seen.emplace_back(page, count); });
  return seen;
}

void Key(QWidget& view, int key) {
  // sendEvent delivers at once and straight to the widget, so no focus or running event loop is
  // needed.
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&view, &event);
}

void Wheel(QWidget& view, QPoint angleDelta) {
  // The position lies inside the view and no pixel delta is given; angleDelta is in eighths of a
  // degree, so 120 is one notch, positive being up, which turns to the previous page.
  QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angleDelta, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &event);
}

void Wheel(QWidget& view, int delta) {
  Wheel(view, QPoint(0, delta));
}

// A sideways swipe, a tilt wheel and a touchpad's end-of-scroll event move nothing vertically.
constexpr QPoint kNoVerticalMovement[] = {{0, 0}, {120, 0}, {-120, 0}, {-15, 0}};

// Wheel movement without a vertical part leaves the first page and reports nothing; then a
// movement down and sideways turns to the next page.
void ExpectOnlyVerticalWheelMovementTurnsThePage(QWidget& view, const RecordingStore& store,
                                                 const std::vector<PageInfo>& seen) {
  // The sideways deltas must leave page 0 and add no report; the last delta has a downward part,
  // so the caller expects page 1.
  const std::size_t before = seen.size();
  for (const QPoint delta : kNoVerticalMovement) {
    Wheel(view, delta);
    EXPECT_EQ(store.g_nViewPage, 0) << delta.x() << "," << delta.y();
  }
  EXPECT_EQ(seen.size(), before);
  Wheel(view, QPoint(40, -120));
}

class ViewWidgets : public ::testing::Test {
 protected:
  testing::TempDir dir;
  Settings settings{dir / "Nivarel.ini"};
};

TEST_F(ViewWidgets, TrendViewPagesAndReportsItsPage) {
  const auto store = LevelStore(1000);
  COximTrendView view(*store, settings);
  std::vector<PageInfo> seen;
  RecordPageInfo(view, seen);
  view.resize(800, 600);
  view.show();
  view.grab();
  // The first report comes from painting, which grab forces; 1000 samples fill two pages at this
  // size.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), PageInfo(0, 2));

  Key(view, Qt::Key_PageDown);
  EXPECT_EQ(seen.back(), PageInfo(1, 2));
  EXPECT_EQ(store->g_nViewPage, 1);
  // Wheel down on the last page stays there, and wheel up goes back to the first.
  Wheel(view, -120);  // already on the last page
  EXPECT_EQ(seen.back(), PageInfo(1, 2));
  Wheel(view, 120);
  EXPECT_EQ(seen.back(), PageInfo(0, 2));
  view.OnPageDown();
  view.OnPageUp();
  EXPECT_EQ(seen.back(), PageInfo(0, 2));
}

TEST_F(ViewWidgets, TrendViewTurnsPagesOnlyOnVerticalWheelMovement) {
  const auto store = LevelStore(1000);
  COximTrendView view(*store, settings);
  std::vector<PageInfo> seen;
  RecordPageInfo(view, seen);
  view.resize(800, 600);
  view.show();
  view.grab();
  ExpectOnlyVerticalWheelMovementTurnsThePage(view, *store, seen);
  EXPECT_EQ(seen.back(), PageInfo(1, 2));
}

TEST_F(ViewWidgets, TrendViewReadoutFollowsMouseAndKeys) {
  const auto store = LevelStore(1000);
  COximTrendView view(*store, settings);
  view.resize(800, 600);
  view.show();
  view.grab();
  const views::TrendLayout& layout = view.layout();
  // Five pixels into the SpO2 plot, at 95 percent of its height above the bottom, which is where
  // the flat 95 curve is drawn.
  const QPoint onCurve(layout.spo2Plot.left + 5,
                       layout.spo2Plot.bottom - 95 * layout.plotHeight / 100);
  QMouseEvent move(QEvent::MouseMove, onCurve, view.mapToGlobal(onCurve), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  EXPECT_EQ(view.cursor().spo2, "95");
  EXPECT_EQ(view.cursor().pr, "70");
  EXPECT_EQ(view.cursor().time, "22:00:05");
  // Each arrow key moves the readout one sample, one second here: right gives 22:00:06, then left
  // twice 22:00:04.
  Key(view, Qt::Key_Right);
  EXPECT_EQ(view.cursor().time, "22:00:06");
  Key(view, Qt::Key_Left);
  Key(view, Qt::Key_Left);
  EXPECT_EQ(view.cursor().time, "22:00:04");
}

// A table view over 3000 samples in Table mode that records its page indicator.
class TableViewTest : public ViewWidgets {
 protected:
  TableViewTest() { RecordPageInfo(view, seen); }

  // Declared before view, which is built from store, mode and results; changing mode later
  // switches the view, as the first test shows.
  std::unique_ptr<RecordingStore> store = LevelStore(3000);
  int mode = kTableMode;
  const AnalysisResults results;
  COximTableView view{*store, settings, mode, results};
  std::vector<PageInfo> seen;
};

TEST_F(TableViewTest, TurnsPagesOnlyInTableMode) {
  view.resize(1000, 700);
  view.show();
  view.grab();
  ASSERT_FALSE(seen.empty());
  const int pages = view.pageCount();
  EXPECT_GT(pages, 1);
  EXPECT_EQ(seen.back(), PageInfo(0, pages));
  Key(view, Qt::Key_PageDown);
  EXPECT_EQ(seen.back(), PageInfo(1, pages));

  // Analysis mode is a single page and ignores page keys and the wheel, so the page is reset first
  // and must stay 0.
  mode = kAnalysisMode;
  store->g_nViewPage = 0;
  view.grab();
  EXPECT_EQ(seen.back(), PageInfo(0, 1));
  const std::size_t before = seen.size();
  Key(view, Qt::Key_PageDown);
  Wheel(view, 120);
  EXPECT_EQ(seen.size(), before);
  EXPECT_EQ(store->g_nViewPage, 0);
}

TEST_F(TableViewTest, TurnsPagesOnlyOnVerticalWheelMovement) {
  view.resize(1000, 700);
  view.show();
  view.grab();
  ExpectOnlyVerticalWheelMovementTurnsThePage(view, *store, seen);
  EXPECT_EQ(seen.back(), PageInfo(1, view.pageCount()));
}

// A PDF printer on an A4 sheet with a quarter-inch border.
void SetUpPdfPrinter(QPrinter& printer, const std::filesystem::path& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.string()));
  // 6.35 mm is a quarter inch (25.4 / 4); PDF output goes to a file and needs no printer.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
}

TEST_F(ViewWidgets, PrintingRecutsThePageToThePaperAndTheScreenRestoresIt) {
  const auto store = LevelStore(3000);
  store->g_nViewPage = 2;
  COximTrendView view(*store, settings);
  std::vector<PageInfo> seen;
  RecordPageInfo(view, seen);
  view.resize(1000, 700);
  view.show();
  view.grab();
  // 3000 samples at 840 a page make 4 pages, since 3000 / 840 is about 3.6.
  EXPECT_EQ(seen.back(), PageInfo(2, 4));  // 840 samples a page on screen

  QPrinter printer(QPrinter::HighResolution);
  SetUpPdfPrinter(printer, dir / "trend.pdf");
  // Paper width sets the samples per printed page, so the printed count differs from the screen's
  // 4 while the page index 2 is kept.
  const int paperWidth = PaperRect(printer).Width();
  ASSERT_TRUE(view.PrintTo(printer));
  const int paperPages = views::PageCount(3000, views::TrendPageSamples(paperWidth));
  EXPECT_NE(paperPages, 4);
  EXPECT_EQ(seen.back(), PageInfo(2, paperPages));
  EXPECT_GT(std::filesystem::file_size(dir / "trend.pdf"), 1000u);
  // Painting again restores the screen's count without moving the page.
  view.grab();
  EXPECT_EQ(seen.back(), PageInfo(2, 4));
  EXPECT_EQ(store->g_nViewPage, 2);
}

TEST_F(TableViewTest, PrintsItsPaperPage) {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPdfPrinter(printer, dir / "table.pdf");
  // Printing works without the view ever being shown and reports page 0 of several paper pages.
  ASSERT_TRUE(view.PrintTo(printer));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().first, 0);
  EXPECT_GT(seen.back().second, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "table.pdf"));
}

// Answers the modal windows that come up: the roll-step dialog gets the next typed text and OK,
// a message box is read and closed.
class ModalAnswers {
 public:
  // Every 5 ms the timer looks for the active modal window; it fires while a dialog's own event
  // loop waits.
  explicit ModalAnswers(std::deque<QString> typed) : typed_(std::move(typed)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }
  const std::vector<QString>& messages() const { return messages_; }

 private:
  // Each answer is queued, and the next look waits until it has been carried out.
  void Answer() {
    timer_.stop();
    QMetaObject::invokeMethod(
        &timer_, [this] { timer_.start(5); }, Qt::QueuedConnection);
    QWidget* modal = QApplication::activeModalWidget();
    // Message boxes are recorded and accepted through the queue, so the box closes from within its
    // own loop.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages_.push_back(box->text());
      QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
    } else if (auto* dialog = qobject_cast<CSetRollStep*>(modal); dialog && !typed_.empty()) {
      dialog->findChild<QLineEdit*>("edit1016")->setText(typed_.front());
      typed_.pop_front();
      // Queued: OK may open a message box, whose loop must not run inside this timer's slot.
      QMetaObject::invokeMethod(dialog, &CSetRollStep::accept, Qt::QueuedConnection);
    }
  }

  std::deque<QString> typed_;
  std::vector<QString> messages_;
  // Declared last so it is destroyed first, and no timeout can reach the other members once they
  // are gone.
  QTimer timer_;
};

TEST(RollStepDialog, AcceptsZeroToThePageCount) {
  // AskRollStep(nullptr, 1, 5) accepts 0 to 5: 6 and -1 show the range message and give no step,
  // and "two" shows an integer message before the next entry, 2, is taken.
  const struct {
    std::deque<QString> typed;
    std::optional<int> step;
    std::vector<QString> messages;
  } cases[] = {
      {{"3"}, 3, {}},
      {{"0"}, 0, {}},
      {{"5"}, 5, {}},
      {{"6"}, std::nullopt, {"Please input a num which is between 0 and 5"}},
      {{"-1"}, std::nullopt, {"Please input a num which is between 0 and 5"}},
      {{"two", "2"}, 2, {"Enter an integer."}},
  };
  for (const auto& c : cases) {
    ModalAnswers answers(c.typed);
    // Failures are labelled with the first typed entry.
    EXPECT_EQ(AskRollStep(nullptr, 1, 5), c.step) << c.typed.front().toStdString();
    EXPECT_EQ(answers.messages(), c.messages) << c.typed.front().toStdString();
  }
}

TEST(RollStepDialog, ShowsTheCurrentStepAndStepsWithTheArrowKeys) {
  CSetRollStep dialog(4, 5);
  auto* edit = dialog.findChild<QLineEdit*>("edit1016");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "4");
  // Starting at 4, two Up presses stop at 5, the second argument; Down from 1 stays at 1.
  Key(*edit, Qt::Key_Up);
  Key(*edit, Qt::Key_Up);  // stops at the page count
  EXPECT_EQ(edit->text(), "5");
  edit->setText("1");
  Key(*edit, Qt::Key_Down);  // and at 1
  EXPECT_EQ(edit->text(), "1");
}

}  // namespace
}  // namespace nivarel::app
