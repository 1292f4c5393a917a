#include "views/trend_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "analysis/clinical_figures.h"
#include "store/sample_time_text.h"
#include "views/column_polyline.h"
#include "views/paging.h"
#include "views/text_row.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kSamplesPerMinute = 60;
constexpr int kUnlabelledTickStep = 30;

int Spo2Row(int yBottom, int plotHeight, int spo2) {
  return yBottom - spo2 * plotHeight / 100;
}

int PrRow(int yBottom, int plotHeight, int pr) {
  return yBottom - pr * plotHeight / 300;
}

// The sample `offset` columns into page `page`, worked out wide: a page far past the recording
// (left over from a narrower window) takes it past any int. Held to -1 .. count + 1, which lie
// past the recording on either side, as the true sample does.
int SampleAt(int page, int pageSamples, std::int64_t offset, int count) {
  const std::int64_t sample = std::int64_t{page} * pageSamples + offset;
  return static_cast<int>(std::clamp<std::int64_t>(sample, -1, std::int64_t{count} + 1));
}

// One sample per column from the axis on: column x0 + k shows sample i0 + k, starting with a
// vertical stroke in column x0 + 1 from sample i0 to i0 + 1. A missing reading (one `valid`
// refuses) breaks the curve: each unbroken run of valid samples is a polyline of its own.
template <typename RowOf>
void DrawPageCurve(Canvas& canvas, const RecordingStore& store, int i0, int x0, int x1,
                   bool (*valid)(int), RowOf rowOf) {
  const int count = store.g_nSampleCount;
  if (i0 < 0 || i0 >= count) return;
  ColumnPolyline curve;
  bool open = false;
  const auto visit = [&](int x, int i) {
    const auto [value, row] = rowOf(store.g_Samples[i]);
    if (!valid(value)) {
      if (open) canvas.Polyline(curve.Points());
      open = false;
    } else if (!open) {
      curve.MoveTo({x, row});
      open = true;
    } else {
      curve.LineTo({x, row});
    }
  };
  visit(x0 + 1, i0);
  for (int x = x0 + 1, i = i0 + 1; x <= x1 && i < count; ++x, ++i) visit(x, i);
  if (open) canvas.Polyline(curve.Points());
}

