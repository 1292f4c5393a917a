#pragma once

#include <span>
#include <string>

#include "analysis/overnight_summary.h"
#include "store/records.h"
#include "views/canvas.h"
#include "views/report_frame.h"

namespace nivarel::views {

// What the reader writes in the viewer and signs.
struct ReportReview {
  std::string reviewer;        // empty: not yet reviewed
  std::string date;            // of the review
  std::string interpretation;  // free text, line feeds kept
};

// What the two pages of the "Overnight oximetry summary" show.
struct SummaryScene {
  const OvernightSummary& summary;
  std::span<const SampleRecord> samples;  // the whole recording
  const ReportIdentity& identity;
  std::string title;  // the recording's title, or its file's name when it has none
  const ReportReview& review;
};

inline constexpr int kSummaryPages = 2;

// Page 1: identification, times, SpO2 and desaturations. Page 2: pulse rate, the whole night,
// severity and the interpretation. Both inside the body of a report frame.
void DrawSummaryFirstPage(Canvas& canvas, const Rect& body, const SummaryScene& scene);
void DrawSummarySecondPage(Canvas& canvas, const Rect& body, const SummaryScene& scene);

}  // namespace nivarel::views
