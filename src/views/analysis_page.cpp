/*
 * Draws the analysis report page on a Canvas. First come the background, the white sheet, the
 * report header and the record box, then the summary table, the event definitions and the graphic
 * summary with the SpO2 and pulse curves, their event bands and a time axis. DrawAnalysisPage
 * calls DrawReportSheet first; it returns the area below the record box, or nothing for a
 * recording without samples, so the later steps run only when samples exist. LayOutGraphicSummary
 * derives every graph position once from that area and the sample count, and DrawGraphicSummary
 * and its helpers read that geometry. Labels come from the settings' StringTable, so a strings
 * file can replace them.
 */
#include "views/analysis_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "store/sample_time_text.h"
#include "views/column_polyline.h"
#include "views/report_header.h"
#include "views/text_row.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

// The top of table row n lies kSummaryRowHeight * (n - 1) below the area's top.
constexpr int kSummaryRowHeight = 14;
// The divider and the line under the table reach this far down; the event definitions sit just
// below it, at 169 and 183.
constexpr int kSummaryFrameHeight = 168;

// One decimal place: an index of 3 is shown as "3.0".
std::string OneDecimalText(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0.1f", value);
  return buffer;
}

PatientValues AnalysisPatientValues(Canvas& canvas, const Rect& patient, int width,
                                    const PatientRecord& p, const PageSettings& settings) {
  // x(n) is n percent of the sheet width; each value's left edge adds to it an offset in average
  // character widths. With width 700 and a = 7, the gender value starts at pL + 252 + 91.
  const auto x = [width](int n) { return width * n / 100; };
  canvas.SelectFont(style::kSmallFont);
  // a is read after selecting the small font, so the offsets are measured in that font.
  const int a = canvas.Metrics().aveCharWidth;
  const int pL = patient.left;
  const PatientFigures figures = PatientFigureTexts(p, settings);
  return {{FieldText(p.szName), pL + 13 * a},
          {figures.gender, pL + x(36) + 13 * a},
          {figures.age, pL + x(62) + 8 * a},
          {IntText(p.nId), pL + 6 * a + 10},
          {figures.height, pL + x(36) + 12 * a},
          {figures.weight, pL + x(62) + 12 * a},
          {FieldText(p.szPhysician), pL + 15 * a + 10},
          {FieldText(p.szNote1), pL + 10 * a + 10},
          {FieldText(p.szNote2), pL + x(46) + 10 * a}};
}

// The start and end of the recording and the comments, each value on its label's baseline.
Rect DrawRecordBox(Canvas& canvas, const Rect& sheet, int patientBottom,
                   const RecordingStore& store, const StringTable& strings) {
  const int width = sheet.Width();
  const auto x = [width](int n) { return width * n / 100; };
  // The box is 40 units high and starts 5 below the patient box; DrawReportSheet starts the
  // summary area 10 below its bottom.
  const Rect record{sheet.left + 10, patientBottom + 5, sheet.right - 10, patientBottom + 45};
  const auto [rL, rT, rR, rB] = record;
  const Font& labelFont = style::kSmallBoldFont;
  const Font& valueFont = style::kSmallFont;
  canvas.SelectFont(valueFont);
  // a comes from the value font and h from the label font, which stays selected for the rows.
  const int a = canvas.Metrics().aveCharWidth;
  canvas.SelectFont(labelFont);
  const int h = canvas.Metrics().lineHeight;
  const RowFonts fonts{labelFont, valueFont};
  const auto row = [&, rR = rR](int top, std::span<const RowText> texts) {
    DrawTextRow(canvas, TopBaseline(canvas, labelFont, top), texts, rR);
  };

  const SampleRecord& first = store.g_Samples[0];
  // max keeps the last index at 0 when there are no samples; DrawReportSheet returns before this
  // for an empty recording, so g_Samples[0] exists.
  const SampleRecord& last = store.g_Samples[std::max(store.g_nSampleCount - 1, 0)];
  const std::string startDate = SampleShortDateText(first);
  const std::string startTime = SampleTimeText(first);
  const std::string endDate = SampleShortDateText(last);
  const std::string endTime = SampleTimeText(last);
  const std::string comments = FieldText(store.g_Patient.szComments);
  const int rowA = rT + 5;
  // The end row is one label line plus one unit below the start row, and the comments row is one
  // more line down.
  const int rowB = rowA + h + 1;
  const std::array<RowText, 4> start = {fonts.Label(strings.Text(text::kStartDate), rL + 10),
                                        fonts.Figure(startDate, rL + 15 * a + 10),
                                        fonts.Label(strings.Text(text::kStartTime), rL + x(48)),
                                        fonts.Figure(startTime, rL + x(48) + 16 * a)};
  row(rowA, start);
  const std::array<RowText, 4> end = {fonts.Label(strings.Text(text::kEndDate), rL + 10),
                                      fonts.Figure(endDate, rL + 14 * a + 10),
                                      fonts.Label(strings.Text(text::kEndTime), rL + x(48)),
                                      fonts.Figure(endTime, rL + x(48) + 15 * a)};
  row(rowB, end);
  const std::array<RowText, 2> commentRow = {fonts.Label(strings.Text(text::kComments), rL + 10),
                                             fonts.Cut(comments, rL + 18 * a + 10)};
  row(rowB + h, commentRow);
  return record;
}