void DrawHeader(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene) {
  const StringTable& strings = scene.settings.Strings();
  const int w = layout.draw.Width();
  const auto x = [w](int n) { return w * n / 100; };
  const auto [hL, hT, hR, hB] = layout.header;
  const TrendHeaderRows& rows = layout.headerRows;
  const PatientRecord& patient = scene.store.g_Patient;

  canvas.FillSolidRect(layout.header, style::kTrendHeaderFill);
  canvas.DrawRaisedEdge(layout.header);

  const int y1 = rows.titleBottom;
  canvas.SelectFont(style::kTrendTitleFont);
  canvas.DrawText({hL + 10, hT, hR, y1}, PageTitle(scene.store, scene.settings),
                  TextFormat::kVCenter);

  canvas.SelectPen(style::kHeaderRulePen);
  canvas.Line({hL, y1}, {hR, y1});
  canvas.Line({hL, rows.ruleY}, {hR, rows.ruleY});
  canvas.SelectPen(style::kDefaultPen);

  const Font& labelFont = style::kTrendLabelFont;
  const Font& valueFont = style::kTrendValueFont;
  const RowFonts fonts{labelFont, valueFont};
  const auto row = [&, hR = hR](int k, std::span<const RowText> texts) {
    const int top = y1 + 1 + k * rows.rowHeight;
    DrawTextRow(canvas, TopBaseline(canvas, labelFont, top), texts, hR - 10);
  };

  const std::string name = FieldText(patient.szName);
  const PatientFigures figures = PatientFigureTexts(patient, scene.settings);
  const std::string& age = figures.age;
  const std::string id = IntText(patient.nId);
  const std::string& height = figures.height;
  const std::string& weight = figures.weight;
  const std::string physician = FieldText(patient.szPhysician);
  const std::string note1 = FieldText(patient.szNote1);
  const std::string note2 = FieldText(patient.szNote2);
  const std::string comments = FieldText(patient.szComments);
  const std::array<RowText, 1> row0 = {fonts.Label(strings.Text(text::kPatientData), hL + 10)};
  row(0, row0);
  const std::array<RowText, 6> row1 = {fonts.Label(strings.Text(text::kName), hL + 10),
                                       fonts.Cut(name, hL + 70),
                                       fonts.Label(strings.Text(text::kGender), hL + 10 + x(36)),
                                       fonts.Figure(figures.gender, hL + x(36) + 85),
                                       fonts.Label(strings.Text(text::kAge), hL + x(62)),
                                       fonts.Figure(age, hL + x(62) + 50)};
  row(1, row1);
  const std::array<RowText, 6> row2 = {fonts.Label(text::kId, hL + 10),
                                       fonts.Figure(id, hL + 70),
                                       fonts.Label(strings.Text(text::kHeight), hL + 10 + x(36)),
                                       fonts.Figure(height, hL + x(36) + 75),
                                       fonts.Label(strings.Text(text::kWeight), hL + x(62)),
                                       fonts.Figure(weight, hL + x(62) + 70)};
  row(2, row2);
  const std::array<RowText, 2> row3 = {fonts.Label(strings.Text(text::kPhysician), hL + 10),
                                       fonts.Cut(physician, hL + 105)};
  row(3, row3);
  const std::array<RowText, 4> row4 = {
      fonts.Label(strings.Text(text::kNote1), hL + 10), fonts.Cut(note1, hL + 70),
      fonts.Label(strings.Text(text::kNote2), hL + x(46)), fonts.Cut(note2, hL + x(46) + 60)};
  row(4, row4);

  const std::array<std::string, 4> ends = RecordEndTexts(scene.store);
  const std::array<RowText, 8> record = {
      fonts.Label(strings.Text(text::kStartDate), hL + 10),
      fonts.Figure(ends[0], hL + 100),
      fonts.Label(strings.Text(text::kStartTime), hL + 10 + x(24)),
      fonts.Figure(ends[1], hL + x(24) + 100),
      fonts.Label(strings.Text(text::kEndDate), hL + x(48)),
      fonts.Figure(ends[2], hL + x(48) + 88),
      fonts.Label(strings.Text(text::kEndTime), hL + x(73)),
      fonts.Figure(ends[3], hL + x(73) + 88)};
  DrawTextRow(canvas, CentredBaseline(canvas, labelFont, rows.recordTop, rows.recordHeight), record,
              hR - 10);
  const int commentsTop = rows.recordTop + rows.recordHeight;
  const std::array<RowText, 2> commentRow = {fonts.Label(strings.Text(text::kComments), hL + 10),
                                             fonts.Cut(comments, hL + 120)};
  DrawTextRow(canvas,
              CentredBaseline(canvas, labelFont, commentsTop, rows.commentsBottom - commentsTop),
              commentRow, hR - 10);
}

// The time axis under a plot: a tick every 30 columns, every second one longer and labelled with
// the time of its sample when that sample exists.
void DrawTimeAxis(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene, int axisX,
                  int yBottom, int shortTick, int longTick, int labelTop, int labelBottom) {
  const int n = layout.pageSamples;
  const int i0 = SampleAt(scene.page, n, 0, scene.store.g_nSampleCount);
  canvas.SelectFont(style::kTrendSmallFont);
  canvas.SelectPen(style::kDefaultPen);
  for (int k = 1; k <= 2 * (n / kSamplesPerMinute); ++k) {
    const int xk = axisX + kUnlabelledTickStep * k;
    if (k % 2 != 0) {
      canvas.Line({xk, yBottom}, {xk, yBottom + shortTick});
      continue;
    }
    canvas.Line({xk, yBottom}, {xk, yBottom + longTick});
    const int s = i0 + kUnlabelledTickStep * k;
    if (s < scene.store.g_nSampleCount) {
      // The last label near the panel's edge moves left so as to end inside the frame.
      const int shift = std::max(0, xk + 25 - (layout.spo2Panel.right - 2));
      canvas.DrawText({xk - 25 - shift, labelTop, xk + 25 - shift, labelBottom},
                      SampleTimeText(scene.store.g_Samples[s]), TextFormat::kCenter);
    }
  }
}

