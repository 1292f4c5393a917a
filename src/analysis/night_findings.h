#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "analysis/pulse_rises.h"

namespace nivarel {

// The night's clinical figures together with the events and the nadir's second they come from,
// worked out in one pass (a page that shows all of them after every edit needs them at once).
struct NightFindings {
  ClinicalFigures figures;
  std::vector<Desaturation> desaturations;
  std::vector<PulseRise> pulseRises;
  int nadirSecond = -1;  // as Spo2NadirSecond gives it
};

// Defined beside ComputeClinicalFigures, whose figures these are.
// `motion`: as ComputeClinicalFigures takes it.
NightFindings AnalyseNight(std::span<const SampleRecord> samples, const AnalysisEdits& edits = {},
                           std::span<const std::uint8_t> motion = {});

}  // namespace nivarel
