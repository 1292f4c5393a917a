/*
 * Holds the review page's state between paints: the prepared night, its zoom steps, the window
 * shown, the selected event, the pointer, the drag selection and the layout of the last paint. The
 * moves set the window through ClampWindow, ZoomAround, CentredOn or WindowShowing. Paint must run
 * before mouse handling, because it stores the layout that PointAt maps positions against. Figures
 * for the visible span are cached against the window they were worked out for.
 */
#include "views/review_model.h"

#include <algorithm>

namespace nivarel::views {

Spo2AxisChoice ReadSpo2AxisChoice(const Settings& settings) {
  return settings.Read(kReviewSpo2Axis) == static_cast<int>(Spo2AxisChoice::kClassic)
             ? Spo2AxisChoice::kClassic
             : Spo2AxisChoice::kAutomatic;
}

std::string NightTitle(const RecordingStore& store, std::string_view fileName) {
  const bool placeholder = store.g_strReportTitle == kDefaultReportTitle;
  return placeholder && !fileName.empty() ? std::string(fileName) : store.g_strReportTitle;
}

std::string ReviewTitle(const RecordingStore& store, std::string_view fileName) {
  const std::string title = NightTitle(store, fileName);
  const std::string name = FieldText(store.g_Patient.szName);
  return name.empty() ? title : title + "   " + name;
}

// The members are initialised in declaration order: spans_ is built from night_ after the move,
// and window_ from spans_.back(), which is the whole night, so the page opens on the full
// recording.
ReviewModel::ReviewModel(ReviewNight night, Spo2AxisChoice axis)
    : night_(std::move(night)),
      spans_(ZoomSpans(night_.Seconds())),
      window_{0, spans_.back()},
      axis_(axis) {}

void ReviewModel::SetWindow(TimeWindow window) {
  window_ = ClampWindow(window, night_.Seconds());
}

void ReviewModel::ZoomToStep(int step, int anchor) {
  const int last = static_cast<int>(spans_.size()) - 1;
  const int span = spans_[static_cast<std::size_t>(std::clamp(step, 0, last))];
  window_ = ZoomAround(window_, span, anchor, night_.Seconds());
}

void ReviewModel::SelectEvent(std::optional<int> index) {
  const int count = static_cast<int>(night_.events.size());
  selected_ = index && *index >= 0 && *index < count ? index : std::nullopt;
  if (!selected_) return;
  const ReviewEvent& e = night_.events[static_cast<std::size_t>(*selected_)];
  window_ = WindowShowing(e.start, e.duration, spans_, night_.Seconds());
}

bool ReviewModel::StepEvent(bool forward) {
  // With no selection, stepping starts from the window's middle: for window {600, 300} it goes to
  // the first event starting after second 750, or the last starting before it.
  const std::optional<int> next =
      SteppedEvent(night_.events, selected_, window_.first + window_.span / 2, forward);
  if (next) SelectEvent(next);
  return next.has_value();
}

bool ReviewModel::GoToNadir() {
  if (night_.nadirSecond < 0) return false;
  const auto wide = std::ranges::find_if(spans_, [](int span) { return span >= kNadirSpan; });
  // When no step reaches kNadirSpan, step equals spans_.size() and ZoomToStep clamps it to the
  // last. Taking the min with the current step never zooms out: a window already shorter keeps its
  // span.
  const int step = static_cast<int>(wide - spans_.begin());
  ZoomToStep(std::min(step, zoomStep()), night_.nadirSecond);
  CentreOn(night_.nadirSecond);
  goneTo_ = night_.nadirSecond;
  return true;
}

void ReviewModel::GoTo(int second) {
  if (window_.span >= night_.Seconds()) ZoomIn(second);
  CentreOn(second);
  goneTo_ = second;
}

int ReviewModel::ZoomAnchor() const {
  if (goneTo_ && *goneTo_ >= window_.first && *goneTo_ < window_.End()) return *goneTo_;
  return pointer_.value_or(window_.first + window_.span / 2);
}

bool ReviewModel::PointAt(std::optional<Point> at) {
  const std::optional<int> second = at ? SecondUnder(layout_, window_, *at) : std::nullopt;
  const bool changed = second != pointer_;
  pointer_ = second;
  return changed;
}

void ReviewModel::ReplaceNight(ReviewNight night) {
  night_ = std::move(night);
  // Event indices and the cached figures refer to the old night, so both are dropped; the drag
  // selection is kept.
  selected_.reset();
  figuresWindow_.reset();
  SetWindow(window_);
}

std::optional<SecondSpan> ReviewModel::selection() const {
  if (!selectionStart_) return std::nullopt;
  // The ends may be stored in either order; for example, a drag from 90 back to 80 gives [80, 91).
  return SecondSpan{std::min(*selectionStart_, selectionEnd_),
                    std::max(*selectionStart_, selectionEnd_) + 1};
}

void ReviewModel::BeginSelection(int second) {
  // The max with 0 keeps the clamp's range valid for an empty night, putting the start at 0.
  selectionStart_ = std::clamp(second, 0, std::max(night_.Seconds() - 1, 0));
  selectionEnd_ = *selectionStart_;
}

void ReviewModel::ExtendSelection(int second) {
  if (!selectionStart_) BeginSelection(second);
  selectionEnd_ = std::clamp(second, 0, std::max(night_.Seconds() - 1, 0));
}

const ClinicalFigures& ReviewModel::VisibleFigures() {
  if (figuresWindow_ != window_) {
    visible_ = VisibleSpanFigures(night_, window_);
    figuresWindow_ = window_;
  }
  return visible_;
}

void ReviewModel::Paint(Canvas& canvas, const Rect& draw) {
  const int bands = FigureBands(canvas, draw.Width(), night_.HasMotion());
  layout_ = LayOutReviewPage(draw, night_.HasMotion(), bands);
  const ClinicalFigures& visible = VisibleFigures();
  DrawReviewPage(canvas, layout_,
                 {night_, window_, Spo2Axis(), visible, pointer_, selected_, selection()},
                 summaries_);
}

}  // namespace nivarel::views