// The room a readout keeps whatever it shows: the widest text of its kind.
int ReadoutRoom(Canvas& canvas, std::string_view widest) {
  canvas.SelectFont(style::kTrendValueFont);
  return canvas.TextWidth(widest);
}

// A panel's title row: the title, then each readout's label followed by the readout, all on the
// labels' baseline.
struct TitleRow {
  RowText title;
  std::array<RowText, 3> labels;
  std::array<const Rect*, 3> readoutBoxes;
  std::array<const std::string*, 3> readouts;
};

// What both graph panels share: the filled and edged box, the title row, the readouts and the
// plot's axes, which run on to the panel's right edge.
void DrawPanelFrame(Canvas& canvas, const Rect& panel, Color fill, const TitleRow& titles,
                    int titleTop, const Rect& plot) {
  canvas.FillSolidRect(panel, fill);
  canvas.DrawRaisedEdge(panel);
  const std::array<std::string_view, 3> widest = {"0000/00/00", "00:00:00", "000"};
  std::array<RowText, 7> row;
  row[0] = titles.title;
  for (std::size_t i = 0; i < 3; ++i) {
    row[2 * i + 1] = titles.labels[i];
    row[2 * i + 2] = {*titles.readouts[i], style::kTrendValueFont, titles.readoutBoxes[i]->left,
                      false, ReadoutRoom(canvas, widest[i])};
  }
  DrawTextRow(canvas, TopBaseline(canvas, style::kTrendLabelFont, titleTop), row, panel.right - 5);
  canvas.SelectPen(style::kAxisPen);
  const std::array<Point, 3> axes = {Point{plot.left, plot.top}, Point{plot.left, plot.bottom},
                                     Point{panel.right, plot.bottom}};
  canvas.Polyline(axes);
  canvas.SelectPen(style::kDefaultPen);
}

RowText TitleLabel(std::string_view text, int left) {
  return {text, style::kTrendLabelFont, left, true};
}

// A band along the bottom of the SpO2 plot under each desaturation on the page.
void DrawDesaturationMarks(Canvas& canvas, std::span<const Desaturation> desaturations, int first,
                           int pageSamples, int axisX, int plotBottom) {
  constexpr int kMarkHeight = 4;
  const auto onPage = std::lower_bound(desaturations.begin(), desaturations.end(), first,
                                       [](const Desaturation& d, int second) {
                                         return d.startSecond + d.durationSeconds <= second;
                                       });
  for (auto d = onPage; d != desaturations.end() && d->startSecond < first + pageSamples; ++d) {
    const int from = std::max(d->startSecond, first) - first;
    const int to = std::min(d->startSecond + d->durationSeconds, first + pageSamples) - first;
    canvas.FillSolidRect(
        {axisX + 1 + from, plotBottom - kMarkHeight - 1, axisX + 1 + to, plotBottom - 1},
        style::kTrendDesaturationMark);
  }
}

