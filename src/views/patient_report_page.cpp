#include "views/patient_report_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "views/report_frame.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

constexpr int kMargin = 10;  // inside the report frame's body
constexpr int kLine = 18;
constexpr Font kTitleFont{22, true, false};
constexpr Font kTextFont{13, false, false};
constexpr Font kBoldFont{13, true, false};
constexpr Color kGrey{150, 150, 150};
constexpr Color kPoint{20, 60, 160};

struct TableColumn {
  std::string_view header;
  int share;  // percent of the table's width
  const std::string NightRow::*text;
};

constexpr std::array<TableColumn, 10> kColumns = {{
    {"Date", 12, &NightRow::date},
    {"Recording", 10, &NightRow::recording},
    {"Analysed", 9, &NightRow::analysed},
    {"ODI3 /h", 8, &NightRow::odi3},
    {"ODI4 /h", 8, &NightRow::odi4},
    {"T90 %", 7, &NightRow::t90},
    {"Nadir %", 8, &NightRow::nadir},
    {"Mean SpO2", 11, &NightRow::meanSpo2},
    {"Burden", 8, &NightRow::burden},
    {"Severity", 19, &NightRow::severity},
}};

// A chart of one figure across the dates.
struct Chart {
  std::string_view title;
  std::optional<double> NightRow::*value;
  double low;
  double high;
  std::vector<double> cutOffs;
};

int TableTop(const Rect& paper) {
  return paper.top + kMargin + 2 * kLine;
}

int RowsPerTablePage(const Rect& paper) {
  return std::max(1, (paper.bottom - kMargin - 2 * kLine - TableTop(paper)) / kLine - 1);
}

int TablePages(const PatientReport& report, const Rect& paper) {
  const int rows = static_cast<int>(report.nights.size());
  return std::max(1, (rows + RowsPerTablePage(paper) - 1) / RowsPerTablePage(paper));
}

std::string Number(double value) {
  return std::to_string(static_cast<long long>(std::lround(value)));
}

void DrawChart(Canvas& canvas, const Rect& box, const Chart& chart,
               const std::vector<NightRow>& nights) {
  canvas.SelectFont(kBoldFont);
  canvas.DrawText({box.left, box.top, box.right, box.top + kLine}, chart.title,
                  TextFormat::kSingleLine);
  const Rect plot{box.left + 40, box.top + kLine + 4, box.right - 10, box.bottom - kLine};
  canvas.SelectPen(style::kDefaultPen);
  canvas.FrameRect(plot);
  double high = chart.high;
  std::vector<std::pair<int, double>> points;  // day, value
  for (const NightRow& night : nights) {
    if (night.*chart.value) points.emplace_back(night.day, *(night.*chart.value));
  }
  for (const auto& point : points) high = std::max(high, point.second);
  const auto y = [&](double value) {
    const double share = (std::clamp(value, chart.low, high) - chart.low) / (high - chart.low);
    return plot.bottom - 1 - static_cast<int>(std::lround(share * (plot.Height() - 2)));
  };
  canvas.SelectFont(kTextFont);
  for (const double level : {chart.low, high}) {
    canvas.DrawText({box.left, y(level) - kLine / 2, plot.left - 4, y(level) + kLine / 2},
                    Number(level), TextFormat::kVCenter);
  }
  canvas.SelectPen({kGrey, 1, PenStyle::kDot});
  for (const double cutOff : chart.cutOffs) {
    canvas.Line({plot.left, y(cutOff)}, {plot.right - 1, y(cutOff)});
    canvas.DrawText({box.left, y(cutOff) - kLine / 2, plot.left - 4, y(cutOff) + kLine / 2},
                    Number(cutOff), TextFormat::kVCenter);
  }
  if (nights.empty()) return;
  const int first = nights.front().day;
  const int span = std::max(1, nights.back().day - first);
  const auto x = [&](int day) {
    return plot.left + 8 +
           static_cast<int>(static_cast<long long>(day - first) * (plot.Width() - 16) / span);
  };
  // Nights on consecutive days are joined; a day without a night leaves a gap.
  canvas.SelectPen({kPoint, 1, PenStyle::kSolid});
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].first - points[i - 1].first == 1) {
      canvas.Line({x(points[i - 1].first), y(points[i - 1].second)},
                  {x(points[i].first), y(points[i].second)});
    }
  }
  for (const auto& [day, value] : points) {
    canvas.FillSolidRect({x(day) - 3, y(value) - 3, x(day) + 4, y(value) + 4}, kPoint);
  }
  canvas.DrawText({plot.left, plot.bottom + 2, plot.left + 200, box.bottom}, nights.front().date,
                  TextFormat::kSingleLine);
  const int width = canvas.TextWidth(nights.back().date);
  canvas.DrawText({plot.right - width, plot.bottom + 2, plot.right, box.bottom}, nights.back().date,
                  TextFormat::kSingleLine);
}

