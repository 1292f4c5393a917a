#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QWheelEvent>

#include "analysis/desaturations.h"
#include "app/qt_canvas.h"
#include "app/review_view.h"
#include "demo_recording.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

constexpr int kNight = 4 * 3600;

// Four hours at 96 % and 70 bpm with a desaturation to 86 % (falling by 2 to 3 points a second,
// recovering by 2) for 29 s every 20 minutes from 00:10, and a rise of the pulse rate to 80 bpm
// for 12 s every 30 minutes from 00:15.
std::unique_ptr<RecordingStore> NightWithEvents() {
  auto store = std::make_unique<RecordingStore>();
  auto samples = MakeDemoRecording(1, kNight, {2010, 5, 28, 0, 0, 0});
  for (int i = 0; i < kNight; ++i) {
    SampleRecord& s = samples[static_cast<std::size_t>(i)];
    const int dip = (i - 600) % 1200;
    s.bySpo2 = static_cast<std::uint8_t>(
        i >= 600 && dip < 30 ? 96 - std::min({10, 3 + 2 * dip, 2 * (30 - dip)}) : 96);
    s.byPulseRate = i >= 900 && (i - 900) % 1800 < 12 ? 80 : 70;
  }
  store->ReplaceSamples(samples);
  return store;
}

class ReviewViewTest : public ::testing::Test {
 protected:
  ReviewViewTest() {
    view.resize(1400, 900);
    QObject::connect(&view, &CReviewView::spanInfo,
                     [this](const QString& s) { spans.push_back(s); });
    view.show();
    view.canvas()->grab();  // one paint lays the page out
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to ? to : view.canvas(), &event);
  }

  void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, view.canvas()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.canvas(), &event);
  }

  void Click(QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view.canvas()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.canvas(), &press);
  }

  void MoveMouse(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, view.canvas()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.canvas(), &move);
  }

  views::TimeWindow Window() const { return view.model().window(); }

  testing::TempDir dir;
  Settings settings{dir / "Nivarel.ini"};
  std::unique_ptr<RecordingStore> store = NightWithEvents();
  CReviewView view{*store, settings};
  std::vector<QString> spans;
};

TEST_F(ReviewViewTest, OpensOnTheWholeNightWithItsEventsListed) {
  EXPECT_EQ(Window(), (views::TimeWindow{0, kNight}));
  EXPECT_EQ(view.zoomBox()->currentText(), "Whole night");
  EXPECT_EQ(view.zoomBox()->count(), 7);  // 2 min .. 2 h, then the four hours
  EXPECT_EQ(view.zoomBox()->itemText(0), "2 min");
  QTableWidget& list = *view.eventList();
  // 12 desaturations and 8 pulse rises, by time, each kind in its own columns.
  ASSERT_EQ(list.rowCount(), 20);
  EXPECT_EQ(view.eventCount()->text(), "20 events");
  EXPECT_EQ(list.item(0, 1)->text(), "Desaturation");
  EXPECT_EQ(list.item(1, 1)->text(), "Pulse rise");
  EXPECT_EQ(list.item(0, 2)->text().toInt(), 29);
  EXPECT_EQ(list.item(0, 3)->text().toInt(), 10);
  EXPECT_EQ(list.item(0, 4)->text().toInt(), 86);
  EXPECT_EQ(list.item(0, 5)->text(), "");
  EXPECT_EQ(list.item(1, 3)->text(), "");
  EXPECT_EQ(list.item(1, 5)->text().toInt(), 10);
  EXPECT_EQ(list.item(1, 6)->text().toInt(), 80);
  EXPECT_EQ(view.spanText(), QString::fromUtf8("00:00\u201304:00 of 4 h"));
}

TEST_F(ReviewViewTest, ZoomKeysStepThroughTheZoomsAndHomeEndAndPagesMove) {
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(Window().span, kNight) << "no zoom beyond the whole night";
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(Window(), (views::TimeWindow{3600, 7200}));
  EXPECT_EQ(view.zoomBox()->currentText(), "2 h");
  Key(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(Window(), (views::TimeWindow{5400, 3600}));
  Key(Qt::Key_Home);
  EXPECT_EQ(Window(), (views::TimeWindow{0, 3600}));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Window(), (views::TimeWindow{3600, 3600}));
  EXPECT_EQ(view.scrollBar()->value(), 3600);
  EXPECT_EQ(view.scrollBar()->pageStep(), 3600);
  Key(Qt::Key_Right);
  EXPECT_EQ(Window().first, 3960);
  Key(Qt::Key_End);
  EXPECT_EQ(Window(), (views::TimeWindow{kNight - 3600, 3600}));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Window(), (views::TimeWindow{kNight - 7200, 3600}));
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.back(), QString::fromUtf8("02:00\u201303:00 of 4 h"));
}

