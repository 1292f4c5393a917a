/*
 * Draws the first page of the overnight summary: a title with a framed identification block, then
 * the times, SpO2 and desaturation sections. DrawSummaryFirstPage runs them top to bottom, and
 * each section takes the y where it starts and returns the y below itself. The text helpers turn
 * the summary's seconds, event indices and class bounds into labels. StretchText and EventText
 * read clock times from the samples, one sample per second of the recording.
 */
#include "views/summary_page.h"

#include <array>
#include <vector>

#include "analysis/motion_overlap.h"
#include "store/sample_time_text.h"
#include "views/summary_blocks.h"
#include "views/summary_text.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr Font kSummaryTitleFont{22, true, false};
constexpr Color kBandFill{120, 150, 210};
constexpr Color kDepthFill{210, 120, 120};

// "22:10 – 06:05 (7:55)": a stretch of the recording by its clock times and its length.
std::string StretchText(std::span<const SampleRecord> samples, int begin, int end) {
  if (end <= begin) return {};
  return ClockText(samples, begin) + " \u2013 " + ClockText(samples, end - 1) + " (" +
         HoursMinutesText(end - begin) + ")";
}

// Sums all excluded time and lists each reason with its own time in parentheses. Reasons A of 2
// 700 s and B of 1 200 s give "1:05 (A 0:45, B 0:20)"; with no reasons the text is just "0:00".
std::string ExcludedText(const OvernightSummary& s) {
  long long total = 0;
  std::string reasons;
  for (const ExcludedTime& time : s.excludedByReason) {
    total += time.seconds;
    reasons += (reasons.empty() ? " (" : ", ") + time.reason + " " + HoursMinutesText(time.seconds);
  }
  return HoursMinutesText(total) + (reasons.empty() ? "" : reasons + ")");
}

int DrawTitleAndIdentification(Canvas& canvas, const Rect& body, const SummaryScene& scene) {
  const auto [l, t, r, b] = body;
  canvas.SelectFont(kSummaryTitleFont);
  const int titleHeight = canvas.Metrics().lineHeight;
  canvas.DrawText({l, t, r, t + titleHeight}, "Overnight oximetry summary",
                  TextFormat::kSingleLine);
  const ReportIdentity& id = scene.identity;
  const int half = l + body.Width() / 2;
  int top = t + titleHeight + 8;
  // The frame is sized for three rows plus 8 px and is drawn after the rows. The rows start 4 px
  // inside it, and their values are inset 6 px from each side.
  const Rect frame{l, top, r, top + 3 * kSummaryRowStep + 8};
  top += 4;
  const std::array<LabelledValue, 2> row1 = {
      LabelledValue{"Name:", id.name, l + 6},
      LabelledValue{"Recording date:", id.recordingDate, half}};
  DrawLabelledRow(canvas, top, row1, r - 6);
  const std::array<LabelledValue, 2> row2 = {LabelledValue{"Date of birth:", id.dateOfBirth, l + 6},
                                             LabelledValue{id.sourceLabel, id.source, half}};
  DrawLabelledRow(canvas, top + kSummaryRowStep, row2, r - 6);
  const std::array<LabelledValue, 2> row3 = {
      LabelledValue{"Record number:", id.recordNumber, l + 6},
      LabelledValue{"Title:", scene.title, half}};
  DrawLabelledRow(canvas, top + 2 * kSummaryRowStep, row3, r - 6);
  canvas.SelectPen(style::kDefaultPen);
  canvas.FrameRect(frame);
  return frame.bottom + 10;
}

int DrawTimes(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const OvernightSummary& s = scene.summary;
  const auto [l, t, r, b] = body;
  const int half = l + body.Width() / 2;
  top = DrawSectionHeading(canvas, l, r, top, "Times");
  const int count = static_cast<int>(scene.samples.size());
  const std::array<LabelledValue, 2> row1 = {
      LabelledValue{"Recording:", StretchText(scene.samples, 0, count), l},
      LabelledValue{
          "Lights off \u2013 on:", StretchText(scene.samples, s.period.begin, s.period.end), half}};
  DrawLabelledRow(canvas, top, row1, r);
  const std::array<LabelledValue, 2> row2 = {
      LabelledValue{"Analysed time:", HoursMinutesText(s.analysedSeconds), l},
      LabelledValue{"Excluded time:", ExcludedText(s), half}};
  DrawLabelledRow(canvas, top + kSummaryRowStep, row2, r);
  const std::array<LabelledValue, 2> row3 = {
      LabelledValue{"Time with no reading:", HoursMinutesText(s.noReadingSeconds), l},
      LabelledValue{"Time below 50 %:", HoursMinutesText(s.below50Seconds), half}};
  DrawLabelledRow(canvas, top + 2 * kSummaryRowStep, row3, r);
  return top + 3 * kSummaryRowStep + 10;
}

