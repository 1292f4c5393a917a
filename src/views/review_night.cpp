#include "analysis/statistics.h"
#include "views/review_page.h"

namespace nivarel::views {

ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, int pulseThreshold,
                               std::string title, NightEdits edits) {
  ReviewNight night;
  night.samples = samples;
  night.clock = ClockOf(samples);
  night.analysis = AnalysisEditsOf(edits);
  night.edits = std::move(edits);
  night.figures = ComputeClinicalFigures(samples, night.analysis);
  AnalysisResults pulse;
  // Only the pulse events are taken: the desaturations come from the clinical detector, so the
  // classic scan is given a fall no SpO2 can make.
  constexpr int kNoFall = 256;
  DetectEvents(samples, kNoFall, pulseThreshold, pulse);
  // A pulse event's change is read from the rate the second before it to its lowest, so that
  // the list shows the fall rather than the spread inside the event.
  for (EventNode& e : pulse.prEvents) {
    if (e.nStart > 0) e.nMax = samples[static_cast<std::size_t>(e.nStart - 1)].byPulseRate;
  }
  std::erase_if(pulse.prEvents, [&](const EventNode& e) {
    return !IsAnalysed(night.analysis, e.nStart, night.Seconds());
  });
  const std::vector<Desaturation> desaturations = FindDesaturations(samples, night.analysis);
  night.events = MergeEvents(desaturations, pulse.prEvents);
  night.prAxis = PulseAxisFor(night.figures.prMin, night.figures.prMax);
  night.title = std::move(title);
  return night;
}

}  // namespace nivarel::views
