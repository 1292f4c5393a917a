#pragma once

#include "analysis/clinical_figures.h"
#include "store/recording_store.h"
#include "views/canvas.h"
#include "views/page_settings.h"

namespace nivarel::views {

struct ClinicalScene {
  const RecordingStore& store;
  const ClinicalFigures& figures;
  PageSettings settings;
};

// The clinical summary: a report sheet like the analysis page, with its header, the clinical
// figures on valid data in a table and their definitions, one line each.
void DrawClinicalPage(Canvas& canvas, const Rect& draw, bool paper, const ClinicalScene& scene);

}  // namespace nivarel::views
