#include "views/table_page.h"

#include <array>
#include <string>

#include "formats/patient_text.h"
#include "store/sample_time_text.h"
#include "views/paging.h"
#include "views/report_header.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kColumns = 5;

void DrawPatientValues(Canvas& canvas, const Rect& patient, int width, const TableScene& scene) {
  const auto x = [width](int n) { return width * n / 100; };
  const PatientRecord& p = scene.store.g_Patient;
  const StringTable& strings = scene.settings.Strings();
  canvas.SelectFont(style::kTableValueFont);
  const auto [h, a] = canvas.Metrics();
  const auto [pL, pT, pR, pB] = patient;
  const ValueRows rows = PatientValueRows(patient, h);
  const auto value = [&, h = h](int top, const std::string& text, int left, int right) {
    canvas.DrawText({left, top, right, top + h}, text, TextFormat::kVCenter);
  };
  value(rows.row1, FieldText(p.szName), pL + 70, pL + 70 + 30 * a);
  value(rows.row1, std::string(GenderText(p, strings)), pL + x(36) + 75, pL + x(36) + 75 + 8 * a);
  value(rows.row1, IntText(p.nAge), pL + x(62) + 50, pL + x(62) + 50 + 5 * a);
  value(rows.row2, IntText(p.nId), pL + 70, pL + 70 + 20 * a);
  value(rows.row2, HeightText(p, scene.settings.unitSetup), pL + x(36) + 75,
        pL + x(36) + 75 + 8 * a);
  value(rows.row2, WeightText(p, scene.settings.unitSetup), pL + x(62) + 70, pL + x(62) + 170);
  value(rows.row3, FieldText(p.szPhysician), pL + 105, pR - 10);
  value(rows.row4, FieldText(p.szNote1), pL + 70, pL + 70 + x(39));
  value(rows.row4, FieldText(p.szNote2), pL + x(46) + 60, pR - 10);
}

Rect DrawRecordBox(Canvas& canvas, int left, int right, int patientBottom, int width,
                   const TableScene& scene) {
  const auto x = [width](int n) { return width * n / 100; };
  const StringTable& strings = scene.settings.Strings();
  const Rect record{left + 10, patientBottom + 5, right - 10, patientBottom + 45};
  const auto [rL, rT, rR, rB] = record;

  canvas.SelectFont(style::kTableLabelFont);
  int h = canvas.Metrics().lineHeight;
  const auto label = [&, rR = rR](int top, std::string_view text, int labelLeft) {
    canvas.DrawText({labelLeft, top, rR, top + h}, text, TextFormat::kVCenter);
  };
  label(rT + 5, strings.Text(text::kStartDate), rL + 10);
  label(rT + 5, strings.Text(text::kStartTime), rL + x(24));
  label(rT + 5, strings.Text(text::kEndDate), rL + x(48));
  label(rT + 5, strings.Text(text::kEndTime), rL + x(73));
  label(rT + 5 + h, strings.Text(text::kComments), rL + 10);

  canvas.SelectFont(style::kTableValueFont);
  h = canvas.Metrics().lineHeight;
  const auto value = [&, rR = rR](int top, const std::string& text, int valueLeft) {
    canvas.DrawText({valueLeft, top, rR, top + h}, text, TextFormat::kVCenter);
  };
  const int count = scene.store.g_nSampleCount;
  if (count > 0) {
    const SampleRecord& first = scene.store.g_Samples[0];
    const SampleRecord& last = scene.store.g_Samples[count - 1];
    value(rT + 5, SampleDateText(first), rL + 100);
    value(rT + 5, SampleTimeText(first), rL + x(24) + 88);
    value(rT + 5, SampleDateText(last), rL + x(48) + 88);
    value(rT + 5, SampleTimeText(last), rL + x(73) + 88);
  }
  value(rT + 5 + h + 1, FieldText(scene.store.g_Patient.szComments), rL + 120);
  return record;
}

Rect CellRect(int x0, int cellWidth, int tableTop, int row, int column) {
  const int top = tableTop + kTableRowHeight * row;
  return {x0 + column * cellWidth, top, x0 + (column + 1) * cellWidth, top + kTableRowHeight};
}

