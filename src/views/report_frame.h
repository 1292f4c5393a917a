#pragma once

#include <string>
#include <string_view>

#include "views/canvas.h"

namespace nivarel::views {

// Who and what a report is about: printed in full on its first page and as one line on every
// page. A field that was never entered is empty and prints empty.
struct ReportIdentity {
  std::string name;
  std::string dateOfBirth;
  std::string recordNumber;
  std::string recordingDate;
  std::string sourceLabel = "File:";  // or "Device:"
  std::string source;                 // the file's name or the device's
};

// A page of a report: the identification line at the top, "page x of y" at the foot, the page's
// own drawing between them.
struct ReportFrame {
  Rect header;
  Rect body;
  Rect footer;
};

ReportFrame LayOutReportFrame(const Rect& paper);

// Draws the identification line over a rule and the footer under one.
void DrawReportFrame(Canvas& canvas, const ReportFrame& frame, const ReportIdentity& identity,
                     int page, int pageCount);

// A body with a caption line at its top that says by which rule the page below it is drawn:
// returns the rest of the body.
Rect DrawPageCaption(Canvas& canvas, const Rect& body, std::string_view caption);
Rect CaptionedBody(const Rect& body);

// "page 2 of 9", from page 0.
std::string PageOfText(int page, int pageCount);

}  // namespace nivarel::views