std::string ThresholdText(std::string_view lead, int threshold, int count) {
  char buffer[64];
  // ThresholdText("Spo2  <  ", 90, 12) gives "Spo2  <  90         12", where the run of spaces
  // separates the threshold from its count.
  std::snprintf(buffer, sizeof buffer, "%d         %d", threshold, count);
  return std::string(lead) + buffer;
}

void DrawSummaryTable(Canvas& canvas, const Rect& area, const AnalysisScene& scene) {
  const StringTable& strings = scene.settings.Strings();
  const auto [sL, sT, sR, sB] = area;
  // The vertical line at sL + half splits the table: event figures on the left, thresholds on the
  // right.
  const int half = (sR - sL) / 2;
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({sL + half, sT}, {sL + half, sT + kSummaryFrameHeight});
  canvas.Line({sL - 10, sT + kSummaryFrameHeight}, {sR, sT + kSummaryFrameHeight});

  // Every figure is shown whole, on its row's baseline; a column moves right only where the
  // text before it needs the room.
  const int spo2Left = sL + half * 60 / 100;
  // The SpO2 column starts at 60 % of the left half and the pulse column at twice 40 %: half = 300
  // gives sL + 180 and sL + 240.
  const int pulseLeft = sL + 2 * (half * 40 / 100);
  const auto row = [&, sT = sT, sR = sR](int number, std::span<const RowText> texts) {
    const int top = sT + kSummaryRowHeight * (number - 1);
    // The baseline comes from the font of the row's first text, so all texts of a row share one
    // baseline.
    DrawTextRow(canvas, TopBaseline(canvas, texts.front().font, top), texts, sR);
  };
  const Font& bold = style::kSmallBoldFont;
  // The "Spo2" and "Pulse" headings are fixed texts, not taken from the strings table.
  const std::array<RowText, 3> heading = {RowText{strings.Text(text::kEventData), bold, sL, true},
                                          RowText{"Spo2", bold, spo2Left, true},
                                          RowText{"Pulse", bold, pulseLeft, true}};
  row(1, heading);

  const AnalysisResults& r = scene.results;
  const RecordingStats& stats = r.g_Stats;
  struct Row {
    std::string_view label;
    std::string spo2;
    std::string pulse;
  };
  // Eleven rows go into table rows 2 to 12; the last three show recording statistics instead of
  // event results.
  const std::array<Row, 11> rows = {
      Row{strings.Text(text::kTotalEvents), IntText(r.m_nSpo2Events), IntText(r.m_nPrEvents)},
      Row{strings.Text(text::kTimeInEvents), IntText(r.m_nSpo2TotalDur), IntText(r.m_nPrTotalDur)},
      Row{strings.Text(text::kAvgEventDur), IntText(r.m_nSpo2AvgDur), IntText(r.m_nPrAvgDur)},
      Row{strings.Text(text::kIndex), OneDecimalText(r.m_fSpo2Index), OneDecimalText(r.m_fPrIndex)},
      Row{strings.Text(text::kAvgEventMax), IntText(r.m_nSpo2AvgMax), IntText(r.m_nPrAvgMax)},
      Row{strings.Text(text::kAvgEventMin), IntText(r.m_nSpo2AvgMin), IntText(r.m_nPrAvgMin)},
      Row{strings.Text(text::kMaxEventOffset), IntText(r.m_nSpo2MaxDrop), IntText(r.m_nPrMaxDrop)},
      Row{strings.Text(text::kMaxTimeEvent), IntText(r.m_nSpo2MaxDur), IntText(r.m_nPrMaxDur)},
      Row{strings.Text(text::kMaxDur), IntText(stats.nSpo2Max), IntText(stats.nPrMax)},
      Row{strings.Text(text::kMinDur), IntText(stats.nSpo2Min), IntText(stats.nPrMin)},
      Row{strings.Text(text::kAvgDur), IntText(stats.nSpo2Avg), IntText(stats.nPrAvg)},
  };
  // The right-hand texts pair with the first five rows: four thresholds, then the diagnose label
  // on row 6.
  const std::array<std::string, 5> thresholds = {
      ThresholdText("Spo2  >  ", r.m_nSatHigh, stats.nSpo2AboveCount),
      ThresholdText("Spo2  <  ", r.m_nSatLow, stats.nSpo2BelowCount),
      ThresholdText("Pulse  >  ", r.m_nPrHigh, stats.nPrAboveCount),
      ThresholdText("Pulse  <  ", r.m_nPrLow, stats.nPrBelowCount),
      std::string(strings.Text(text::kDiagnose)),
  };
  const Font& small = style::kSmallFont;
  const int x4 = sL + half + 5;
  const int x5 = sL + half + half * 70 / 100;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<RowText> texts = {RowText{rows[i].label, small, sL, true},
                                  RowText{rows[i].spo2, small, spo2Left + 5, true},
                                  RowText{rows[i].pulse, small, pulseLeft + 10, true}};
    if (i < thresholds.size()) texts.push_back({thresholds[i], small, x4, true});
    // The "times" label follows only the four threshold texts, not the diagnose label.
    if (i < 4) texts.push_back({strings.Text(text::kTimes), small, x5, true});
    row(static_cast<int>(i) + 2, texts);
  }
}