TEST_F(ReviewViewTest, CtrlWheelZoomsAroundThePointerAndTheWheelScrolls) {
  const views::ReviewLayout& l = view.model().layout();
  const QPoint quarter(l.spo2Plot.left + l.Columns() / 4, l.spo2Plot.top + 20);
  const int under = *views::SecondUnder(l, Window(), {quarter.x(), quarter.y()});
  Wheel(quarter, 120, Qt::ControlModifier);
  EXPECT_EQ(Window().span, 7200);
  view.canvas()->grab();
  const int after =
      *views::SecondUnder(view.model().layout(), Window(), {quarter.x(), quarter.y()});
  EXPECT_NEAR(after, under, 8) << "the second under the pointer stays under it";
  const int first = Window().first;
  Wheel(quarter, -120, Qt::NoModifier);
  EXPECT_EQ(Window().first, first + 720);
  Wheel(quarter, -120, Qt::ControlModifier);
  EXPECT_EQ(Window().span, kNight);
}

TEST_F(ReviewViewTest, NAndPAndF3StepThroughEventsAndTheListFollows) {
  Key(Qt::Key_N);
  EXPECT_EQ(view.model().selectedEvent(), 10) << "the first event after the middle of the night";
  view.SelectEvent(-1);
  view.zoomBox()->setCurrentIndex(0);
  Key(Qt::Key_Home);
  Key(Qt::Key_N);
  ASSERT_EQ(view.model().selectedEvent(), 0);
  const views::ReviewEvent& first = view.model().night().events[0];
  EXPECT_EQ(first.start, 600);
  EXPECT_LE(Window().first, first.start);
  EXPECT_GE(Window().End(), first.start + first.duration);
  EXPECT_EQ(Window().span, 120);
  EXPECT_EQ(view.eventList()->currentRow(), 0);
  Key(Qt::Key_F3);
  EXPECT_EQ(view.model().selectedEvent(), 1);
  Key(Qt::Key_N, Qt::NoModifier, view.eventList());
  EXPECT_EQ(view.model().selectedEvent(), 2);
  EXPECT_EQ(view.eventList()->currentRow(), 2);
  Key(Qt::Key_F3, Qt::ShiftModifier);
  Key(Qt::Key_P);
  EXPECT_EQ(view.model().selectedEvent(), 0);
  Key(Qt::Key_P);
  EXPECT_EQ(view.model().selectedEvent(), 0) << "nothing before the first";
}

TEST_F(ReviewViewTest, TheListSortsByItsColumnsAndAClickCentresTheEvent) {
  QTableWidget& list = *view.eventList();
  list.horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
  EXPECT_EQ(list.item(0, 2)->text(), "29");
  EXPECT_EQ(list.item(19, 2)->text(), "12");
  list.sortByColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(list.item(0, 0)->text(), "03:50:00");
  list.setCurrentCell(3, 0);
  const int index = list.item(3, 0)->data(Qt::UserRole + 1).toInt();
  EXPECT_EQ(view.model().selectedEvent(), index);
  const views::ReviewEvent& e = view.model().night().events[static_cast<std::size_t>(index)];
  EXPECT_NEAR(Window().first + Window().span / 2, e.start + e.duration / 2, 1);
  EXPECT_LE(Window().first, e.start);
  EXPECT_GE(Window().End(), e.start + e.duration);
}

TEST_F(ReviewViewTest, OverviewScrollBarAndZoomBoxMoveTheWindow) {
  view.zoomBox()->setCurrentIndex(3);  // 30 min
  EXPECT_EQ(Window().span, 1800);
  const views::ReviewLayout& l = view.model().layout();
  Click({l.overview.left + l.overview.Width() / 2, l.overview.top + 10});
  EXPECT_NEAR(Window().first + 900, kNight / 2, kNight / l.overview.Width() + 1);
  view.scrollBar()->setValue(100);
  EXPECT_EQ(Window(), (views::TimeWindow{100, 1800}));
  Click({l.spo2Plot.left + 50, l.spo2Plot.top + 50});
  EXPECT_EQ(Window().first, 100) << "a click on the plot moves nothing";
}

TEST_F(ReviewViewTest, ThePointerReadsTheSecondUnderIt) {
  const views::ReviewLayout& l = view.model().layout();
  view.zoomBox()->setCurrentIndex(0);
  Key(Qt::Key_Home);
  view.canvas()->grab();
  const QPoint at(views::ColumnOfSecond(l.spo2Plot, Window(), 60), l.prPlot.top + 10);
  QMouseEvent move(QEvent::MouseMove, at, view.canvas()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view.canvas(), &move);
  EXPECT_EQ(view.model().pointer(), 60);
  EXPECT_EQ(views::ReadoutText(view.model().night(), 60),
            "00:01:00 (+0:01:00)  SpO2 96 %  PR 70 bpm");
}