void DrawSpo2Panel(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene) {
  const StringTable& strings = scene.settings.Strings();
  const int w = layout.draw.Width();
  const auto x = [w](int n) { return w * n / 100; };
  const Rect& panel = layout.spo2Panel;
  const auto [pL, pT, pR, pB] = panel;
  const int ph = panel.Height();
  const int n = layout.pageSamples;
  const int h = layout.plotHeight;

  const Rect& plot = layout.spo2Plot;
  const int ty = pT + ph * 9 / 100;
  const TitleRow titles = {TitleLabel(strings.Text(text::kSpo2Title), pL + 10),
                           {TitleLabel(strings.Text(text::kRecordDate), pL + 10 + x(29)),
                            TitleLabel(strings.Text(text::kRecordTime), pL + x(53) + 10),
                            TitleLabel("Spo2 : ", pL + x(78) + 10)},
                           {&layout.spo2DateText, &layout.spo2TimeText, &layout.spo2ValueText},
                           {&scene.cursor.date, &scene.cursor.time, &scene.cursor.spo2}};
  DrawPanelFrame(canvas, panel, style::kSpo2PanelFill, titles, ty, plot);

  const int ax = plot.left;
  const int yT = plot.top;
  const int yB = plot.bottom;

  const int division = h / 5;
  for (int j = 0; j <= 5; ++j) {
    const int y = j < 5 ? yT + division * j : yB;
    canvas.Line({pL + 45, y}, {ax, y});
    if (j < 5 && pL + n - 40 > 1) {
      for (int d = 20; d < n + 16; d += 20) canvas.Line({ax + d, y}, {ax + d + 4, y});
    }
    const int labelY = yT + division * j;
    canvas.DrawText({pL + 10, labelY - 10, pL + 45, labelY + 10}, IntText(100 - 20 * j),
                    TextFormat::kCenter);
  }

  DrawTimeAxis(canvas, layout, scene, ax, yB, ph * 2 / 100, ph * 3 / 100, yB + ph * 3 / 100,
               yB + ph * 7 / 100);

  const int first = SampleAt(scene.page, n, 0, scene.store.g_nSampleCount);
  DrawDesaturationMarks(canvas, scene.desaturations, first, n, ax, yB);
  canvas.SelectPen(style::kSpo2CurvePen);
  DrawPageCurve(canvas, scene.store, first, ax, ax + n, IsValidSpo2, [&](const SampleRecord& s) {
    return std::pair{s.bySpo2, Spo2Row(yB, h, s.bySpo2)};
  });
  canvas.SelectPen(style::kDefaultPen);
}

void DrawPrPanel(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene) {
  const StringTable& strings = scene.settings.Strings();
  const int w = layout.draw.Width();
  const auto x = [w](int n) { return w * n / 100; };
  const Rect& panel = layout.prPanel;
  const auto [qL, qT, qR, qB] = panel;
  const int qh = panel.Height();
  const int n = layout.pageSamples;
  const int h = layout.plotHeight;

  const Rect& plot = layout.prPlot;
  const int ty = qT + qh * 6 / 100;
  const TitleRow titles = {TitleLabel(strings.Text(text::kPulseRateTitle), qL + qh * 6 / 100),
                           {TitleLabel(strings.Text(text::kRecordDate), qL + x(32) + 10),
                            TitleLabel(strings.Text(text::kRecordTime), qL + x(55) + 10),
                            TitleLabel("PR : ", qL + x(80) + 10)},
                           {&layout.prDateText, &layout.prTimeText, &layout.prValueText},
                           {&scene.cursor.date, &scene.cursor.time, &scene.cursor.pr}};
  DrawPanelFrame(canvas, panel, style::kPrPanelFill, titles, ty, plot);

  const int ax = plot.left;
  const int yT = plot.top;
  const int yB = plot.bottom;

  const int labelHalf = qh * 5 / 100;
  canvas.DrawText({qL + 10, yT - labelHalf, qL + 45, yT + labelHalf}, "300", TextFormat::kCenter);
  canvas.Line({qL + 45, yT}, {ax, yT});
  const int division = h / 6;
  for (int j = 0; j <= 6; ++j) {
    const int y = j < 6 ? yT + division * j : yB;
    const bool longTick = j % 2 != 0 || j == 6;
    canvas.Line({longTick ? qL + 45 : qL + 55, y}, {ax, y});
    canvas.DrawText({qL + 10, y - labelHalf, qL + 45, y + labelHalf}, IntText(300 - 50 * j),
                    TextFormat::kCenter);
    // A plot without height (a drawing a few units high) has no grid: its ticks would never
    // move on along the axis.
    if (j < 6 && qL + n - 40 > 1 && h > 0) {
      for (int m = 1; m * h / 6 + 4 < n + division; ++m) {
        canvas.Line({ax + m * h / 6, y}, {ax + m * h / 6 + 4, y});
      }
    }
  }

  DrawTimeAxis(canvas, layout, scene, ax, yB, qh * 2 / 100, 8, yB + qh * 4 / 100,
               yB + qh * 9 / 100);

  canvas.SelectPen(style::kPrCurvePen);
  DrawPageCurve(canvas, scene.store, SampleAt(scene.page, n, 0, scene.store.g_nSampleCount), ax,
                ax + n, IsValidPulseRate, [&](const SampleRecord& s) {
                  return std::pair{s.byPulseRate, PrRow(yB, h, s.byPulseRate)};
                });
  canvas.SelectPen(style::kDefaultPen);
}

