#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "analysis/analysed_seconds.h"
#include "store/recording_store.h"

namespace nivarel {

// A reading the device marks as missing (finger out, sensor off: 0, 127, 255, ...) lies outside
// these ranges and counts for no clinical figure. An SpO2 reading from 1 to 49 % is a reading,
// drawn and counted as time below 50 %, but not analysed.
inline constexpr int kValidSpo2Low = 50;
inline constexpr int kValidSpo2High = 100;
inline constexpr int kValidPulseRateLow = 20;
inline constexpr int kValidPulseRateHigh = 250;

constexpr bool IsValidSpo2(int spo2) {
  return spo2 >= kValidSpo2Low && spo2 <= kValidSpo2High;
}
constexpr bool IsBelow50Spo2(int spo2) {
  return spo2 >= 1 && spo2 < kValidSpo2Low;
}
constexpr bool IsValidPulseRate(int pr) {
  return pr >= kValidPulseRateLow && pr <= kValidPulseRateHigh;
}

// Seconds of valid SpO2 at or below 88 % that meet the home-oxygen rule.
inline constexpr int kHomeOxygenSeconds = 300;

// The figures a clinician judges an overnight oximetry by, on the analysed valid samples only (one
// sample a second). SpO2 figures use the samples with a valid SpO2, pulse figures those with a
// valid pulse rate; a channel without a valid sample leaves its figures at 0. Seconds outside the
// analysis period and excluded seconds count for no figure.
struct ClinicalFigures {
  int validSeconds = 0;          // analysed samples with a valid SpO2 that is no artefact
  int invalidSeconds = 0;        // the other samples inside the period and not excluded
  int outsidePeriodSeconds = 0;  // before lights off or after lights on
  int excludedSeconds = 0;       // excluded inside the period
  int below50Seconds = 0;        // readings from 1 to 49 %: time below 50 %, not analysed
  int artefactSeconds = 0;       // valid readings the artefact rule leaves out
  int spo2Nadir = 0;             // lowest SpO2 held over two consecutive analysed seconds
  double spo2Mean = 0.0;
  double spo2Median = 0.0;  // the mean of the two middle values when their number is even
  int prMin = 0;
  double prMean = 0.0;
  int prMax = 0;
  int below90Seconds = 0;
  int atOrBelow88Seconds = 0;
  int below80Seconds = 0;
  double below90Share = 0.0;  // percent of valid time
  double atOrBelow88Share = 0.0;
  double below80Share = 0.0;
  bool homeOxygenRule = false;  // at or below 88 % for at least kHomeOxygenSeconds
  double area90 = 0.0;          // sum of (90 - SpO2) below 90, per valid sample
  int odi3Events = 0;           // the desaturations (all are by at least 3 points)
  double odi3 = 0.0;            // per hour of valid time
  int odi4Events = 0;           // those by at least 4 points
  double odi4 = 0.0;
  double desaturationBurden = 0.0;  // %·min between baseline and SpO2 per hour of valid time
  int longFalls = 0;                // desaturations longer than two minutes, among odi3Events
  int pulseRiseEvents = 0;          // pulse-rate rises (pulse_rises.h)
  double pulseRiseIndex = 0.0;      // per hour of valid pulse rate
  // Desaturations that overlap motion (motion_overlap.h), among odi3Events; nullopt when the
  // night records no motion.
  std::optional<int> desaturationsWithMotion = std::nullopt;

  friend bool operator==(const ClinicalFigures&, const ClinicalFigures&) = default;
};

// The analysed seconds without an SpO2 reading: neither a reading below 50 % nor an artefact.
constexpr int NoReadingSeconds(const ClinicalFigures& f) {
  return f.invalidSeconds - f.below50Seconds - f.artefactSeconds;
}

// `motion`: one level a second beside the samples; empty when the night records none.
ClinicalFigures ComputeClinicalFigures(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits = {},
                                       std::span<const std::uint8_t> motion = {});
ClinicalFigures ComputeClinicalFigures(const RecordingStore& store,
                                       const AnalysisEdits& edits = {});

}  // namespace nivarel
