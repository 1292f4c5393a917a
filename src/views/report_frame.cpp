#include "views/report_frame.h"

#include <array>

#include "views/text_row.h"
#include "views/view_style.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

constexpr int kFrameGap = 6;
constexpr Font kCaptionFont{13, false, true};

}  // namespace

ReportFrame LayOutReportFrame(const Rect& paper) {
  // A font's cell height is its line height.
  const int line = style::kSmallBoldFont.height;
  const int headerBottom = paper.top + line + 2;
  const int footerTop = paper.bottom - line - 2;
  return {{paper.left, paper.top, paper.right, headerBottom},
          {paper.left, headerBottom + kFrameGap, paper.right, footerTop - kFrameGap},
          {paper.left, footerTop, paper.right, paper.bottom}};
}

void DrawReportFrame(Canvas& canvas, const ReportFrame& frame, const ReportIdentity& identity,
                     int page, int pageCount) {
  const auto [hL, hT, hR, hB] = frame.header;
  const int w = hR - hL;
  const auto x = [&frame, w](int n) { return frame.header.left + w * n / 100; };
  const RowFonts fonts{style::kSmallBoldFont, style::kSmallFont};
  // Each free text keeps the room from its label to the next label and is cut there.
  const auto cut = [&](std::string_view label, const std::string& text, int left, int right) {
    canvas.SelectFont(fonts.label);
    RowText t = fonts.Cut(text, left + canvas.TextWidth(label) + kTextGap);
    t.keep = right - t.left;
    return t;
  };
  const std::array<RowText, 10> line = {
      fonts.Label("Name:", x(0)),
      cut("Name:", identity.name, x(0), x(25)),
      fonts.Label("Born:", x(26)),
      fonts.Figure(identity.dateOfBirth, x(26)),
      fonts.Label("Record no.:", x(41)),
      cut("Record no.:", identity.recordNumber, x(41), x(59)),
      fonts.Label("Recorded:", x(60)),
      fonts.Figure(identity.recordingDate, x(60)),
      fonts.Label(identity.sourceLabel, x(79)),
      cut(identity.sourceLabel, identity.source, x(79), hR),
  };
  DrawTextRow(canvas, TopBaseline(canvas, fonts.label, hT), line, hR);
  canvas.SelectPen(style::kDefaultPen);
  canvas.Line({hL, hB}, {hR, hB});
  canvas.Line({hL, frame.footer.top}, {hR, frame.footer.top});
  canvas.SelectFont(style::kSmallFont);
  canvas.DrawText(
      {frame.footer.left, frame.footer.top + 2, frame.footer.right, frame.footer.bottom},
      PageOfText(page, pageCount), TextFormat::kCenter);
}

Rect CaptionedBody(const Rect& body) {
  return {body.left, body.top + kCaptionFont.height + kFrameGap, body.right, body.bottom};
}

Rect DrawPageCaption(Canvas& canvas, const Rect& body, std::string_view caption) {
  canvas.SelectFont(kCaptionFont);
  canvas.DrawText({body.left, body.top, body.right, body.top + kCaptionFont.height}, caption,
                  TextFormat::kSingleLine);
  return CaptionedBody(body);
}

std::string PageOfText(int page, int pageCount) {
  return "page " + IntText(page + 1) + " of " + IntText(pageCount);
}

}  // namespace nivarel::views
