#include "views/review_page.h"

namespace nivarel::views {

ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, std::string title,
                               NightEdits edits) {
  ReviewNight night;
  night.samples = samples;
  night.clock = ClockOf(samples);
  night.analysis = AnalysisEditsOf(edits);
  night.edits = std::move(edits);
  night.figures = ComputeClinicalFigures(samples, night.analysis);
  night.events = MergeEvents(FindDesaturations(samples, night.analysis),
                             FindPulseRises(samples, night.analysis));
  night.nadirSecond = Spo2NadirSecond(samples, night.analysis);
  for (const SampleRecord& s : samples) {
    if (IsBelow50Spo2(s.bySpo2) && (night.lowestBelow50 == 0 || s.bySpo2 < night.lowestBelow50)) {
      night.lowestBelow50 = s.bySpo2;
    }
  }
  night.prAxis = PulseAxisFor(night.figures.prMin, night.figures.prMax);
  night.title = std::move(title);
  return night;
}

}  // namespace nivarel::views
