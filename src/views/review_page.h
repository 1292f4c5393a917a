#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_results.h"
#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "store/records.h"
#include "views/canvas.h"
#include "views/review_layout.h"
#include "views/review_time.h"

namespace nivarel::views {

// One row of the event list: a desaturation or a pulse event.
struct ReviewEvent {
  enum class Kind { kDesaturation, kPulse };
  Kind kind = Kind::kDesaturation;
  int start = 0;     // second of the recording
  int duration = 0;  // seconds
  int change = 0;    // depth of a desaturation; fall of the pulse rate (`nMax` - `nMin`)
  int lowest = 0;    // nadir of a desaturation, lowest pulse rate

  friend bool operator==(const ReviewEvent&, const ReviewEvent&) = default;
};

std::string_view EventKindText(ReviewEvent::Kind kind);

// Both lists in one, by start (a desaturation before a pulse event starting with it).
std::vector<ReviewEvent> MergeEvents(std::span<const Desaturation> desaturations,
                                     std::span<const EventNode> pulseEvents);

// The event N (forward) or P (back) goes to: the one after or before `current`, or without a
// current event the first starting after or the last starting before `second`. nullopt past the
// ends.
std::optional<int> SteppedEvent(std::span<const ReviewEvent> events, std::optional<int> current,
                                int second, bool forward);

// What the page shows of one night, worked out once per recording.
struct ReviewNight {
  std::span<const SampleRecord> samples;
  ReviewClock clock;
  std::vector<ReviewEvent> events;
  ClinicalFigures figures;  // of the whole night
  ValueAxis prAxis;
  std::string title;  // report title and patient name
  NightEdits edits;
  AnalysisEdits analysis;  // the period and excluded stretches of `edits`

  int Seconds() const { return static_cast<int>(samples.size()); }
};

// The night with its events: the desaturations of the clinical detector and the pulse events of
// the analysis at `pulseThreshold`, on the seconds the edits leave in the analysis.
ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, int pulseThreshold,
                               std::string title, NightEdits edits = {});

// "22:14:05 (+1:02:05)  SpO2 93 %  PR 70 bpm", each value "no reading" when it is not valid.
std::string ReadoutText(const ReviewNight& night, int second);
// "22:14–22:44 of 8 h 12 min"; clock times with seconds for spans under ten minutes.
std::string SpanText(const ReviewNight& night, TimeWindow window);

struct ReviewScene {
  const ReviewNight& night;
  TimeWindow window;
  ValueAxis spo2Axis;
  const ClinicalFigures& visible;            // of the window's seconds
  std::optional<int> pointer;                // second under the mouse
  std::optional<int> selectedEvent;          // index into the night's events
  std::optional<SecondSpan> selection = {};  // seconds selected to exclude or include again
};

// Draws the page; `summaries` is the caller's buffer for the column ranges, kept between paints.
void DrawReviewPage(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                    ColumnSummaries& summaries);

}  // namespace nivarel::views
