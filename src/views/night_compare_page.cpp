#include "views/night_compare_page.h"

#include <algorithm>

#include "views/column_polyline.h"
#include "views/review_time.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

constexpr int kCompareMargin = 12;
constexpr int kCompareLine = 20;
constexpr int kFiguresWidth = 330;
constexpr int kCompareLabelGap = 8;
constexpr int kSpo2Low = 50;
constexpr int kSpo2High = 100;
constexpr int kHour = 3600;
constexpr Font kCompareTitleFont{16, true, false};
constexpr Font kCompareTextFont{14, false, false};
constexpr Color kCompareBackground{255, 255, 255};
constexpr std::array<Color, 2> kNightColours = {Color{200, 0, 0}, Color{0, 0, 170}};

int SecondsAfterLightsOff(const ComparedNight& night) {
  return std::max(0, static_cast<int>(night.samples.size()) - night.lightsOff);
}

int Spo2Y(const Rect& plot, int spo2) {
  const int clamped = std::clamp(spo2, kSpo2Low, kSpo2High);
  return plot.bottom - 1 - (clamped - kSpo2Low) * (plot.Height() - 2) / (kSpo2High - kSpo2Low);
}

std::string NightTitle(const ComparedNight& night) {
  const std::string file = night.fileName.empty() ? std::string() : "  " + night.fileName;
  if (night.samples.empty()) return night.row.date + file;
  const ReviewClock clock = ClockOf(night.samples);
  return ClockDateText(clock, night.lightsOff) + "  lights off " +
         HourMinuteText(clock, night.lightsOff) + "  (" +
         DurationText(SecondsAfterLightsOff(night)) + ")" + file;
}

void DrawTrace(Canvas& canvas, const Rect& plot, const ComparedNight& night, int span,
               Color colour) {
  canvas.SelectPen({colour, 1, PenStyle::kSolid});
  ColumnPolyline line;
  bool drawing = false;
  const auto flush = [&] {
    const auto points = line.Points();
    if (points.size() > 1) canvas.Polyline(points);
    line = ColumnPolyline();
    drawing = false;
  };
  const int end = std::min(static_cast<int>(night.samples.size()), night.lightsOff + span);
  for (int second = night.lightsOff; second < end; ++second) {
    const int spo2 = night.samples[static_cast<std::size_t>(second)].bySpo2;
    if (spo2 == 0 || spo2 > kSpo2High) {  // no reading: the line breaks
      flush();
      continue;
    }
    const Point point{CompareX(plot, second - night.lightsOff, span), Spo2Y(plot, spo2)};
    if (drawing) {
      line.LineTo(point);
    } else {
      line.MoveTo(point);
      drawing = true;
    }
  }
  flush();
}

void DrawPanel(Canvas& canvas, const Rect& plot, const ComparedNight& night, int span,
               Color colour) {
  canvas.SelectFont(kCompareTitleFont);
  canvas.DrawText({plot.left, plot.top - kCompareLine - 2, plot.right, plot.top - 2},
                  NightTitle(night), TextFormat::kSingleLine);
  canvas.SelectPen(style::kReviewFramePen);
  canvas.FrameRect(plot);
  canvas.SelectFont(kCompareTextFont);
  canvas.SelectPen(style::kReviewGridPen);
  for (const int spo2 : {60, 70, 80, 90}) {
    canvas.Line({plot.left, Spo2Y(plot, spo2)}, {plot.right - 1, Spo2Y(plot, spo2)});
  }
  for (const int spo2 : {kSpo2Low, 70, 90, kSpo2High}) {
    canvas.DrawText({plot.left - 40, Spo2Y(plot, spo2) - 8, plot.left - 4, Spo2Y(plot, spo2) + 8},
                    std::to_string(spo2), TextFormat::kVCenter);
  }
  // Each hour after lights off: the hours elapsed and this night's own clock at that moment.
  // A label near the right end moves left to stay under the plot (the figures stand beside it),
  // and is left out where it would run into the label before it.
  const ReviewClock clock = night.samples.empty() ? ReviewClock{} : ClockOf(night.samples);
  int labelsEnd = plot.left;
  for (int hour = 0; hour * kHour <= span; ++hour) {
    const int x = CompareX(plot, hour * kHour, span);
    canvas.SelectPen(style::kReviewGridPen);
    canvas.Line({x, plot.top}, {x, plot.bottom - 1});
    const std::string label =
        "+" + std::to_string(hour) + " h  " + HourMinuteText(clock, night.lightsOff + hour * kHour);
    const int width = canvas.TextWidth(label);
    const int left = std::min(x + 2, plot.right - width);
    if (left < labelsEnd) continue;
    canvas.DrawText({left, plot.bottom + 2, left + width, plot.bottom + kCompareLine}, label,
                    TextFormat::kSingleLine);
    labelsEnd = left + width + kCompareLabelGap;
  }
  DrawTrace(canvas, plot, night, span, colour);
}