void DrawTableFrame(Canvas& canvas, const Rect& table, int rows, const StringTable& strings) {
  const int half = table.Width() / 2;
  const int cw = half / kColumns;
  canvas.SelectPen(style::kGridPen);
  for (int group = 0; group < 2; ++group) {
    const int x0 = table.left + group * half;
    for (int k = 1; k < rows; ++k) {
      for (int c = 0; c < kColumns; ++c) canvas.FrameRect(CellRect(x0, cw, table.top, k, c));
      const Rect fifth = CellRect(x0, cw, table.top, k, kColumns - 1);
      canvas.Line({fifth.right, fifth.top}, {fifth.right, fifth.bottom});
    }
    const int bottom = table.top + kTableRowHeight * rows;
    canvas.Line({x0, bottom}, {x0 + kColumns * cw, bottom});
  }
  canvas.SelectPen(style::kDefaultPen);

  canvas.SelectFont(style::kTableLabelFont);
  const std::array<std::string_view, kColumns> headings = {strings.Text(text::kItem),
                                                           strings.Text(text::kDate),
                                                           strings.Text(text::kTime), "Spo2", "PR"};
  for (int group = 0; group < 2 && rows > 1; ++group) {
    const int x0 = table.left + group * half;
    for (int c = 0; c < kColumns; ++c) {
      canvas.DrawText(CellRect(x0, cw, table.top, 1, c), headings[c], TextFormat::kCenter);
    }
  }
}

void DrawTableCells(Canvas& canvas, const Rect& table, int rows, const TableScene& scene) {
  const int half = table.Width() / 2;
  const int cw = half / kColumns;
  const int count = scene.store.g_nSampleCount;
  canvas.SelectFont(style::kCellFont);
  for (int group = 0; group < 2; ++group) {
    const int x0 = table.left + group * half;
    for (int k = 2; k < rows; ++k) {
      const std::int64_t first = TableFirstNumber(scene.page, group, rows) + k - 2;
      if (first > count) break;
      const int number = static_cast<int>(first);
      const SampleRecord& s = scene.store.g_Samples[number - 1];
      const std::array<std::string, kColumns> cells = {IntText(number), SampleDateText(s),
                                                       SampleTimeText(s), IntText(s.bySpo2),
                                                       IntText(s.byPulseRate)};
      for (int c = 0; c < kColumns; ++c) {
        canvas.DrawText(CellRect(x0, cw, table.top, k, c), cells[c], TextFormat::kCenter);
      }
    }
  }
}

}  // namespace

int TableRows(int height) {
  return height / kTableRowHeight;
}

int TableSamplesPerPage(int rows) {
  return rows >= 3 ? 2 * (rows - 2) : 0;
}

std::int64_t TableFirstNumber(int page, int group, int rows) {
  return (group + 2 * std::int64_t{page}) * (rows - 2) + 1;
}

TablePageResult DrawTablePage(Canvas& canvas, const Rect& draw, const TableScene& scene) {
  const auto [l, t, r, b] = draw;
  const int width = draw.Width();
  canvas.FillSolidRect(draw, style::kTableBackground);
  const ReportHeader header =
      DrawReportHeader(canvas, l, t, r, width, scene.store.g_strReportTitle,
                       {style::kTableLabelFont, 8, 5}, scene.settings.Strings());
  DrawPatientValues(canvas, header.patient, width, scene);
  const Rect record = DrawRecordBox(canvas, l, r, header.patient.bottom, width, scene);

  TablePageResult result;
  result.table = {l + 10, record.bottom, r - 10, b};
  result.rows = TableRows(result.table.Height());
  DrawTableFrame(canvas, result.table, result.rows, scene.settings.Strings());
  if (scene.store.g_nSampleCount > 0) DrawTableCells(canvas, result.table, result.rows, scene);
  result.complete = result.rows >= 3;
  result.pageCount = PageCount(scene.store.g_nSampleCount, TableSamplesPerPage(result.rows));
  return result;
}

}  // namespace nivarel::views
