#include "views/report_header.h"

#include <array>

#include "views/text_row.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {

Rect ReportTitleBox(Canvas& canvas, int left, int top, int right) {
  canvas.SelectFont(style::kTitleFont);
  return {left + 20, top, right - 10, top + canvas.Metrics().lineHeight * 16 / 10};
}

Rect PatientBox(Canvas& canvas, const Rect& title, int left, int right, const Font& labelFont) {
  canvas.SelectFont(labelFont);
  const int h = canvas.Metrics().lineHeight;
  return {left + 10, title.bottom + 1, right - 10, title.bottom + 5 * h + 4};
}

void DrawReportHeader(Canvas& canvas, const ReportHeader& header, int width, std::string_view title,
                      const RowFonts& fonts, const PatientValues& v, const StringTable& strings) {
  const auto x = [width](int n) { return width * n / 100; };
  canvas.SelectFont(style::kTitleFont);
  canvas.DrawText(header.title, title, TextFormat::kVCenter);
  const int ruleLeft = header.patient.left;
  const int ruleRight = header.patient.right;
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({ruleLeft, header.title.bottom - 5}, {ruleRight, header.title.bottom - 5});
  canvas.Line({ruleLeft, header.patient.bottom + 5}, {ruleRight, header.patient.bottom + 5});

  canvas.SelectFont(fonts.label);
  const int h = canvas.Metrics().lineHeight;
  const auto [pL, pT, pR, pB] = header.patient;
  const auto label = [&](std::string_view text, int left) { return fonts.Label(text, left); };
  const auto figure = [&](const PlacedValue& v) { return fonts.Figure(v.text, v.left); };
  const auto cut = [&](const PlacedValue& v) { return fonts.Cut(v.text, v.left); };
  const auto row = [&, pT = pT, pR = pR](int k, std::span<const RowText> texts) {
    DrawTextRow(canvas, TopBaseline(canvas, fonts.label, pT + 1 + k * h), texts, pR - 10);
  };
  const std::array<RowText, 1> row0 = {label(strings.Text(text::kPatientData), pL + 10)};
  row(0, row0);
  const std::array<RowText, 6> row1 = {
      label(strings.Text(text::kName), pL + 10),      cut(v.name),
      label(strings.Text(text::kGender), pL + x(36)), figure(v.gender),
      label(strings.Text(text::kAge), pL + x(62)),    figure(v.age)};
  row(1, row1);
  const std::array<RowText, 6> row2 = {label(text::kId, pL + 10),
                                       figure(v.id),
                                       label(strings.Text(text::kHeight), pL + x(36)),
                                       figure(v.height),
                                       label(strings.Text(text::kWeight), pL + x(62)),
                                       figure(v.weight)};
  row(2, row2);
  const std::array<RowText, 2> row3 = {label(strings.Text(text::kPhysician), pL + 10),
                                       cut(v.physician)};
  row(3, row3);
  const std::array<RowText, 4> row4 = {label(strings.Text(text::kNote1), pL + 10), cut(v.note1),
                                       label(strings.Text(text::kNote2), pL + x(46)), cut(v.note2)};
  row(4, row4);
}

}  // namespace nivarel::views