void DrawEventDefinitions(Canvas& canvas, const Rect& area, const PageSettings& settings) {
  const StringTable& strings = settings.Strings();
  const auto [sL, sT, sR, sB] = area;
  canvas.SelectFont(style::kSmallFont);
  const std::string desaturation = std::string(strings.Text(text::kDesatEventLead)) + " " +
                                   IntText(settings.desaturationsEvent) +
                                   std::string(strings.Text(text::kDesatEventTail));
  // The definitions lie just under the frame line at 168, 14 units apart like the table rows.
  canvas.DrawText({sL, sT + 169, sR, sB}, desaturation, TextFormat::kSingleLine);
  const std::string pulse = std::string(strings.Text(text::kPulseEventLead)) + " " +
                            IntText(settings.pulseEvent) + " " +
                            std::string(strings.Text(text::kPulseEventTail));
  canvas.DrawText({sL, sT + 183, sR, sB}, pulse, TextFormat::kSingleLine);
}

// Walks the whole recording across the plot: sample 0 and samples 1 .. q in the first column,
// then q samples to a column, and stops after the first sample one column beyond the right edge.
// A column's strokes reach exactly from its lowest to its highest row, and a higher value never
// lies lower, so each column is scanned for its value range and drawn as first, extremes, last.
template <typename ValueOf, typename RowOf>
void DrawSummaryCurve(Canvas& canvas, const SummaryGeometry& g, const RecordingStore& store,
                      ValueOf valueOf, RowOf rowOf) {
  const int last = store.g_nSampleCount - 1;
  // An empty recording draws nothing, because sample 0 would not exist.
  if (last < 0) return;
  const long long q = g.samplesPerColumn;
  const int firstColumn = g.area.left + 21;
  const auto sampleRow = [&](long long i) { return rowOf(valueOf(store.g_Samples[i])); };
  ColumnPolyline curve;
  curve.MoveTo({firstColumn, sampleRow(0)});
  // Column m covers samples m*q+1 to m*q+q, cut at last. With q = 3 and last = 10, the columns
  // hold 1–3, 4–6, 7–9 and 10; the loop ends once m*q+1 exceeds last.
  for (long long m = 0; m * q + 1 <= last; ++m) {
    const long long begin = m * q + 1;
    const int x = firstColumn + static_cast<int>(m);
    const bool beyond = x > g.area.right;
    // For the column beyond the edge, end equals begin, so its scan is empty and its four points
    // share one row. The indices are long long, so m*q cannot overflow int for long recordings.
    const long long end = beyond ? begin : std::min<long long>(begin + q - 1, last);
    int lowest = valueOf(store.g_Samples[begin]);
    int highest = lowest;
    for (long long i = begin + 1; i <= end; ++i) {
      const int v = valueOf(store.g_Samples[i]);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    curve.LineTo({x, sampleRow(begin)});
    curve.LineTo({x, rowOf(highest)});
    curve.LineTo({x, rowOf(lowest)});
    curve.LineTo({x, sampleRow(end)});
    if (beyond) break;
  }
  canvas.Polyline(curve.Points());
}

void DrawEventBand(Canvas& canvas, const SummaryGeometry& g, int bandTop, Point label,
                   const std::vector<EventNode>& events, const Pen& markPen,
                   const StringTable& strings) {
  const int bandBottom = bandTop + g.bandHeight;
  canvas.SelectPen(style::kDefaultPen);
  canvas.FrameRect({g.axisX, bandTop, g.area.right, bandBottom});
  canvas.TextOut(label, strings.Text(text::kEvent));
  canvas.SelectPen(markPen);
  for (const EventNode& event : events) {
    // Events are placed by integer division like the time axis: with q = 4, nStart = 10 is drawn
    // at axisX + 2; marks past the right edge are skipped.
    const int x = g.axisX + event.nStart / g.samplesPerColumn;
    if (x <= g.area.right) canvas.Line({x, bandTop}, {x, bandBottom});
  }
  // The default pen is restored so that later lines are not drawn in the mark colour.
  canvas.SelectPen(style::kDefaultPen);
}

void DrawGraphAxes(Canvas& canvas, const SummaryGeometry& g, int top) {
  canvas.SelectPen(style::kDefaultPen);
  // The axes form an L, down the left of the graph and along its bottom to the right edge.
  const std::array<Point, 3> axes = {Point{g.axisX, top}, Point{g.axisX, top + g.graphHeight},
                                     Point{g.area.right, top + g.graphHeight}};
  canvas.Polyline(axes);
}

void DrawGridLine(Canvas& canvas, const SummaryGeometry& g, int y) {
  canvas.SelectPen(style::kDottedPen);
  canvas.Line({g.axisX, y}, {g.area.right, y});
  // The dotted pen is dropped again, so axes and ticks drawn next are solid.
  canvas.SelectPen(style::kDefaultPen);
}

void DrawTimeAxis(Canvas& canvas, const SummaryGeometry& g, const RecordingStore& store) {
  const int ya = g.timeAxisY;
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({g.axisX, ya}, {g.area.right, ya});
  // Ten ticks at tenths of the plot width: even k get 2-unit ticks, and odd k get 4-unit ticks
  // labelled with the time of the sample at that column. With plotWidth 500 and q 6, k = 1 is
  // offset 50, which is sample 300.
  for (int k = 0; k <= 9; ++k) {
    const int offset = k * g.plotWidth / 10;
    const int xk = g.axisX + offset;
    if (k % 2 == 0) {
      canvas.Line({xk, ya}, {xk, ya + 2});
      continue;
    }
    canvas.Line({xk, ya}, {xk, ya + 4});
    const long long s = static_cast<long long>(offset) * g.samplesPerColumn;
    // A label is drawn only for a sample that exists, so a recording narrower than the plot gets
    // fewer labels.
    if (s >= 0 && s <= store.g_nSampleCount - 1) {
      canvas.DrawText({xk - 25, ya + 1, xk + 25, g.area.bottom + 1},
                      SampleTimeText(store.g_Samples[static_cast<std::size_t>(s)]),
                      TextFormat::kCenter);
    }
  }
}

}  // namespace

