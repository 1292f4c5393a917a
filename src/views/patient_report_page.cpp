#include "views/patient_report_page.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "views/night_chart.h"
#include "views/report_frame.h"
#include "views/view_style.h"

namespace nivarel::views {
namespace {

constexpr int kMargin = 10;  // inside the report frame's body
constexpr int kLine = 18;
constexpr Font kTitleFont{22, true, false};
constexpr Font kTextFont{13, false, false};
constexpr Font kBoldFont{13, true, false};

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

void DrawSummaryPage(Canvas& canvas, const Rect& paper, const PatientReport& report) {
  const int left = paper.left + kMargin;
  const int right = paper.right - kMargin;
  int top = paper.top + kMargin;
  canvas.SelectFont(kTitleFont);
  canvas.DrawText({left, top, right, top + 30}, "Patient report", TextFormat::kSingleLine);
  top += 36;
  canvas.SelectFont(kTextFont);
  std::string period = "none";
  if (!report.nights.empty()) {
    const std::string& first = report.nights.front().date;
    const std::string& last = report.nights.back().date;
    period = std::to_string(report.nights.size()) +
             (first == last ? ", on " + first : ", from " + first + " to " + last);
  }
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
  const int chartHeight = (paper.bottom - kMargin - 2 * kLine - top) / 3;
  for (const auto value : {&NightRow::odi4Value, &NightRow::t90Value, &NightRow::nadirValue}) {
    DrawNightChart(canvas, {left, top, right, top + chartHeight - 10}, NightChartOf(value),
                   report.nights);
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