std::string BandName(const Spo2Band& band) {
  // The band ending at kValidSpo2High is written as open above. The band starting at kValidSpo2Low
  // is written as open below, with a bound one above its high, so a bottom band with high 79 reads
  // "< 80 %".
  if (band.high == kValidSpo2High) return "\u2265 " + IntText(band.low) + " %";
  if (band.low == kValidSpo2Low) return "< " + IntText(band.high + 1) + " %";
  return IntText(band.low) + "\u2013" + IntText(band.high) + " %";
}

int DrawSpo2(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const OvernightSummary& s = scene.summary;
  const ClinicalFigures& f = s.clinical;
  const auto [l, t, r, b] = body;
  const auto x = [&body](int n) { return body.left + body.Width() * n / 100; };
  top = DrawSectionHeading(canvas, l, r, top, "SpO2");
  // Without analysed time, the mean, median and nadir are left blank; the T90, T88, CT90 and
  // burden figures in the next row are printed regardless.
  const bool any = s.analysedSeconds > 0;
  const std::string nadir =
      any ? IntText(f.spo2Nadir) + " % at " + ClockText(scene.samples, s.nadirSecond) : "";
  const std::array<LabelledValue, 3> row1 = {
      LabelledValue{"Mean:", any ? OneDecimal(f.spo2Mean) + " %" : "", l},
      LabelledValue{"Median:", any ? OneDecimal(f.spo2Median) + " %" : "", x(25)},
      LabelledValue{"Nadir (held 2 s):", nadir, x(50)}};
  DrawLabelledRow(canvas, top, row1, r);
  const std::array<LabelledValue, 4> row2 = {
      LabelledValue{"T90:", HoursMinutesText(f.below90Seconds), l},
      LabelledValue{"T88:", HoursMinutesText(f.atOrBelow88Seconds), x(25)},
      LabelledValue{"CT90:", OneDecimal(f.below90Share) + " %", x(50)},
      LabelledValue{"Burden:", OneDecimal(f.desaturationBurden) + " %\u00b7min/h", x(72)}};
  DrawLabelledRow(canvas, top + kSummaryRowStep, row2, r);
  top += 2 * kSummaryRowStep + 6;

  std::vector<long long> seconds(s.bandSeconds.begin(), s.bandSeconds.end());
  // Band times are rounded to whole minutes with RoundedShares, so the bands' h:min values add up
  // to their total rounded to the minute. The percentages use the unrounded seconds.
  const std::vector<long long> minutes = RoundedShares(seconds, 60);
  TextTable table{{"Time in band", "h:min", "% of analysed"}, {}, {0, 45, 70}};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kSpo2Bands.size(); ++i) {
    names.push_back(BandName(kSpo2Bands[i]));
    table.rows.push_back({names.back(), HoursMinutesText(minutes[i] * 60),
                          PercentOf(seconds[i], s.analysedSeconds)});
  }
  table.rows.push_back(
      {"Analysed", HoursMinutesText(s.analysedSeconds), s.analysedSeconds > 0 ? "100.0" : "0.0"});
  // DrawTextTable returns the table's bottom. The bar chart takes the right side from one row step
  // below the table's top, level with its first band row, down to that bottom.
  const int tableBottom = DrawTextTable(canvas, {l, top, x(48), top}, table);
  DrawBarChart(canvas, {x(52), top + kSummaryRowStep, r, tableBottom}, names, seconds,
               s.analysedSeconds, kBandFill);
  return tableBottom + 10;
}

// A negative nextLow marks the open-ended last class. Otherwise the class ends one below the next
// class's low, so lows 3 and 6 with unit "s" give "3–5 s".
std::string ClassName(int low, int nextLow, std::string_view unit) {
  const std::string suffix = unit.empty() ? "" : " " + std::string(unit);
  if (nextLow < 0) return "\u2265 " + IntText(low) + suffix;
  return IntText(low) + "\u2013" + IntText(nextLow - 1) + suffix;
}