TEST_F(ReviewViewTest, TheAxisChoiceIsRememberedInTheSettingsFile) {
  EXPECT_EQ(view.model().Spo2Axis(), (views::ValueAxis{85, 100, 5}));
  view.axisBox()->setCurrentIndex(1);
  EXPECT_EQ(view.model().Spo2Axis(), (views::ValueAxis{0, 100, 20}));
  EXPECT_EQ(settings.Read(kReviewSpo2Axis), 1);
  CReviewView again(*store, settings);
  EXPECT_EQ(again.axisBox()->currentIndex(), 1);
  EXPECT_EQ(again.model().axisChoice(), views::Spo2AxisChoice::kClassic);
}

TEST_F(ReviewViewTest, GoToTimeTakesClockAndElapsedTimes) {
  view.zoomBox()->setCurrentIndex(2);  // 10 min
  EXPECT_TRUE(view.GoToTime("01:30"));
  EXPECT_EQ(Window(), (views::TimeWindow{5100, 600}));
  EXPECT_TRUE(view.GoToTime("+0:20"));
  EXPECT_EQ(Window(), (views::TimeWindow{900, 600}));
  EXPECT_FALSE(view.GoToTime("05:00"));
  EXPECT_EQ(Window(), (views::TimeWindow{900, 600}));
}

// At the whole night "Go to time" zooms in a step around the time, and the zoom keys then keep
// that time in place, wherever the resting mouse points, until the mouse moves.
TEST_F(ReviewViewTest, GoToTimeAtTheWholeNightMovesAndTheNextZoomKeepsThatPlace) {
  const views::ReviewLayout& l = view.model().layout();
  const QPoint quarter(l.spo2Plot.left + l.Columns() / 4, l.spo2Plot.top + 20);
  MoveMouse(quarter);
  ASSERT_TRUE(view.GoToTime("02:30"));
  EXPECT_EQ(Window(), (views::TimeWindow{5400, 7200}));
  view.canvas()->grab();
  view.model().PointAt(views::Point{quarter.x(), quarter.y()});  // the mouse resting there
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(Window(), (views::TimeWindow{7200, 3600}));
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(Window(), (views::TimeWindow{8100, 1800}));

  // Once the mouse moves, the zoom keys zoom around the second under it again.
  view.canvas()->grab();
  const QPoint tenth(l.spo2Plot.left + l.Columns() / 10, l.spo2Plot.top + 20);
  MoveMouse(tenth);
  const int under = *view.model().pointer();
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(Window().span, 3600);
  view.canvas()->grab();
  EXPECT_NEAR(*views::SecondUnder(view.model().layout(), Window(), {tenth.x(), tenth.y()}), under,
              4);
}

// Sorting by depth sorts the desaturations alone; the filters leave the rows of one kind, of a
// least depth and a least duration, and the count says how many are shown.
TEST_F(ReviewViewTest, TheListFiltersByKindDepthAndDuration) {
  QTableWidget& list = *view.eventList();
  list.sortByColumn(3, Qt::DescendingOrder);
  for (int row = 0; row < 12; ++row) EXPECT_EQ(list.item(row, 1)->text(), "Desaturation") << row;
  const auto shown = [&] {
    int rows = 0;
    for (int row = 0; row < list.rowCount(); ++row) rows += !list.isRowHidden(row);
    return rows;
  };
  view.kindFilter()->setCurrentIndex(3);  // pulse rises
  EXPECT_EQ(shown(), 8);
  EXPECT_EQ(view.eventCount()->text(), "8 of 20 events");
  view.kindFilter()->setCurrentIndex(0);
  view.minDurationFilter()->setValue(20);
  EXPECT_EQ(shown(), 12);
  view.minDurationFilter()->setValue(0);
  view.minDepthFilter()->setValue(11);
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(view.eventCount()->text(), "0 of 20 events");
}

// L goes to the lowest SpO2 held in the night, in a window of five minutes at most.
TEST_F(ReviewViewTest, LGoesToTheNadir) {
  const int nadir = view.model().night().nadirSecond;
  ASSERT_GE(nadir, 0);
  EXPECT_EQ(view.model().night().figures.spo2Nadir, 86);
  Key(Qt::Key_L);
  const views::TimeWindow w = Window();
  EXPECT_LE(w.span, views::ReviewModel::kNadirSpan);
  EXPECT_LE(w.first, nadir);
  EXPECT_GT(w.End(), nadir);
}

