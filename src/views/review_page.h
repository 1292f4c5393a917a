#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_results.h"
#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "analysis/pulse_rises.h"
#include "store/records.h"
#include "views/canvas.h"
#include "views/review_layout.h"
#include "views/review_time.h"

namespace nivarel::views {

// One row of the event list: a desaturation (a long fall when it lasts over two minutes) or a
// pulse-rate rise.
struct ReviewEvent {
  enum class Kind { kDesaturation, kLongFall, kPulseRise };
  Kind kind = Kind::kDesaturation;
  int start = 0;     // second of the recording
  int duration = 0;  // seconds
  int change = 0;    // depth of a desaturation in points; rise of the pulse rate in bpm
  int extreme = 0;   // nadir of a desaturation (%); peak of a pulse rise (bpm)

  bool IsDesaturation() const { return kind != Kind::kPulseRise; }

  friend bool operator==(const ReviewEvent&, const ReviewEvent&) = default;
};

std::string_view EventKindText(ReviewEvent::Kind kind);

// Both lists in one, by start (a desaturation before a pulse rise starting with it).
std::vector<ReviewEvent> MergeEvents(std::span<const Desaturation> desaturations,
                                     std::span<const PulseRise> pulseRises);

// The event N (forward) or P (back) goes to: the one after or before `current`, or without a
// current event the first starting after or the last starting before `second`. nullopt past the
// ends.
std::optional<int> SteppedEvent(std::span<const ReviewEvent> events, std::optional<int> current,
                                int second, bool forward);

// What the page shows of one night, worked out once per recording.
struct ReviewNight {
  std::span<const SampleRecord> samples;
  std::span<const std::uint8_t> motion;  // one level a second; empty when none is recorded
  ReviewClock clock;
  std::vector<ReviewEvent> events;
  ClinicalFigures figures;  // of the whole night
  int nadirSecond = -1;     // where the night's nadir is held; -1 without one
  int lowestBelow50 = 0;    // the lowest SpO2 reading from 1 to 49 %; 0 without one
  int highestMotion = 0;    // the highest motion level of the night

  // The lowest SpO2 the page draws, which the automatic axis reaches down to.
  int LowestDrawn() const { return lowestBelow50 != 0 ? lowestBelow50 : figures.spo2Nadir; }
  ValueAxis prAxis;
  std::string title;  // report title and patient name
  NightEdits edits;
  AnalysisEdits analysis;  // the period and excluded stretches of `edits`

  int Seconds() const { return static_cast<int>(samples.size()); }
  bool HasMotion() const { return !motion.empty(); }
};

// The night with its events: the desaturations and the pulse rises of the clinical detectors, on
// the seconds the edits leave in the analysis. `motion`: one level a second beside the samples,
// empty when the night records none.
ReviewNight PrepareReviewNight(std::span<const SampleRecord> samples, std::string title,
                               NightEdits edits = {}, std::span<const std::uint8_t> motion = {});

// "22:14:05 (+1:02:05)  SpO2 93 %  PR 70 bpm", each value "no reading" when it is not valid.
std::string ReadoutText(const ReviewNight& night, int second);
// "22:14–22:44 of 8 h 12 min"; clock times with seconds for spans under ten minutes.
std::string SpanText(const ReviewNight& night, TimeWindow window);

// The clinical figures of the seconds `window` shows, one row with the whole night's. The SpO2
// and pulse-rate figures are those of its analysed seconds. Its events are the night's own that
// reach into it (the ones the page shades; a window alone holds too little baseline to find a dip
// at its left edge): desaturations per hour of its valid SpO2 time, pulse rises per hour of its
// valid pulse-rate time, and desaturations with motion judged on the night's whole motion track.
ClinicalFigures VisibleSpanFigures(const ReviewNight& night, TimeWindow window);

struct ReviewScene {
  const ReviewNight& night;
  TimeWindow window;
  ValueAxis spo2Axis;
  const ClinicalFigures& visible;            // VisibleSpanFigures of the window
  std::optional<int> pointer;                // second under the mouse
  std::optional<int> selectedEvent;          // index into the night's events
  std::optional<SecondSpan> selection = {};  // seconds selected to exclude or include again
};

// How many bands the clinical figures panel of a page `width` wide needs for its columns to show
// every head whole (on at most two lines) and every cell.
int FigureBands(Canvas& canvas, int width, bool motion);

// Draws the page; `summaries` is the caller's buffer for the column ranges, kept between paints.
void DrawReviewPage(Canvas& canvas, const ReviewLayout& layout, const ReviewScene& scene,
                    ColumnSummaries& summaries);

}  // namespace nivarel::views
