#pragma once

#include <span>
#include <vector>

#include "store/records.h"

namespace nivarel {

// One desaturation: a fall of SpO2 from the level before it, held long enough to count. Seconds
// are counted from the first sample of the recording (one sample a second).
struct Desaturation {
  int startSecond = 0;
  int durationSeconds = 0;
  int baseline = 0;  // SpO2 level the fall is measured from
  int nadir = 0;     // lowest SpO2 reached within the event
  int depth = 0;     // baseline - nadir, at least 3
  double areaPercentSeconds = 0.0;  // summed (baseline - SpO2) over the event's valid seconds

  friend bool operator==(const Desaturation&, const Desaturation&) = default;
};

// The one desaturation list of the program: clinical figures, the review page, the events CSV,
// the EDF+ annotations and the night report all take their events from here. In time order.
std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples);

}  // namespace nivarel
