/*
 * Builds the ReviewNight the review page draws from, and works out the clinical figures for the
 * seconds the window shows. PrepareReviewNight analyses the whole night once, merges desaturations
 * and pulse rises into one start-ordered event list, and derives the extremes used for axes and
 * scales. VisibleSpanFigures computes figures on the window's slice of samples, then replaces
 * their event counts with a recount from that list.
 */
#include "views/review_page.h"

#include <algorithm>

#include "analysis/motion_overlap.h"
#include "analysis/night_columns.h"
#include "analysis/night_findings.h"

namespace nivarel::views {

ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, std::string title,
                               NightEdits edits, std::span<const std::uint8_t> motion) {
  ReviewNight night;
  night.samples = samples;
  // Motion is kept only with exactly one level per sample; otherwise it stays empty and cannot
  // fall out of step with the seconds.
  if (motion.size() == samples.size()) night.motion = motion;
  night.clock = ClockOf(samples);
  night.analysis = AnalysisEditsOf(edits);
  night.edits = std::move(edits);
  NightFindings found = AnalyseNight(samples, night.analysis, night.motion);
  night.figures = found.figures;
  night.events = MergeEvents(found.desaturations, found.pulseRises);
  night.nadirSecond = found.nadirSecond;
  for (const SampleRecord& s : samples) {
    // A lowestBelow50 of 0 means none yet, so the first below-50 reading sets it and each lower
    // one replaces it.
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

namespace {

double PerHourOf(int events, int seconds) {
  // Zero valid seconds gives a rate of 0; otherwise, for example, 3 events in 1800 seconds give
  // 6.0 an hour.
  return seconds == 0 ? 0.0 : events * 3600.0 / seconds;
}

bool ReachesInto(const ReviewEvent& e, TimeWindow window) {
  return e.start < window.End() && e.start + e.duration > window.first;
}

// The window's analysed seconds with a valid pulse rate, which pulse rises are counted against.
int ValidPulseRateSeconds(std::span<const SampleRecord> seconds, const AnalysisEdits& edits) {
  const NightColumns columns(seconds,
                             ResolveAnalysedSeconds(edits, static_cast<int>(seconds.size())));
  return static_cast<int>(
      std::ranges::count_if(columns.PulseRate(), [](std::uint8_t pr) { return pr != 0; }));
}

}  // namespace

ClinicalFigures VisibleSpanFigures(const ReviewNight& night, TimeWindow window) {
  // The window is cut to the night: with a night of 1000 seconds, window {900, 300} gives first
  // 900 and span 100, so the slice never reads past the samples.
  const int first = std::clamp(window.first, 0, night.Seconds());
  const int span = std::clamp(window.span, 0, night.Seconds() - first);
  const auto seconds =
      night.samples.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(span));
  const AnalysisEdits edits = EditsFrom(night.analysis, first);
  ClinicalFigures f = ComputeClinicalFigures(seconds, edits);
  // Any event counts that come from the slice are discarded and recounted below from the night's
  // list, where any overlap with the window counts.
  f.odi3Events = f.odi4Events = f.longFalls = f.pulseRiseEvents = 0;
  int withMotion = 0;
  for (const ReviewEvent& e : night.events) {
    if (!ReachesInto(e, {first, span})) continue;
    if (!e.IsDesaturation()) {
      ++f.pulseRiseEvents;
      continue;
    }
    ++f.odi3Events;
    f.odi4Events += e.change >= 4;
    f.longFalls += e.kind == ReviewEvent::Kind::kLongFall;
    const Desaturation d{.startSecond = e.start, .durationSeconds = e.duration};
    withMotion += night.HasMotion() && OverlapsMotion(d, night.motion);
  }
  f.odi3 = PerHourOf(f.odi3Events, f.validSeconds);
  f.odi4 = PerHourOf(f.odi4Events, f.validSeconds);
  f.pulseRiseIndex = PerHourOf(f.pulseRiseEvents, ValidPulseRateSeconds(seconds, edits));
  // Set only for a night with motion; FigureCells adds the motion cell only when it is set.
  if (night.HasMotion()) f.desaturationsWithMotion = withMotion;
  return f;
}

}  // namespace nivarel::views
