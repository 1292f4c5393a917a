#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/records.h"
#include "views/canvas.h"
#include "views/night_rows.h"

namespace nivarel::views {

// One of two nights read side by side: its readings, where its lights went off and its figures
// as the Nights table shows them.
struct ComparedNight {
  std::vector<SampleRecord> samples;  // one a second
  int lightsOff = 0;                  // seconds from the first sample; 0 without a lights-off mark
  NightRow row;
  std::string fileName;  // the recording's file: tells apart two nights of one date
};

// The two nights one above the other, each from its lights off on one time axis (hours since
// lights off, each panel labelled with its own clock), and their figures side by side at the right.
struct ComparePageLayout {
  std::array<Rect, 2> plots;  // the SpO2 traces
  Rect figures;               // the table of figures
  int span = 0;               // seconds from lights off the axis covers: the longer night's
};
ComparePageLayout LayOutComparePage(const Rect& page, const std::array<ComparedNight, 2>& nights);

// The column of a second after lights off in a plot of `span` seconds.
int CompareX(const Rect& plot, int secondsFromLightsOff, int span);

void DrawComparePage(Canvas& canvas, const Rect& page, const std::array<ComparedNight, 2>& nights);

}  // namespace nivarel::views
