#include "views/report_header.h"

#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {

ReportHeader DrawReportHeader(Canvas& canvas, int left, int top, int right, int width,
                              std::string_view title, const ReportHeaderStyle& style,
                              const StringTable& strings) {
  const auto x = [width](int n) { return width * n / 100; };
  ReportHeader header;
  canvas.SelectFont(style::kTitleFont);
  const int titleHeight = canvas.Metrics().lineHeight;
  header.title = {left + 20, top, right - 10, top + titleHeight * 16 / 10};
  canvas.DrawText(header.title, title, TextFormat::kVCenter);
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({left + 10, header.title.bottom - 5}, {right - 10, header.title.bottom - 5});

  canvas.SelectFont(style.labelFont);
  const auto [h, a] = canvas.Metrics();
  const int tb = header.title.bottom;
  header.patient = {left + 10, tb + 1, right - 10, tb + 5 * h + 4};
  const auto [pL, pT, pR, pB] = header.patient;
  canvas.Line({left + 10, pB + 5}, {right - 10, pB + 5});

  const auto label = [&, pT = pT, h = h](int row, std::string_view text, int labelLeft,
                                         int labelRight) {
    const int rowTop = pT + 1 + row * h;
    canvas.DrawText({labelLeft, rowTop, labelRight, rowTop + h}, text, TextFormat::kTopLeft);
  };
  label(0, strings.Text(text::kPatientData), pL + 10, pR);
  label(1, strings.Text(text::kName), pL + 10, pL + 10 + 8 * a);
  label(1, strings.Text(text::kGender), pL + x(36), pL + x(36) + style.genderLabelChars * a);
  label(1, strings.Text(text::kAge), pL + x(62), pL + x(62) + style.ageLabelChars * a);
  label(2, text::kId, pL + 10, pL + 10 + 5 * a);
  label(2, strings.Text(text::kHeight), pL + x(36), pL + x(36) + 100);
  label(2, strings.Text(text::kWeight), pL + x(62), pL + x(62) + 100);
  label(3, strings.Text(text::kPhysician), pL + 10, pL + x(62) + 100);
  label(4, strings.Text(text::kNote1), pL + 10, pL + x(39) + 10);
  label(4, strings.Text(text::kNote2), pL + x(46), pR - 10);
  return header;
}

ValueRows PatientValueRows(const Rect& patient, int h) {
  ValueRows rows;
  rows.row1 = patient.top + h + 2;
  rows.row2 = rows.row1 + h;
  rows.row3 = rows.row2 + h + 3;
  rows.row4 = rows.row3 + h;
  return rows;
}

}  // namespace nivarel::views