Rect AnalysisSheet(const Rect& draw, bool paper) {
  if (paper) return draw;
  Rect sheet;
  // On screen the left edge is 30 % of draw.right, and the width follows A4: a draw of 1000 by 720
  // gives left 300, top 10, bottom 710 and right 300 + 700 * 210 / 297 = 794.
  sheet.left = draw.right * 30 / 100;
  sheet.top = draw.top + 10;
  sheet.bottom = draw.bottom - 10;
  sheet.right = sheet.left + (sheet.bottom - sheet.top) * 210 / 297;
  return sheet;
}

int SummarySamplesPerColumn(int count, int plotWidth) {
  // A non-positive width gives 1 instead of dividing by zero. The division floors: 1000 samples on
  // 300 columns give 3, which needs 333 columns, so DrawSummaryCurve stops one column past the
  // edge.
  if (count <= plotWidth || plotWidth <= 0) return 1;
  return count / plotWidth;
}

SummaryGeometry LayOutGraphicSummary(const Rect& area, int count) {
  SummaryGeometry g;
  g.area = area;
  // The title line sits 203 below the area's top and the SpO2 graph 39 below that;
  // DrawGraphicSummary repeats the 203.
  const int g0 = area.top + 203;
  g.top = g0 + 39;
  // All heights are percentages of the space below g.top. With 700, graphHeight is 245, bandHeight
  // 14, d3 21 and prTop top + 364, so spo2BandTop is top + 266, prBandTop top + 630 and timeAxisY
  // top + 665.
  const int height = area.bottom - g.top;
  g.graphHeight = height * 35 / 100;
  g.bandHeight = height * 2 / 100;
  const int d3 = height * 3 / 100;
  g.axisX = area.left + 20;
  g.plotWidth = area.right - area.left - 20;
  g.samplesPerColumn = SummarySamplesPerColumn(count, g.plotWidth);
  g.prTop = g.top + height * 52 / 100;
  g.spo2BandTop = g.top + g.graphHeight + d3;
  g.prBandTop = g.prTop + g.graphHeight + d3;
  g.timeAxisY = g.prTop + 8 * g.graphHeight / 7 + d3;
  return g;
}