// An arrow pointing at `tip` from the far edge of the plot.
void DrawCursorArrow(Canvas& canvas, Point tip, bool down, int length) {
  const int side = down ? 5 : -5;
  canvas.Line(tip, {tip.x, down ? tip.y + length : tip.y - length});
  canvas.Line({tip.x - 5, tip.y + side}, tip);
  canvas.Line({tip.x + 5, tip.y + side}, tip);
}

// Points the mark's stem at the farther edge of its plot.
void AimArrow(const Rect& plot, Point mark, int& length, bool& down) {
  const int mid = plot.top + (plot.bottom - plot.top) / 2;
  down = mark.y <= mid;
  length = down ? plot.bottom - mark.y : mark.y - plot.top;
}

// The header's rows in the shares of its bottom coordinate hB that the page gives them, each at
// least one line of its font high.
TrendHeaderRows LayOutTrendHeader(int hT, int hB) {
  const auto p = [hB](int n) { return hB * n / 100; };
  const int lineHeight = std::max(style::kTrendLabelFont.height, style::kTrendValueFont.height);
  TrendHeaderRows rows;
  rows.titleBottom = hT + std::max(p(16), style::kTrendTitleFont.height);
  const int y1 = rows.titleBottom;
  rows.rowHeight = std::max(p(11), lineHeight);
  const int y2 = y1 + std::max(p(54), 5 * rows.rowHeight);
  rows.ruleY = y2 + 1;
  rows.recordTop = std::max(y1 + 4 * p(11) + p(1) + p(10) + p(3), rows.ruleY + 2);
  rows.recordHeight = std::max(p(10), lineHeight);
  rows.commentsBottom = std::max(hB - 2, rows.recordTop + rows.recordHeight + lineHeight);
  return rows;
}

}  // namespace

int TrendPageSamples(int width) {
  return kSamplesPerMinute * (width * 89 / 100 / kSamplesPerMinute);
}