void DrawFigures(Canvas& canvas, const Rect& box, const std::array<ComparedNight, 2>& nights) {
  const int labelWidth = box.Width() * 2 / 5;
  const int valueWidth = (box.Width() - labelWidth) / 2;
  int top = box.top;
  canvas.SelectFont(kCompareTitleFont);
  for (std::size_t i = 0; i < nights.size(); ++i) {
    const int left = box.left + labelWidth + static_cast<int>(i) * valueWidth;
    canvas.FillSolidRect({left, top + 6, left + 10, top + 16}, kNightColours[i]);
    canvas.DrawText({left + 14, top, left + valueWidth, top + kCompareLine}, nights[i].row.date,
                    TextFormat::kSingleLine);
  }
  top += kCompareLine + 4;
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({box.left, top - 2}, {box.right, top - 2});
  canvas.SelectFont(kCompareTextFont);
  for (const NightColumn& column : NightColumns()) {
    if (column.text == &NightRow::date) continue;
    canvas.DrawText({box.left, top, box.left + labelWidth, top + kCompareLine}, column.header,
                    TextFormat::kSingleLine);
    for (std::size_t i = 0; i < nights.size(); ++i) {
      const int left = box.left + labelWidth + static_cast<int>(i) * valueWidth;
      canvas.DrawText({left + 14, top, left + valueWidth, top + kCompareLine},
                      nights[i].row.*column.text, TextFormat::kSingleLine);
    }
    top += kCompareLine;
  }
}

}  // namespace

ComparePageLayout LayOutComparePage(const Rect& page, const std::array<ComparedNight, 2>& nights) {
  ComparePageLayout layout;
  layout.span =
      std::max({kHour, SecondsAfterLightsOff(nights[0]), SecondsAfterLightsOff(nights[1])});
  const int figuresLeft = std::max(page.left + 200, page.right - kCompareMargin - kFiguresWidth);
  layout.figures = {figuresLeft, page.top + kCompareMargin, page.right - kCompareMargin,
                    page.bottom - kCompareMargin};
  const int left = page.left + kCompareMargin + 44;
  const int right = figuresLeft - kCompareMargin;
  const int panelHeight = (page.Height() - 2 * kCompareMargin) / 2;
  for (int i = 0; i < 2; ++i) {
    const int top = page.top + kCompareMargin + i * panelHeight;
    layout.plots[static_cast<std::size_t>(i)] = {
        left, top + kCompareLine + 4, right,
        std::max(top + kCompareLine + 20, top + panelHeight - kCompareLine - 8)};
  }
  return layout;
}

int CompareX(const Rect& plot, int secondsFromLightsOff, int span) {
  return plot.left + static_cast<int>(static_cast<long long>(secondsFromLightsOff) *
                                      (plot.Width() - 1) / std::max(1, span));
}

void DrawComparePage(Canvas& canvas, const Rect& page, const std::array<ComparedNight, 2>& nights) {
  canvas.FillSolidRect(page, kCompareBackground);
  const ComparePageLayout layout = LayOutComparePage(page, nights);
  for (std::size_t i = 0; i < nights.size(); ++i) {
    DrawPanel(canvas, layout.plots[i], nights[i], layout.span, kNightColours[i]);
  }
  DrawFigures(canvas, layout.figures, nights);
}

}  // namespace nivarel::views
