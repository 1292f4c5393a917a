#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "store/night_edits.h"
#include "store/records.h"

namespace nivarel {

// SpO2 bands of the summary, highest first; the last one holds every valid reading below 70.
struct Spo2Band {
  int low = 0;
  int high = 0;
};
inline constexpr std::array<Spo2Band, 6> kSpo2Bands = {
    {{95, 100}, {90, 94}, {85, 89}, {80, 84}, {70, 79}, {kValidSpo2Low, 69}}};

// Desaturations by depth (points) and by duration (seconds); the last class of each is open.
inline constexpr std::array<int, 4> kDepthClassLows = {3, 5, 10, 20};
inline constexpr std::array<int, 5> kDurationClassLows = {10, 20, 40, 60, 120};

// Pulse rate in classes of 10 bpm: below 40, 40-49, ... 110-119, 120 and more.
inline constexpr int kPulseClassFirst = 40;
inline constexpr int kPulseClassWidth = 10;
inline constexpr int kPulseClasses = 10;

struct ExcludedTime {
  std::string reason;
  int seconds = 0;
};

// What the first pages of the night report say about the night, on the seconds its edits leave
// to analyse. The period's seconds are the analysed ones, the excluded ones, those with no reading
// and those below 50 %: nothing is counted twice.
struct OvernightSummary {
  SecondSpan period;                 // lights off to lights on, within the recording
  std::vector<SecondSpan> excluded;  // within the period, in the order they were made
  int periodSeconds = 0;
  int analysedSeconds = 0;                     // a valid SpO2, not excluded
  std::vector<ExcludedTime> excludedByReason;  // in the order each reason was first given
  int noReadingSeconds = 0;                    // not excluded, SpO2 neither valid nor 1-49
  int below50Seconds = 0;                      // not excluded, SpO2 1-49
  ClinicalFigures clinical;                    // on the analysed seconds
  int nadirSecond = -1;  // the first second of the held nadir, from the first sample
  std::array<int, kSpo2Bands.size()> bandSeconds{};
  // As FindDesaturations gives them for the same edits.
  std::vector<Desaturation> desaturations;
  std::array<int, kDepthClassLows.size()> depthCounts{};
  std::array<int, kDurationClassLows.size()> durationCounts{};
  int longest = -1;       // index of the first longest desaturation, -1 without one
  int deepest = -1;       // index of the first deepest one
  int prLowestHeld = 0;   // lowest pulse rate held over two consecutive valid seconds
  int prHighestHeld = 0;  // highest pulse rate held over two consecutive valid seconds
  std::array<int, kPulseClasses> pulseClassSeconds{};

  friend bool operator==(const OvernightSummary&, const OvernightSummary&) = default;
};

// `motion`: one level a second beside the samples; empty when the night records none.
OvernightSummary SummariseOvernight(std::span<const SampleRecord> samples, const NightEdits& edits,
                                    std::span<const std::uint8_t> motion = {});

}  // namespace nivarel
