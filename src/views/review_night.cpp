#include "views/review_page.h"

#include <algorithm>

#include "analysis/motion_overlap.h"
#include "analysis/night_findings.h"

namespace nivarel::views {

ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, std::string title,
                               NightEdits edits, std::span<const std::uint8_t> motion) {
  ReviewNight night;
  night.samples = samples;
  if (motion.size() == samples.size()) night.motion = motion;
  night.clock = ClockOf(samples);
  night.analysis = AnalysisEditsOf(edits);
  night.edits = std::move(edits);
  NightFindings found = AnalyseNight(samples, night.analysis, night.motion);
  night.figures = found.figures;
  night.events = MergeEvents(found.desaturations, found.pulseRises);
  night.nadirSecond = found.nadirSecond;
  for (const SampleRecord& s : samples) {
    if (IsBelow50Spo2(s.bySpo2) && (night.lowestBelow50 == 0 || s.bySpo2 < night.lowestBelow50)) {
      night.lowestBelow50 = s.bySpo2;
    }
  }
  for (const std::uint8_t level : night.motion) {
    night.highestMotion = std::max(night.highestMotion, int{level});
  }
  night.prAxis = PulseAxisFor(night.figures.prMin, night.figures.prMax);
  night.title = std::move(title);
  return night;
}

std::optional<MotionShare> VisibleMotionShare(const ReviewNight& night, TimeWindow window) {
  if (!night.HasMotion()) return std::nullopt;
  MotionShare share;
  for (const ReviewEvent& e : night.events) {
    const bool shown = e.start < window.End() && e.start + e.duration > window.first;
    if (!e.IsDesaturation() || !shown) continue;
    ++share.desaturations;
    const Desaturation seconds{.startSecond = e.start, .durationSeconds = e.duration};
    if (OverlapsMotion(seconds, night.motion)) ++share.withMotion;
  }
  return share;
}

}  // namespace nivarel::views
