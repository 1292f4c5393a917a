#pragma once

#include <optional>

#include "analysis/analysis_results.h"
#include "store/recording_store.h"
#include "views/canvas.h"
#include "views/page_settings.h"

namespace nivarel::views {

// The white report sheet: on screen A4-proportioned at 30 % of the width, on paper the whole page.
Rect AnalysisSheet(const Rect& draw, bool paper);

// Samples per column of the graphic summary for a plot `plotWidth` columns wide.
int SummarySamplesPerColumn(int count, int plotWidth);

// The rectangle of the summary table and graphs (sL, sT, sR, sB) and the geometry of the graphic
// summary derived from it.
struct SummaryGeometry {
  Rect area;    // sL, sT, sR, sB
  int top = 0;  // top of the SpO2 graph
  int graphHeight = 0;
  int axisX = 0;             // x0
  int plotWidth = 0;         // w
  int samplesPerColumn = 0;  // q
  int prTop = 0;             // y0, top of the pulse graph
  int timeAxisY = 0;         // ya
  int spo2BandTop = 0;
  int prBandTop = 0;
  int bandHeight = 0;
};
SummaryGeometry LayOutGraphicSummary(const Rect& area, int count);

struct AnalysisScene {
  const RecordingStore& store;
  const AnalysisResults& results;
  PageSettings settings;
};

// The report sheet of the analysis and clinical pages: the background, the white sheet and, for a
// recording with samples, its top (the title, the patient box with its values and the record
// box). Returns the area below the top (sL, sT, sR, sB); nothing for an empty recording.
std::optional<Rect> DrawReportSheet(Canvas& canvas, const Rect& draw, bool paper,
                                    const RecordingStore& store, const PageSettings& settings);

// The analysis page in the drawing rectangle `draw`.
void DrawAnalysisPage(Canvas& canvas, const Rect& draw, bool paper, const AnalysisScene& scene);

// The graphic summary alone, in the summary area.
void DrawGraphicSummary(Canvas& canvas, const SummaryGeometry& geometry,
                        const AnalysisScene& scene);

}  // namespace nivarel::views