// Builds one row per class, each bounded by the next class's low, then an "All" row holding the
// sum of the counts.
template <std::size_t N>
TextTable ClassTable(std::string_view heading, const std::array<int, N>& lows,
                     const std::array<int, N>& counts, std::string_view unit) {
  TextTable table{{std::string(heading), "Events"}, {}, {0, 60}};
  int total = 0;
  for (std::size_t i = 0; i < N; ++i) {
    table.rows.push_back(
        {ClassName(lows[i], i + 1 < N ? lows[i + 1] : -1, unit), IntText(counts[i])});
    total += counts[i];
  }
  table.rows.push_back({"All", IntText(total)});
  return table;
}

std::string EventText(const SummaryScene& scene, int index) {
  // A negative index stands for no such event and gives an empty text.
  if (index < 0) return {};
  const Desaturation& d = scene.summary.desaturations[static_cast<std::size_t>(index)];
  return IntText(d.durationSeconds) + " s, " + IntText(d.depth) + " points at " +
         ClockText(scene.samples, d.startSecond);
}

int DrawDesaturations(Canvas& canvas, const Rect& body, int top, const SummaryScene& scene) {
  const OvernightSummary& s = scene.summary;
  const ClinicalFigures& f = s.clinical;
  const auto [l, t, r, b] = body;
  const auto x = [&body](int n) { return body.left + body.Width() * n / 100; };
  top = DrawSectionHeading(canvas, l, r, top, "Desaturations");
  const std::array<LabelledValue, 2> row1 = {
      LabelledValue{"ODI3:", IntText(f.odi3Events) + " events, " + OneDecimal(f.odi3) + " /h", l},
      LabelledValue{"ODI4:", IntText(f.odi4Events) + " events, " + OneDecimal(f.odi4) + " /h",
                    x(50)}};
  DrawLabelledRow(canvas, top, row1, r);
  const std::array<LabelledValue, 2> row2 = {
      LabelledValue{"Longest:", EventText(scene, s.longest), l},
      LabelledValue{"Deepest:", EventText(scene, s.deepest), x(50)}};
  DrawLabelledRow(canvas, top + kSummaryRowStep, row2, r);
  top += 2 * kSummaryRowStep;
  // The motion row appears only when the figure is present, and it pushes the tables down one row
  // step.
  if (f.desaturationsWithMotion) {
    const std::array<LabelledValue, 1> motion = {
        LabelledValue{"With motion:",
                      IntText(*f.desaturationsWithMotion) + " of " + IntText(f.odi3Events) +
                          " (movement during the desaturation or in the " +
                          IntText(kMotionLeadSeconds) + " s before; counted in ODI3 and ODI4)",
                      l}};
    DrawLabelledRow(canvas, top, motion, r);
    top += kSummaryRowStep;
  }
  top += 6;
  // The depth and duration tables sit side by side from the same top. The column chart beside them
  // repeats the depth counts with unit-less labels and reaches down to the lower of the two
  // tables.
  const int depthBottom = DrawTextTable(
      canvas, {l, top, x(30), top}, ClassTable("Depth", kDepthClassLows, s.depthCounts, "points"));
  const int durationBottom =
      DrawTextTable(canvas, {x(34), top, x(64), top},
                    ClassTable("Duration", kDurationClassLows, s.durationCounts, "s"));
  std::vector<std::string> labels;
  std::vector<long long> counts;
  for (std::size_t i = 0; i < kDepthClassLows.size(); ++i) {
    labels.push_back(ClassName(kDepthClassLows[i],
                               i + 1 < kDepthClassLows.size() ? kDepthClassLows[i + 1] : -1, ""));
    counts.push_back(s.depthCounts[i]);
  }
  DrawColumnChart(canvas, {x(68), top, r, std::max(depthBottom, durationBottom)}, labels, counts,
                  kDepthFill);
  return std::max(depthBottom, durationBottom) + 10;
}

}  // namespace

// The section order fixes the layout, since each section starts where the previous one ended.
void DrawSummaryFirstPage(Canvas& canvas, const Rect& body, const SummaryScene& scene) {
  int top = DrawTitleAndIdentification(canvas, body, scene);
  top = DrawTimes(canvas, body, top, scene);
  top = DrawSpo2(canvas, body, top, scene);
  DrawDesaturations(canvas, body, top, scene);
}

}  // namespace nivarel::views
