#pragma once

#include <string_view>

#include "store/records.h"
#include "store/string_table.h"
#include "views/canvas.h"

namespace nivarel::views {

// The top of the table and analysis pages: the report title over a rule, and the patient box
// with its labels. The patient values and the record box differ between the pages.
struct ReportHeaderStyle {
  Font labelFont;
  int genderLabelChars = 8;  // width of the "Gender : " label box in average characters
  int ageLabelChars = 5;
};

struct ReportHeader {
  Rect title;
  Rect patient;
};

// `left`, `top`, `right` bound the header; x(n) positions are n % of `width`.
ReportHeader DrawReportHeader(Canvas& canvas, int left, int top, int right, int width,
                              std::string_view title, const ReportHeaderStyle& style,
                              const StringTable& strings);

// Tops of the four patient value rows of the selected value font, whose line height is `h`.
struct ValueRows {
  int row1;
  int row2;
  int row3;
  int row4;
};
ValueRows PatientValueRows(const Rect& patient, int h);

}  // namespace nivarel::views