TrendLayout LayOutTrendPage(const Rect& draw) {
  TrendLayout layout;
  layout.draw = draw;
  const auto [l, t, r, b] = draw;
  const int w = draw.Width();
  const int h = draw.Height();
  const auto x = [w](int n) { return w * n / 100; };
  const int n = TrendPageSamples(w);
  layout.pageSamples = n;
  layout.plotHeight = h * 20 / 100;

  layout.headerRows = LayOutTrendHeader(t + 5, h * 27 / 100 + 10);
  const int hB = std::max(h * 27 / 100 + 10, layout.headerRows.commentsBottom + 2);
  layout.header = {l + 10, t + 5, r - 10, hB};
  const auto [hL, hT, hR, unused] = layout.header;

  layout.spo2Panel = {hL, hB + 10, hR, hB + (b - hB) / 2 + 5};
  const auto [pL, pT, pR, pB] = layout.spo2Panel;
  const int ph = layout.spo2Panel.Height();
  const int spo2Top = pT + ph * 27 / 100;
  layout.spo2Plot = {pL + 60, spo2Top, pL + 60 + n + 1, spo2Top + layout.plotHeight};
  const int ty = pT + ph * 9 / 100;
  const int spo2DateLeft = pL + x(29) + 110;
  const int spo2TimeLeft = pL + x(53) + 115;
  const int spo2ValueLeft = pL + x(78) + 65;
  layout.spo2DateText = {spo2DateLeft, ty, spo2DateLeft + 100, ty + ph * 9 / 100};
  layout.spo2TimeText = {spo2TimeLeft, ty, spo2TimeLeft + 65, ty + ph * 9 / 100};
  layout.spo2ValueText = {spo2ValueLeft, ty, spo2ValueLeft + 60, ty + 20};

  layout.prPanel = {pL, pB + 10, pR, b - 5};
  const auto [qL, qT, qR, qB] = layout.prPanel;
  const int qh = layout.prPanel.Height();
  const int prTop = qT + h * 7 / 100;
  layout.prPlot = {qL + 60, prTop, qL + 60 + n + 1, prTop + layout.plotHeight};
  const int qy = qT + qh * 6 / 100;
  const auto readout = [qy](int left) { return Rect{left, qy, left + 100, qy + 20}; };
  layout.prDateText = readout(qL + x(32) + 110);
  layout.prTimeText = readout(qL + x(55) + 115);
  layout.prValueText = readout(qL + x(80) + 45);
  return layout;
}

void TrendCursor::HideMarks() {
  spo2Mark = prMark = kHiddenMark;
  spo2ArrowLength = prArrowLength = 0;
  spo2ArrowDown = prArrowDown = false;
}

void TrendCursor::ClearTexts() {
  date.clear();
  time.clear();
  spo2.clear();
  pr.clear();
}

void DrawTrendPage(Canvas& canvas, const TrendLayout& layout, const TrendScene& scene) {
  canvas.FillSolidRect(layout.draw, style::kTrendBackground);
  // Too narrow for a single minute: nothing but the background.
  if (layout.pageSamples <= 0) return;
  DrawHeader(canvas, layout, scene);
  DrawSpo2Panel(canvas, layout, scene);
  DrawPrPanel(canvas, layout, scene);
  if (!scene.drawArrows) return;
  const TrendCursor& cursor = scene.cursor;
  canvas.SelectPen(style::kCursorArrowPen);
  DrawCursorArrow(canvas, cursor.spo2Mark, cursor.spo2ArrowDown, cursor.spo2ArrowLength);
  DrawCursorArrow(canvas, cursor.prMark, cursor.prArrowDown, cursor.prArrowLength);
  canvas.SelectPen(style::kDefaultPen);
}

bool PickTrendSample(const TrendLayout& layout, const RecordingStore& store, int page, Point at,
                     TrendCursor& cursor) {
  const int s = SampleAt(page, layout.pageSamples, std::int64_t{at.x} - layout.spo2Plot.left,
                         store.g_nSampleCount);
  const bool exists = s >= 0 && s < store.g_nSampleCount;
  const auto onCurve = [&](const Rect& plot, auto rowOf) {
    return plot.Contains(at) && exists && at.y == rowOf(store.g_Samples[s]);
  };
  const int h = layout.plotHeight;
  // Unclamped, unlike the curve: an SpO2 above 100 lies above the plot and cannot be picked there.
  const auto spo2Row = [&](const SampleRecord& r) {
    return layout.spo2Plot.bottom - r.bySpo2 * h / 100;
  };
  const auto prRow = [&](const SampleRecord& r) {
    return PrRow(layout.prPlot.bottom, h, r.byPulseRate);
  };
  if (!onCurve(layout.spo2Plot, spo2Row) && !onCurve(layout.prPlot, prRow)) return false;

  const SampleRecord& sample = store.g_Samples[s];
  cursor.date = SampleDateText(sample);
  cursor.time = SampleTimeText(sample);
  cursor.spo2 = IntText(sample.bySpo2);
  cursor.pr = IntText(sample.byPulseRate);
  cursor.spo2Mark = {at.x, spo2Row(sample)};
  cursor.prMark = {at.x, prRow(sample)};
  AimArrow(layout.spo2Plot, cursor.spo2Mark, cursor.spo2ArrowLength, cursor.spo2ArrowDown);
  AimArrow(layout.prPlot, cursor.prMark, cursor.prArrowLength, cursor.prArrowDown);
  return true;
}