void DrawSummaryPage(Canvas& canvas, const Rect& paper, const PatientReport& report) {
  const int left = paper.left + kMargin;
  const int right = paper.right - kMargin;
  int top = paper.top + kMargin;
  canvas.SelectFont(kTitleFont);
  canvas.DrawText({left, top, right, top + 30}, "Patient report", TextFormat::kSingleLine);
  top += 36;
  canvas.SelectFont(kTextFont);
  const std::string period = report.nights.empty() ? std::string("none")
                                                   : std::to_string(report.nights.size()) +
                                                         ", from " + report.nights.front().date +
                                                         " to " + report.nights.back().date;
  const std::array<std::pair<std::string_view, std::string>, 5> lines = {{
      {"Name:", report.name},
      {"Date of birth:", report.dateOfBirth},
      {"Record number:", report.recordNumber},
      {"Note:", report.note},
      {"Nights:", period},
  }};
  for (const auto& [label, value] : lines) {
    canvas.DrawText({left, top, left + 130, top + kLine}, label, TextFormat::kSingleLine);
    canvas.DrawText({left + 130, top, right, top + kLine}, value, TextFormat::kSingleLine);
    top += kLine;
  }
  top += kLine;
  const std::array<Chart, 3> charts = {{
      {"ODI4 (events per hour)", &NightRow::odi4Value, 0, 35, {5, 15, 30}},
      {"T90 (% of analysed time below 90 %)", &NightRow::t90Value, 0, 10, {}},
      {"Held nadir (%)", &NightRow::nadirValue, 50, 100, {}},
  }};
  const int chartHeight = (paper.bottom - kMargin - 2 * kLine - top) / 3;
  for (const Chart& chart : charts) {
    DrawChart(canvas, {left, top, right, top + chartHeight - 10}, chart, report.nights);
    top += chartHeight;
  }
}

void DrawTablePage(Canvas& canvas, const Rect& paper, const PatientReport& report, int page) {
  const int left = paper.left + kMargin;
  const int width = paper.Width() - 2 * kMargin;
  int top = paper.top + kMargin;
  canvas.SelectFont(kBoldFont);
  canvas.DrawText({left, top, left + width, top + kLine}, "Nights of " + report.name,
                  TextFormat::kSingleLine);
  top = TableTop(paper);
  const auto drawRow = [&](auto&& textOf) {
    int x = left;
    for (const TableColumn& column : kColumns) {
      const int columnWidth = width * column.share / 100;
      canvas.DrawText({x, top, x + columnWidth - 4, top + kLine}, textOf(column),
                      TextFormat::kSingleLine);
      x += columnWidth;
    }
    top += kLine;
  };
  drawRow([](const TableColumn& column) { return std::string(column.header); });
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({left, top - 2}, {left + width, top - 2});
  canvas.SelectFont(kTextFont);
  const int rows = RowsPerTablePage(paper);
  const auto& nights = report.nights;
  const std::size_t first = static_cast<std::size_t>(page * rows);
  for (std::size_t i = first; i < std::min(nights.size(), first + rows); ++i) {
    drawRow([&](const TableColumn& column) { return nights[i].*column.text; });
  }
}

}  // namespace

int PatientReportPageCount(const PatientReport& report, const Rect& paper) {
  return 1 + TablePages(report, LayOutReportFrame(paper).body);
}

void DrawPatientReportPage(Canvas& canvas, const Rect& paper, const PatientReport& report,
                           int index) {
  const ReportFrame frame = LayOutReportFrame(paper);
  ReportIdentity identity;
  identity.name = report.name;
  identity.dateOfBirth = report.dateOfBirth;
  identity.recordNumber = report.recordNumber;
  identity.recordingDate = report.nights.empty() ? std::string() : report.nights.front().date;
  identity.sourceLabel = "Nights:";
  identity.source = std::to_string(report.nights.size());
  DrawReportFrame(canvas, frame, identity, index, PatientReportPageCount(report, paper));
  if (index == 0) {
    DrawSummaryPage(canvas, frame.body, report);
  } else {
    DrawTablePage(canvas, frame.body, report, index - 1);
  }
}

}  // namespace nivarel::views
