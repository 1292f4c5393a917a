#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/recording_store.h"
#include "store/settings.h"
#include "views/review_page.h"

namespace nivarel::views {

// The SpO2 axis the settings file asks for; any value but 1 is automatic.
Spo2AxisChoice ReadSpo2AxisChoice(const Settings& settings);

// The title a night's own pages head with: its report title, or where it has only the
// placeholder (another program's night, a saved night never given one) the name of its file,
// `fileName`; a night without a file (just downloaded) keeps the placeholder.
std::string NightTitle(const RecordingStore& store, std::string_view fileName);

// "Title   Name": NightTitle and the patient's name, for the Review page's header.
std::string ReviewTitle(const RecordingStore& store, std::string_view fileName);

// The review page without a window: the night, the window of seconds shown, the zoom, the
// selected event and the pointer, and the layout of the last paint that mouse and keys work
// against. The screen, the CLI and the night report paint through it.
class ReviewModel {
 public:
  ReviewModel(ReviewNight night, Spo2AxisChoice axis);

  const ReviewNight& night() const { return night_; }
  TimeWindow window() const { return window_; }
  const std::vector<int>& spans() const { return spans_; }
  // The zoom step shown (an index into spans()).
  int zoomStep() const { return ZoomStepOf(spans_, window_.span); }
  std::optional<int> selectedEvent() const { return selected_; }
  std::optional<int> pointer() const { return pointer_; }
  Spo2AxisChoice axisChoice() const { return axis_; }
  const ReviewLayout& layout() const { return layout_; }

  // The moves: each keeps the window inside the night.
  void SetWindow(TimeWindow window);
  void ZoomToStep(int step, int anchor);
  void ZoomToStep(int step) { ZoomToStep(step, window_.first + window_.span / 2); }
  void ZoomIn(int anchor) { ZoomToStep(zoomStep() - 1, anchor); }
  void ZoomOut(int anchor) { ZoomToStep(zoomStep() + 1, anchor); }
  void ScrollBy(int seconds) { SetWindow({window_.first + seconds, window_.span}); }
  void PageForward() { ScrollBy(window_.span); }
  void PageBack() { ScrollBy(-window_.span); }
  void GoHome() { SetWindow({0, window_.span}); }
  void GoEnd() { SetWindow({night_.Seconds(), window_.span}); }
  void CentreOn(int second) { SetWindow(CentredOn(second, window_.span, night_.Seconds())); }
  // "Go to time": centres `second`, zooming in a step first where the whole night is shown (it
  // could not move otherwise). The zoom keys then keep that second in place until the mouse moves.
  void GoTo(int second);
  // The second the zoom keys zoom around: the one gone to, else the pointer's, else the middle.
  int ZoomAnchor() const;
  // The mouse moved: the zoom keys follow the pointer again.
  void ForgetGoneTo() { goneTo_.reset(); }
  // Shows the night's nadir in the middle of a window of at most kNadirSpan seconds; returns
  // whether there is one.
  static constexpr int kNadirSpan = 300;
  bool GoToNadir();
  // Selects an event and shows it whole, centred; nullopt clears the selection.
  void SelectEvent(std::optional<int> index);
  // N / P: returns whether there was an event to go to.
  bool StepEvent(bool forward);
  // The pointer at `at` of the last layout; returns whether the readout changed.
  bool PointAt(std::optional<Point> at);
  void SetAxisChoice(Spo2AxisChoice axis) { axis_ = axis; }
  ValueAxis Spo2Axis() const { return Spo2AxisFor(axis_, night_.LowestDrawn()); }

  // The same night with other edits (its figures and events worked out again); the window stays.
  void ReplaceNight(ReviewNight night);

  // The span a reader selects by dragging or with Shift+arrows: from the second it began at to
  // the second it reaches, both included.
  std::optional<SecondSpan> selection() const;
  void BeginSelection(int second);
  void ExtendSelection(int second);
  void ClearSelection() { selectionStart_.reset(); }

  // VisibleSpanFigures of the seconds shown, worked out again only when the window moves.
  const ClinicalFigures& VisibleFigures();
  // Lays the page out in `draw` and paints it.
  void Paint(Canvas& canvas, const Rect& draw);

 private:
  ReviewNight night_;
  std::vector<int> spans_;
  TimeWindow window_;
  Spo2AxisChoice axis_;
  std::optional<int> selected_;
  std::optional<int> pointer_;
  std::optional<int> goneTo_;
  std::optional<int> selectionStart_;
  int selectionEnd_ = 0;
  ReviewLayout layout_;
  ColumnSummaries summaries_;
  std::optional<TimeWindow> figuresWindow_;
  ClinicalFigures visible_;
};

}  // namespace nivarel::views
