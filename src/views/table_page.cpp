/*
 * Draws one page of the sample table. The page has a report header with patient fields, a box with
 * the recording's start, end and comments, and a grid of two side-by-side groups of five columns.
 * Row 0 of the grid gets no frame or text, row 1 holds the headings, and each row from 2 holds one
 * sample per group, numbered from 1. TableFirstNumber and TableSamplesPerPage derive from the row
 * count which samples a page shows, so DrawTableCells and the page count agree.
 */
#include "views/table_page.h"

#include <array>
#include <string>

#include "formats/patient_text.h"
#include "store/sample_time_text.h"
#include "views/paging.h"
#include "views/report_header.h"
#include "views/text_row.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kColumns = 5;

PatientValues TablePatientValues(const Rect& patient, int width, const TableScene& scene) {
  // Value positions are offsets from the patient box's left edge; some are a percentage of the
  // page width plus fixed room for the label.
  const auto x = [width](int n) { return width * n / 100; };
  const PatientRecord& p = scene.store.g_Patient;
  const int pL = patient.left;
  const int unit = scene.settings.unitSetup;
  return {{FieldText(p.szName), pL + 70},
          {std::string(GenderText(p, scene.settings.Strings())), pL + x(36) + 75},
          {IntText(p.nAge), pL + x(62) + 50},
          {IntText(p.nId), pL + 70},
          {HeightText(p, unit), pL + x(36) + 75},
          {WeightText(p, unit), pL + x(62) + 70},
          {FieldText(p.szPhysician), pL + 105},
          {FieldText(p.szNote1), pL + 70},
          {FieldText(p.szNote2), pL + x(46) + 60}};
}

// The start and end of the recording and the comments, each value on its label's baseline.
Rect DrawRecordBox(Canvas& canvas, int left, int right, int patientBottom, int width,
                   const TableScene& scene) {
  const auto x = [width](int n) { return width * n / 100; };
  const StringTable& strings = scene.settings.Strings();
  // The record box is 40 px tall below the patient box and inset 10 px on each side. The comment
  // row sits one label line below the start/end row.
  const Rect record{left + 10, patientBottom + 5, right - 10, patientBottom + 45};
  const auto [rL, rT, rR, rB] = record;
  const Font& labelFont = style::kTableLabelFont;
  const Font& valueFont = style::kTableValueFont;
  const RowFonts fonts{labelFont, valueFont};

  // The four texts are, in order, the start date, start time, end date and end time, matching the
  // labels they follow.
  const std::array<std::string, 4> ends = RecordEndTexts(scene.store);
  const std::array<RowText, 8> startEnd = {fonts.Label(strings.Text(text::kStartDate), rL + 10),
                                           fonts.Figure(ends[0], rL + 100),
                                           fonts.Label(strings.Text(text::kStartTime), rL + x(24)),
                                           fonts.Figure(ends[1], rL + x(24) + 88),
                                           fonts.Label(strings.Text(text::kEndDate), rL + x(48)),
                                           fonts.Figure(ends[2], rL + x(48) + 88),
                                           fonts.Label(strings.Text(text::kEndTime), rL + x(73)),
                                           fonts.Figure(ends[3], rL + x(73) + 88)};
  DrawTextRow(canvas, TopBaseline(canvas, labelFont, rT + 5), startEnd, rR);
  canvas.SelectFont(labelFont);
  const int h = canvas.Metrics().lineHeight;
  const std::string comments = FieldText(scene.store.g_Patient.szComments);
  const std::array<RowText, 2> commentRow = {fonts.Label(strings.Text(text::kComments), rL + 10),
                                             fonts.Cut(comments, rL + 120)};
  DrawTextRow(canvas, TopBaseline(canvas, labelFont, rT + 5 + h), commentRow, rR);
  return record;
}

Rect CellRect(int x0, int cellWidth, int tableTop, int row, int column) {
  const int top = tableTop + kTableRowHeight * row;
  return {x0 + column * cellWidth, top, x0 + (column + 1) * cellWidth, top + kTableRowHeight};
}

void DrawTableFrame(Canvas& canvas, const Rect& table, int rows, const StringTable& strings) {
  const int half = table.Width() / 2;
  // Each group takes half the table width in equal cells; integer division can leave a few unused
  // pixels at the right of each half.
  const int cw = half / kColumns;
  canvas.SelectPen(style::kGridPen);
  for (int group = 0; group < 2; ++group) {
    const int x0 = table.left + group * half;
    // Rows from 1 onward are framed. The last column's right edge is drawn again as a line, and a
    // line at the grid's bottom closes the last row.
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
      // Numbers are 1-based, so the sample is g_Samples[number − 1]. Once the number passes
      // g_nSampleCount, the group stops and the rest of the page stays empty.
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
  // Counts only whole rows; a partial row at the bottom is not counted.
  return height / kTableRowHeight;
}

int TableSamplesPerPage(int rows) {
  // Two rows go to the blank row and the headings, and each remaining row holds two samples, one
  // per group. Fewer than three rows show none.
  return rows >= 3 ? 2 * (rows - 2) : 0;
}

std::int64_t TableFirstNumber(int page, int group, int rows) {
  // Each group holds rows − 2 samples. With 30 rows, page 1 group 0 starts at (0 + 2)·28 + 1 = 57
  // and group 1 at 85. The 64-bit product keeps large page numbers from overflowing int.
  return (group + 2 * std::int64_t{page}) * (rows - 2) + 1;
}

TablePageResult DrawTablePage(Canvas& canvas, const Rect& draw, const TableScene& scene) {
  const auto [l, t, r, b] = draw;
  const int width = draw.Width();
  canvas.FillSolidRect(draw, style::kTableBackground);
  const Rect title = ReportTitleBox(canvas, l, t, r);
  const ReportHeader header{title, PatientBox(canvas, title, l, r, style::kTableLabelFont)};
  DrawReportHeader(canvas, header, width, scene.store.g_strReportTitle,
                   {style::kTableLabelFont, style::kTableValueFont},
                   TablePatientValues(header.patient, width, scene), scene.settings.Strings());
  const Rect record = DrawRecordBox(canvas, l, r, header.patient.bottom, width, scene);

  TablePageResult result;
  // The table runs from under the record box to the bottom of the draw area, so its row count
  // depends on how tall the header came out.
  result.table = {l + 10, record.bottom, r - 10, b};
  result.rows = TableRows(result.table.Height());
  DrawTableFrame(canvas, result.table, result.rows, scene.settings.Strings());
  // Cells are filled only when there are samples; the frame and headings are drawn either way.
  // complete reports whether at least one data row fit.
  if (scene.store.g_nSampleCount > 0) DrawTableCells(canvas, result.table, result.rows, scene);
  result.complete = result.rows >= 3;
  result.pageCount = PageCount(scene.store.g_nSampleCount, TableSamplesPerPage(result.rows));
  return result;
}

}  // namespace nivarel::views
