#pragma once

#include <string>
#include <string_view>

#include "store/records.h"
#include "store/string_table.h"
#include "views/canvas.h"
#include "views/text_row.h"

namespace nivarel::views {

// The top of the table and analysis pages: the report title over a rule, and the patient box
// with its labels and values. The record box below it differs between the pages.
//
// A value and the left edge the page gives it.
struct PlacedValue {
  std::string text;
  int left = 0;
};

// The patient values of one page, in the order of the patient box's rows.
struct PatientValues {
  PlacedValue name;
  PlacedValue gender;
  PlacedValue age;
  PlacedValue id;
  PlacedValue height;
  PlacedValue weight;
  PlacedValue physician;
  PlacedValue note1;
  PlacedValue note2;
};

struct ReportHeader {
  Rect title;
  Rect patient;
};

// The title and patient box of a header bounded by `left`, `top`, `right`. The box is
// (left + 10, title bottom + 1, right - 10, ...): the values' left edges count from there.
Rect ReportTitleBox(Canvas& canvas, int left, int top, int right);
Rect PatientBox(Canvas& canvas, const Rect& title, int left, int right, const Font& labelFont);

// Draws the title, the patient box's rules, labels and values; each value on its label's
// baseline. x(n) positions are n % of `width`.
void DrawReportHeader(Canvas& canvas, const ReportHeader& header, int width, std::string_view title,
                      const RowFonts& fonts, const PatientValues& values,
                      const StringTable& strings);

}  // namespace nivarel::views
