#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foreign_nights.h"

// The EDF headers the data-record fuzz target puts in front of its input: plain EDF, EDF+C with
// 25 samples a second, and EDF+D with two-second records and a slower pulse rate, each with its
// annotation signal where EDF+ has one.
namespace nivarel::fuzz {

inline std::vector<demo::EdfLayout> EdfRecordLayouts() {
  using demo::EdfValue;
  demo::EdfLayout plain;
  plain.plus = false;
  plain.signalLayouts = {{"SpO2", EdfValue::kSpo2, 1, 0, 255, 0, 255},
                         {"Pulse", EdfValue::kPulse, 1, 0, 255, 0, 255}};
  demo::EdfLayout continuous;
  continuous.signalLayouts = {{"SpO2", EdfValue::kSpo2, 25, 0, 102.3, 0, 1023},
                              {"HR", EdfValue::kPulse, 25, 0, 300, -3000, 3000}};
  demo::EdfLayout discontinuous;
  discontinuous.discontinuous = true;
  discontinuous.recordSeconds = 2;
  discontinuous.gapAfterRecord = 1;
  discontinuous.gapSeconds = 30;
  discontinuous.recordingEnds = 9;
  discontinuous.signalLayouts = {{"SaO2", EdfValue::kSpo2, 3, 0, 255, 0, 255},
                                 {"PR", EdfValue::kPulse, 1, 0, 255, 0, 255}};
  return {plain, continuous, discontinuous};
}

// A night of ten seconds across midnight.
inline demo::NightPlan EdfRecordNight() {
  return {{2023, 12, 31, 23, 59, 55}, 1, demo::MixedReadings(10, 1)};
}

// The header of `layout`, with the number of data records unknown ("-1"), so that the reader
// takes every complete record that follows.
inline std::vector<std::uint8_t> EdfRecordHeader(const demo::EdfLayout& layout) {
  std::vector<std::uint8_t> bytes = demo::EdfFile(EdfRecordNight(), layout);
  const std::size_t signals = layout.signalLayouts.size() + (layout.plus ? 1 : 0);
  bytes.resize(256 * (signals + 1));
  constexpr std::string_view kUnknownCount = "-1      ";
  std::copy(kUnknownCount.begin(), kUnknownCount.end(), bytes.begin() + 236);
  return bytes;
}

}  // namespace nivarel::fuzz
