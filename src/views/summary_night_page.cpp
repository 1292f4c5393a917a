/*
 * Draws the second page of the overnight summary: pulse rate with a chart of time per pulse class,
 * a whole-night picture of SpO2 and pulse in two strips, a severity line, and a framed
 * interpretation with a reviewer row. Each section takes the y where it starts and returns the y
 * below itself, so the call order in DrawSummarySecondPage fixes the layout. In the strips, RowOf
 * maps a value to a row and ColumnOf maps a second of the lights-off period to a column. The
 * curve, axis, hour ticks and event marks all place themselves through these two.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "analysis/clinical_fields.h"
#include "views/summary_blocks.h"
#include "views/summary_page.h"
#include "views/summary_text.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr Color kPulseFill{150, 150, 200};
constexpr Color kStripFill{250, 250, 250};
constexpr Color kEventMark{220, 0, 0};
constexpr Pen kHatchPen{{150, 150, 150}, 1, PenStyle::kSolid};
constexpr int kAxisRoom = 44;
constexpr int kSpo2AxisLow = 50;
constexpr int kPulseAxisLow = 30;
constexpr int kPulseAxisHigh = 180;
constexpr int kEventMarkHeight = 5;
constexpr int kSecondsInADay = 86400;

// Class 0 is open below kPulseClassFirst and the last class is open above. Each other class spans
// kPulseClassWidth values starting at kPulseClassFirst + width·(cls − 1), so with a first bound of
// 40 and a width of 10, class 2 reads "50–59".
std::string PulseClassName(int cls) {
  const int low = kPulseClassFirst + kPulseClassWidth * (cls - 1);
  if (cls == 0) return "< " + IntText(kPulseClassFirst);
  if (cls == kPulseClasses - 1) return "\u2265 " + IntText(low);
  return IntText(low) + "\u2013" + IntText(low + kPulseClassWidth - 1);
}

int DrawPulse(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const OvernightSummary& s = scene.summary;
  const ClinicalFigures& f = s.clinical;
  const auto [l, t, r, b] = body;
  const auto x = [&body](int n) { return body.left + body.Width() * n / 100; };
  top = DrawSectionHeading(canvas, l, r, top, "Pulse rate");
  // A prMax of zero or less is taken as no pulse: the figures are left blank, but the class chart
  // below is still drawn.
  const bool any = f.prMax > 0;
  const std::vector<LabelledValue> row = {
      {"Mean:", any ? OneDecimal(f.prMean) + " bpm" : "", l},
      {"Lowest (held 2 s):", any ? IntText(s.prLowestHeld) + " bpm" : "", x(22)},
      {"Highest (held 2 s):", any ? IntText(s.prHighestHeld) + " bpm" : "", x(50)},
      {"Pulse-rise index:", any ? OneDecimal(f.pulseRiseIndex) + " /h" : "", x(78)}};
  DrawLabelledRow(canvas, top, row, r);
  top += kSummaryRowStep + 4;
  std::vector<std::string> labels;
  std::vector<long long> seconds;
  for (int c = 0; c < kPulseClasses; ++c) {
    labels.push_back(PulseClassName(c));
    seconds.push_back(s.pulseClassSeconds[static_cast<std::size_t>(c)]);
  }
  DrawColumnChart(canvas, {l, top, r, top + 110}, labels, seconds, kPulseFill);
  return top + 120;
}

// One strip of the whole-night picture: a value's lowest and highest in each column, the
// excluded stretches hatched.
struct Strip {
  // low maps to the plot's bottom row and high to its top row; RowOf clamps values outside that
  // range to the frame.
  Rect plot;
  int low = 0;
  int high = 0;
};

// Integer mapping from value to row: low lands on plot.bottom − 1 and high on plot.top. With a
// plot from 100 to 200 and a range of 30–180, the value 105 gives 199 − 99·75/150 = 150. high must
// exceed low.
int RowOf(const Strip& strip, int value) {
  const int clamped = std::clamp(value, strip.low, strip.high);
  return strip.plot.bottom - 1 -
         (strip.plot.Height() - 1) * (clamped - strip.low) / (strip.high - strip.low);
}

// The column of a second of the period.
int ColumnOf(const Strip& strip, const SecondSpan& scope, long long second) {
  // The period is held to at least one second so an empty period cannot divide by zero. With 36
  // 000 s over 600 columns, each column covers 60 s, so begin + 90 lands on left + 1.
  const long long period = std::max(1, scope.end - scope.begin);
  return strip.plot.left + static_cast<int>((second - scope.begin) * strip.plot.Width() / period);
}

template <typename Value, typename Valid>
void DrawStripCurve(Canvas& canvas, const Strip& strip, const SummaryScene& scene, const Pen& pen,
                    Value value, Valid valid) {
  const SecondSpan& scope = scene.summary.period;
  canvas.FillSolidRect(strip.plot, kStripFill);
  // Holds one flag per second of the period, indexed from scope.begin, with each excluded span
  // clipped to the period, so the column loop can skip excluded seconds directly.
  std::vector<bool> excluded(static_cast<std::size_t>(scope.end - scope.begin), false);
  for (const SecondSpan& e : scene.summary.excluded) {
    for (int sec = std::max(e.begin, scope.begin); sec < std::min(e.end, scope.end); ++sec) {
      excluded[static_cast<std::size_t>(sec - scope.begin)] = true;
    }
  }
  for (const SecondSpan& e : scene.summary.excluded) {
    const int from = std::max(e.begin, scope.begin);
    const int to = std::min(e.end, scope.end);
    if (to > from) {
      DrawHatching(canvas,
                   {ColumnOf(strip, scope, from), strip.plot.top,
                    std::max(ColumnOf(strip, scope, to), ColumnOf(strip, scope, from) + 1),
                    strip.plot.bottom},
                   kHatchPen);
    }
  }
  canvas.SelectPen(pen);
  const int width = strip.plot.Width();
  const long long period = scope.end - scope.begin;
  for (int c = 0; c < width && period > 0; ++c) {
    // Column c reads the seconds from begin + period·c/width up to begin + period·(c+1)/width.
    // When the period has fewer seconds than the strip has columns, the end is pushed to first + 1
    // so each column reads at least one second.
    const long long first = scope.begin + period * c / width;
    const long long end = std::max(first + 1, scope.begin + period * (c + 1) / width);
    // A column with no valid, unexcluded second keeps highest at −1 and is skipped, which leaves a
    // gap in the curve.
    int lowest = 1000;
    int highest = -1;
    for (long long sec = first; sec < end && sec < scope.end; ++sec) {
      if (excluded[static_cast<std::size_t>(sec - scope.begin)]) continue;
      const int v = value(scene.samples[static_cast<std::size_t>(sec)]);
      if (!valid(v)) continue;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    if (highest < 0) continue;
    const int xc = strip.plot.left + c;
    // The extra row below the lowest value gives a line of length one to a column whose readings
    // are all equal.
    canvas.Line({xc, RowOf(strip, highest)}, {xc, RowOf(strip, lowest) + 1});
  }
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(strip.plot);
}

// Grid lines go at every step strictly between low and high, since the frame already forms the
// line at both ends. Labels go at every step, including both ends: 30 to 180 by 30 for pulse, and
// from 50 by 10 for SpO2.
void DrawStripAxis(Canvas& canvas, const Strip& strip, int step) {
  canvas.SelectFont(style::kSmallFont);
  const int line = canvas.Metrics().lineHeight;
  canvas.SelectPen(style::kReviewGridPen);
  for (int v = strip.low; v <= strip.high; v += step) {
    const int y = RowOf(strip, v);
    if (v != strip.low && v != strip.high) {
      canvas.Line({strip.plot.left + 1, y}, {strip.plot.right - 1, y});
    }
    // Labels stay centred on their row but go no more than half a line beyond the plot. They end 4
    // px left of the frame, inside the kAxisRoom margin.
    const int top =
        std::clamp(y - line / 2, strip.plot.top - line / 2, strip.plot.bottom - line / 2);
    const std::string label = IntText(v);
    const int w = canvas.TextWidth(label);
    canvas.DrawText({strip.plot.left - 6 - w, top, strip.plot.left - 4, top + line}, label,
                    TextFormat::kSingleLine);
  }
}

// A tick and a clock label on every full hour; a label that would reach past the strip's frame
// is left out.
void DrawHourAxis(Canvas& canvas, const Strip& strip, const SummaryScene& scene) {
  const SecondSpan& scope = scene.summary.period;
  if (scope.end <= scope.begin || scene.samples.empty()) return;
  const SampleRecord& first = scene.samples[static_cast<std::size_t>(scope.begin)];
  const int clock = first.byHour * 3600 + first.byMinute * 60 + first.bySecond;
  canvas.SelectFont(style::kSmallFont);
  const int line = canvas.Metrics().lineHeight;
  canvas.SelectPen(style::kDefaultPen);
  // The first tick falls on the next full hour after the period's start. A start at 22:10:00 is 79
  // 800 s, which is 600 s past the hour, so the tick comes 3 000 s in and reads (79 800 + 3 000) %
  // 86 400 / 3600 = 23. A start exactly on the hour gives 0 through the outer modulo.
  for (int sec = (3600 - clock % 3600) % 3600; sec < scope.end - scope.begin; sec += 3600) {
    const int xc = ColumnOf(strip, scope, scope.begin + sec);
    canvas.Line({xc, strip.plot.bottom}, {xc, strip.plot.bottom + 4});
    const int hour = (clock + sec) % kSecondsInADay / 3600;
    const std::string label = (hour < 10 ? "0" : "") + IntText(hour) + ":00";
    const int half = canvas.TextWidth(label) / 2 + 1;
    // A label may hang into the left axis margin but not past the right frame. A skipped label
    // still gets its tick.
    if (xc - half < strip.plot.left - kAxisRoom || xc + half > strip.plot.right) continue;
    canvas.DrawText({xc - half, strip.plot.bottom + 5, xc + half, strip.plot.bottom + 5 + line},
                    label, TextFormat::kCenter);
  }
}

// Bars are at least one column wide and stop one column short of the right frame. Only the SpO2
// strip gets them, drawn over the bottom of its curve.
void DrawEventMarks(Canvas& canvas, const Strip& strip, const SummaryScene& scene) {
  const SecondSpan& scope = scene.summary.period;
  for (const Desaturation& d : scene.summary.desaturations) {
    const int from = ColumnOf(strip, scope, d.startSecond);
    const int to = std::max(from + 1, ColumnOf(strip, scope, d.startSecond + d.durationSeconds));
    canvas.FillSolidRect({from, strip.plot.bottom - kEventMarkHeight - 1,
                          std::min(to, strip.plot.right - 1), strip.plot.bottom - 1},
                         kEventMark);
  }
}

int DrawWholeNight(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const auto [l, t, r, b] = body;
  top = DrawSectionHeading(canvas, l, r, top,
                           "Whole night (lights off to lights on): desaturations marked red, "
                           "excluded time hatched");
  canvas.SelectFont(style::kSmallFont);
  const int line = canvas.Metrics().lineHeight;
  canvas.DrawText({l, top, r, top + line}, "SpO2 (%)", TextFormat::kSingleLine);
  // The kAxisRoom left margin holds the value labels. The SpO2 strip is 130 px tall; the pulse
  // strip below is 100 px.
  const Strip spo2{
      {l + kAxisRoom, top + line + 8, r - 2, top + line + 8 + 130}, kSpo2AxisLow, kValidSpo2High};
  DrawStripCurve(
      canvas, spo2, scene, style::kReviewSpo2Pen,
      [](const SampleRecord& s) { return int{s.bySpo2}; }, IsValidSpo2);
  DrawStripAxis(canvas, spo2, 10);
  DrawEventMarks(canvas, spo2, scene);
  DrawHourAxis(canvas, spo2, scene);
  top = spo2.plot.bottom + line + 12;
  canvas.SelectFont(style::kSmallFont);
  canvas.DrawText({l, top, r, top + line}, "Pulse rate (bpm)", TextFormat::kSingleLine);
  const Strip pulse{
      {l + kAxisRoom, top + line + 8, r - 2, top + line + 8 + 100}, kPulseAxisLow, kPulseAxisHigh};
  DrawStripCurve(
      canvas, pulse, scene, style::kReviewPrPen,
      [](const SampleRecord& s) { return int{s.byPulseRate}; }, IsValidPulseRate);
  DrawStripAxis(canvas, pulse, 30);
  DrawHourAxis(canvas, pulse, scene);
  return pulse.plot.bottom + line + 16;
}

int DrawSeverity(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const auto [l, t, r, b] = body;
  top = DrawSectionHeading(canvas, l, r, top, "Severity");
  const double odi4 = scene.summary.clinical.odi4;
  const std::array<LabelledValue, 1> row = {LabelledValue{
      "Oximetry suggests:", std::string(OdiSeverity(odi4)) + " (ODI4 " + OneDecimal(odi4) + " /h)",
      l}};
  DrawLabelledRow(canvas, top, row, r);
  canvas.SelectFont(style::kSmallFont);
  const int line = canvas.Metrics().lineHeight;
  int y = top + kSummaryRowStep + 2;
  for (const std::string_view text :
       {"ODI4 cut-offs: normal < 5, mild 5\u201314, moderate 15\u201329, severe \u2265 30 /h; the "
        "severity classes of the apnoea-hypopnoea index",
        "(AASM Task Force, Sleep 1999;22:667\u2013689) applied to the oxygen desaturation index. "
        "A screening finding, not a diagnosis."}) {
    canvas.DrawText({l, y, r, y + line}, text, TextFormat::kSingleLine);
    y += line + 3;
  }
  return y + 10;
}

void DrawInterpretation(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const auto [l, t, r, b] = body;
  top = DrawSectionHeading(canvas, l, r, top, "Interpretation");
  // The bottom two row steps are kept for the reviewer row, so the box takes whatever height the
  // earlier sections left, ending 10 px above that row.
  const int signatureTop = b - 2 * kSummaryRowStep;
  const Rect box{l, top, r, signatureTop - 10};
  canvas.SelectPen(style::kDefaultPen);
  canvas.FrameRect(box);
  canvas.SelectFont(style::kSmallFont);
  const int line = canvas.Metrics().lineHeight + 3;
  int y = box.top + 6;
  for (const std::string& text : WrapText(canvas, scene.review.interpretation, box.Width() - 16)) {
    // Text that does not fit in the box is dropped without any mark.
    if (y + line > box.bottom - 4) break;
    canvas.DrawText({box.left + 8, y, box.right - 8, y + line - 3}, text, TextFormat::kSingleLine);
    y += line;
  }
  const auto x = [&body](int n) { return body.left + body.Width() * n / 100; };
  // An empty reviewer name means not reviewed: only that note is shown, with no date or signature
  // line.
  if (scene.review.reviewer.empty()) {
    canvas.SelectFont(style::kSmallBoldFont);
    canvas.DrawText({l, signatureTop, r, signatureTop + kSummaryRowStep}, "Not yet reviewed",
                    TextFormat::kSingleLine);
    return;
  }
  const std::array<LabelledValue, 3> row = {LabelledValue{"Reviewed by:", scene.review.reviewer, l},
                                            LabelledValue{"Date:", scene.review.date, x(45)},
                                            LabelledValue{"Signature:", "", x(65)}};
  DrawLabelledRow(canvas, signatureTop, row, r);
  canvas.SelectPen(style::kDefaultPen);
  // The signature line starts 70 px after the label's position and runs to the right edge, just
  // above the row's bottom.
  canvas.Line({x(65) + 70, signatureTop + kSummaryRowStep - 2},
              {r, signatureTop + kSummaryRowStep - 2});
}

}  // namespace

void DrawSummarySecondPage(Canvas& canvas, const Rect& body, const SummaryScene& scene) {
  int top = DrawPulse(canvas, body, body.top, scene);
  top = DrawWholeNight(canvas, body, top, scene);
  top = DrawSeverity(canvas, body, top, scene);
  DrawInterpretation(canvas, body, top, scene);
}

}  // namespace nivarel::views