void DrawGraphicSummary(Canvas& canvas, const SummaryGeometry& g, const AnalysisScene& scene) {
  const StringTable& strings = scene.settings.Strings();
  const auto [sL, sT, sR, sB] = g.area;
  // This offset has to match the one in LayOutGraphicSummary, from which g.top is derived.
  const int g0 = sT + 203;
  const int height = sB - g.top;
  const int h = g.graphHeight;
  canvas.SelectFont(style::kSmallBoldFont);
  canvas.DrawText({sL, g0, sR, sB}, strings.Text(text::kGraphicSummary), TextFormat::kSingleLine);
  canvas.SelectFont(style::kSmallFont);
  canvas.DrawText({sL, g0 + 14, sR, sB}, strings.Text(text::kSpo2Title), TextFormat::kSingleLine);

  DrawGraphAxes(canvas, g, g.top);
  for (int k = 0; k <= 2; ++k) {
    // Grid lines at thirds are labelled 100, 90 and 80; 70 at the bottom edge is written
    // separately, since the axis is drawn there.
    const int y = g.top + k * h / 3;
    DrawGridLine(canvas, g, y);
    canvas.TextOut({sL, y - 7}, IntText(100 - 10 * k));
  }
  canvas.TextOut({sL, g.top + h - 7}, "70");
  canvas.SelectPen(style::kSummarySpo2Pen);
  DrawSummaryCurve(
      canvas, g, scene.store, [](const SampleRecord& s) { return int{s.bySpo2}; },
      [&](int v) { return g.top + (100 - std::clamp(v, 70, 100)) * h / 30; });
  // "Event" sits under the lowest scale label when the graph is too low to hold both apart.
  const int lineHeight = canvas.Metrics().lineHeight;
  DrawEventBand(canvas, g, g.spo2BandTop,
                {sL - 12, std::max(g.top + h + g.bandHeight, g.top + h - 7 + lineHeight)},
                scene.results.spo2Events, style::kSummarySpo2Pen, strings);

  canvas.TextOut({sL, g.top + height * 45 / 100}, strings.Text(text::kPulseRateTitle));
  DrawGraphAxes(canvas, g, g.prTop);
  for (int j = 0; j <= 6; ++j) {
    // Seven 20-bpm steps from 180 down to 60; only 180, 160, 120 and 80 are labelled, with 40
    // written at the bottom.
    const int y = g.prTop + j * h / 7;
    DrawGridLine(canvas, g, y);
    if (j == 0 || j == 1 || j == 3 || j == 5) canvas.TextOut({sL, y - 5}, IntText(180 - 20 * j));
  }
  canvas.TextOut({sL, g.prTop + h - 5}, "40");
  canvas.SelectPen(style::kSummaryPrPen);
  DrawSummaryCurve(
      canvas, g, scene.store, [](const SampleRecord& s) { return int{s.byPulseRate}; },
      [&](int v) { return g.prTop + (180 - std::clamp(v, 40, 180)) * h / 140; });
  DrawEventBand(canvas, g, g.prBandTop,
                {sL - 12, std::max(g.prTop + h + g.bandHeight + 1, g.prTop + h - 5 + lineHeight)},
                scene.results.prEvents, style::kSummaryPrPen, strings);

  DrawTimeAxis(canvas, g, scene.store);
}