// "Go to nadir" goes to the nadir of the analysed seconds: a deeper reading in an excluded
// stretch is passed over.
TEST_F(ReviewViewTest, GoToNadirPassesOverAnExcludedStretch) {
  std::vector<SampleRecord> samples(store->g_Samples.begin(),
                                    store->g_Samples.begin() + store->g_nSampleCount);
  for (int i = 8400; i < 8460; ++i) {  // a fall to 76 % between two of the night's dips
    samples[static_cast<std::size_t>(i)].bySpo2 =
        static_cast<std::uint8_t>(96 - std::min({20, 2 * (i - 8400), 2 * (8460 - i)}));
  }
  RecordingStore deep;
  deep.ReplaceSamples(samples);
  CReviewView review(deep, settings);
  review.resize(1400, 900);
  review.show();
  review.canvas()->grab();
  const auto shows = [&](int second) {
    const views::TimeWindow w = review.model().window();
    return w.first <= second && second < w.End();
  };
  EXPECT_EQ(review.model().night().figures.spo2Nadir, 76);
  review.OnGoToNadir();
  EXPECT_TRUE(shows(8430));

  review.model().BeginSelection(8300);
  review.model().ExtendSelection(8560);
  ASSERT_TRUE(review.ExcludeSelection());
  review.OnGoToNadir();
  const int analysed = Spo2NadirSecond(samples, AnalysisEdits{{0, kRecordingEnd}, {{8300, 8561}}});
  ASSERT_GE(analysed, 0);
  EXPECT_EQ(review.model().night().nadirSecond, analysed);
  EXPECT_EQ(review.model().night().figures.spo2Nadir, 86);
  EXPECT_TRUE(shows(analysed));
  EXPECT_FALSE(shows(8430));
}

// Draws through the Qt canvas and keeps every text with its box and font.
class TextKeepingCanvas : public QtCanvas {
 public:
  struct Drawn {
    views::Rect box;
    std::string text;
    views::Font font;
  };
  using QtCanvas::QtCanvas;
  void SelectFont(const views::Font& font) override {
    font_ = font;
    QtCanvas::SelectFont(font);
  }
  void DrawText(const views::Rect& box, std::string_view text, views::TextFormat format) override {
    texts.push_back({box, std::string(text), font_});
    QtCanvas::DrawText(box, text, format);
  }
  std::vector<Drawn> texts;

 private:
  views::Font font_;
};

// The viewer fills the screen; its Review page keeps the Events and Edits docks beside the
// canvas, which leaves the figures panel a fraction of the width. At the sizes of common screens
// every text of the panel fits its box in the page's own font, so none is cut with an ellipsis,
// and every head is there, on one line or broken on two in one column.
TEST(ReviewFiguresPanel, NoHeadOrCellIsCutWithTheDocksOpen) {
  auto store = NightWithEvents();
  std::vector<std::uint8_t> motion(kNight, 0);
  motion[590] = 30;
  store->ReplaceSamples(
      std::vector<SampleRecord>(store->g_Samples.begin(), store->g_Samples.begin() + kNight),
      motion);
  testing::TempDir dir;
  const Settings settings{dir / "Nivarel.ini"};
  const QSize sizes[] = {{1280, 720}, {1366, 690}, {1920, 1000}, {1024, 690}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(size.width());
    CReviewView view(*store, settings);
    view.resize(size);
    view.show();
    view.canvas()->grab();
    ASSERT_TRUE(view.eventList()->isVisible());
    const QSize canvasSize = view.canvas()->size();
    EXPECT_LT(canvasSize.width(), size.width() * 3 / 4) << "the docks take their room";
    QImage image(canvasSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QtFontBook fonts;
    TextKeepingCanvas canvas(painter, fonts);
    view.model().Paint(canvas, {0, 0, canvasSize.width(), canvasSize.height()});
    const views::Rect panel = view.model().layout().figures;
    std::vector<std::string> panelTexts;
    for (const auto& drawn : canvas.texts) {
      if (drawn.box.top < panel.top) continue;
      panelTexts.push_back(drawn.text);
      const QFontMetricsF metrics(fonts.FontFor(drawn.font));
      EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(drawn.text)), drawn.box.Width())
          << drawn.text;
      EXPECT_LE(drawn.box.bottom, panel.bottom) << drawn.text;
    }
    const auto shown = [&](const std::string& text) {
      return std::ranges::find(panelTexts, text) != panelTexts.end();
    };
    for (const std::string head :
         {"Valid time", "<50 % not analysed", "SpO2 nadir %", "T<=88 %", "ODI3 /h", "ODI4 /h",
          "PR mean bpm", "PR rises /h", "Desat.+motion"}) {
      const auto broken = std::ranges::any_of(panelTexts, [&](const std::string& first) {
        return head.starts_with(first) && first.size() < head.size() &&
               (shown(head.substr(first.size() + 1)) ||
                (first.ends_with('+') && shown(head.substr(first.size()))));
      });
      EXPECT_TRUE(shown(head) || broken) << head;
    }
    EXPECT_TRUE(shown("Whole night") && shown("Visible span"));
  }
}

}  // namespace
}  // namespace nivarel::app
