#pragma once

#include <span>
#include <string>

#include "analysis/desaturations.h"

#include "store/recording_store.h"
#include "views/canvas.h"
#include "views/page_settings.h"

namespace nivarel::views {

// Samples on one trend page at a drawing width: 89 % of the width in whole minutes of 60 samples,
// one sample per column. 0 below a width of 68.
int TrendPageSamples(int width);

// The rows of the patient header. Each keeps its share of the header's height unless its font
// needs more; then the header grows and the panels below it move down.
struct TrendHeaderRows {
  int titleBottom = 0;  // Y1, the first rule; label row k starts at Y1 + 1 + k * rowHeight
  int rowHeight = 0;
  int ruleY = 0;  // the second rule
  int recordTop = 0;
  int recordHeight = 0;
  int commentsBottom = 0;
};

// Every rectangle of the trend page; fonts count only by their cell heights.
struct TrendLayout {
  Rect draw;
  int pageSamples = 0;  // N
  int plotHeight = 0;   // h, the height of each plot
  Rect header;
  TrendHeaderRows headerRows;
  Rect spo2Panel;
  Rect prPanel;
  Rect spo2Plot;  // hit rectangle (axis x, plot top, axis x + N + 1, plot bottom)
  Rect prPlot;
  // The readout boxes where the page puts them; a readout moves right when its label needs
  // the room.
  Rect spo2DateText;
  Rect spo2TimeText;
  Rect spo2ValueText;
  Rect prDateText;
  Rect prTimeText;
  Rect prValueText;
};

TrendLayout LayOutTrendPage(const Rect& draw);

inline constexpr Point kHiddenMark{-100, -100};

// The readout texts and the two cursor arrows.
struct TrendCursor {
  std::string date;
  std::string time;
  std::string spo2;
  std::string pr;
  Point spo2Mark = kHiddenMark;
  Point prMark = kHiddenMark;
  int spo2ArrowLength = 0;
  int prArrowLength = 0;
  bool spo2ArrowDown = false;
  bool prArrowDown = false;

  void HideMarks();
  void ClearTexts();
};

// What one paint of the trend page draws.
struct TrendScene {
  const RecordingStore& store;
  int page = 0;
  PageSettings settings;
  const TrendCursor& cursor;
  bool drawArrows = true;  // not on paper
  // Marked along the bottom of the SpO2 plot; in time order.
  std::span<const Desaturation> desaturations = {};
};

void DrawTrendPage(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene);

// The mouse readout at `at`: when the point lies in a plot exactly on that plot's curve, both
// readouts and both marks move to the sample under it. Returns whether anything changed.
bool PickTrendSample(const TrendLayout& layout, const RecordingStore& store, int page, Point at,
                     TrendCursor& cursor);

// The trend view without a window: page, roll step, cursor, and the layout of the last screen
// paint that mouse and keys work against.
class TrendViewModel {
 public:
  explicit TrendViewModel(RecordingStore& store) : store_(store) {}

  // The screen's drawing rectangle changed or is painted: recomputes layout and page count.
  void SetScreenRect(const Rect& rect);
  // Paints the screen page (with arrows) at the last screen rectangle.
  void PaintScreen(Canvas& canvas, const PageSettings& settings);
  // Paints the current page re-cut to a paper rectangle; returns the paper's page count.
  int PaintPaper(Canvas& canvas, const Rect& paper, const PageSettings& settings) const;

  void PageUp();
  void PageDown();
  // Home and End.
  void FirstPage();
  void LastPage();
  // Returns whether the readout changed.
  bool MouseMove(Point at);
  bool KeyLeft();
  bool KeyRight();
  void Resized() { cursor_.HideMarks(); }

  int page() const { return store_.g_nViewPage; }
  int pageCount() const { return pageCount_; }
  int rollStep() const { return rollStep_; }
  void SetRollStep(int step) { rollStep_ = step; }
  const TrendLayout& layout() const { return layout_; }
  const TrendCursor& cursor() const { return cursor_; }

 private:
  int KeyCursorColumn() const;
  bool PickOnSpo2Curve(int column, int sample);

  RecordingStore& store_;
  TrendLayout layout_;
  TrendCursor cursor_;
  int pageCount_ = 0;
  int rollStep_ = 1;
};

}  // namespace nivarel::views