std::optional<Rect> DrawReportSheet(Canvas& canvas, const Rect& draw, bool paper,
                                    const RecordingStore& store, const PageSettings& settings) {
  // The background and the white sheet are painted even for an empty recording, so the page always
  // shows its sheet.
  canvas.FillSolidRect(draw, style::kAnalysisBackground);
  const Rect sheet = AnalysisSheet(draw, paper);
  canvas.FillSolidRect(sheet, style::kWhite);
  if (store.g_nSampleCount <= 0) return std::nullopt;
  const Rect title = ReportTitleBox(canvas, sheet.left, sheet.top, sheet.right);
  // The patient box is placed below the title box, and both rectangles are kept for the header and
  // the record box.
  const ReportHeader header{
      title, PatientBox(canvas, title, sheet.left, sheet.right, style::kSmallBoldFont)};
  DrawReportHeader(
      canvas, header, sheet.Width(), PageTitle(store, settings),
      {style::kSmallBoldFont, style::kSmallFont},
      AnalysisPatientValues(canvas, header.patient, sheet.Width(), store.g_Patient, settings),
      settings.Strings());
  const Rect record =
      DrawRecordBox(canvas, sheet, header.patient.bottom, store, settings.Strings());
  // The summary area lies 20 inside the sheet's left edge, 10 below the record box and 10 inside
  // the right and bottom edges.
  return Rect{sheet.left + 20, record.bottom + 10, sheet.right - 10, sheet.bottom - 10};
}

void DrawAnalysisPage(Canvas& canvas, const Rect& draw, bool paper, const AnalysisScene& scene) {
  const std::optional<Rect> area =
      DrawReportSheet(canvas, draw, paper, scene.store, scene.settings);
  if (!area) return;
  DrawSummaryTable(canvas, *area, scene);
  DrawEventDefinitions(canvas, *area, scene.settings);
  // The graph geometry is derived afresh on each draw from the area and the sample count.
  DrawGraphicSummary(canvas, LayOutGraphicSummary(*area, scene.store.g_nSampleCount), scene);
}

}  // namespace nivarel::views