void TrendViewModel::SetScreenRect(const Rect& rect) {
  layout_ = LayOutTrendPage(rect);
  pageCount_ = PageCount(store_.g_nSampleCount, layout_.pageSamples);
}

void TrendViewModel::PaintScreen(Canvas& canvas, const PageSettings& settings) {
  SetScreenRect(layout_.draw);
  DrawTrendPage(canvas, layout_, {store_, page(), settings, cursor_, true});
}

int TrendViewModel::PaintPaper(Canvas& canvas, const Rect& paper,
                               const PageSettings& settings) const {
  const TrendLayout layout = LayOutTrendPage(paper);
  DrawTrendPage(canvas, layout, {store_, page(), settings, cursor_, false});
  return PageCount(store_.g_nSampleCount, layout.pageSamples);
}

void TrendViewModel::PageUp() {
  store_.g_nViewPage = PageAfterUp(page(), rollStep_);
  cursor_.HideMarks();
}

void TrendViewModel::PageDown() {
  if (pageCount_ == 0) pageCount_ = 1;
  store_.g_nViewPage = PageAfterDown(page(), rollStep_, pageCount_);
  cursor_.HideMarks();
  cursor_.ClearTexts();
}

void TrendViewModel::FirstPage() {
  store_.g_nViewPage = 0;
  cursor_.HideMarks();
}

void TrendViewModel::LastPage() {
  store_.g_nViewPage = std::max(pageCount_ - 1, 0);
  cursor_.HideMarks();
  cursor_.ClearTexts();
}

bool TrendViewModel::MouseMove(Point at) {
  return PickTrendSample(layout_, store_, page(), at, cursor_);
}

int TrendViewModel::KeyCursorColumn() const {
  return std::max(cursor_.spo2Mark.x, layout_.spo2Plot.left);
}

// The readout as if the mouse pointed at the cursor sample on the SpO2 curve; a sample that does
// not exist has no row to point at.
bool TrendViewModel::PickOnSpo2Curve(int column, int sample) {
  if (sample < 0 || sample >= store_.g_nSampleCount) return false;
  const int row =
      layout_.spo2Plot.bottom - store_.g_Samples[sample].bySpo2 * layout_.plotHeight / 100;
  return MouseMove({column, row});
}

bool TrendViewModel::KeyLeft() {
  const int left = layout_.spo2Plot.left;
  int column = KeyCursorColumn();
  int sample = SampleAt(page(), layout_.pageSamples, column - left, store_.g_nSampleCount);
  // On the first sample the cursor stays, but still shows that sample.
  if (sample > 0) {
    --sample;
    if (column > left) {
      --column;
    } else {
      column = left + layout_.pageSamples - 1;
      PageUp();
    }
  }
  return PickOnSpo2Curve(column, sample);
}

bool TrendViewModel::KeyRight() {
  const int left = layout_.spo2Plot.left;
  int column = KeyCursorColumn();
  int sample = SampleAt(page(), layout_.pageSamples, column - left, store_.g_nSampleCount);
  if (sample > store_.g_nSampleCount) return false;
  ++sample;
  if (column < left + layout_.pageSamples) {
    ++column;
  } else {
    column = left + 1;
    PageDown();
  }
  return PickOnSpo2Curve(column, sample);
}

}  // namespace nivarel::views
