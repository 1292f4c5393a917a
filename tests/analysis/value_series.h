#pragma once

#include <initializer_list>
#include <vector>

#include "store/records.h"

namespace nivarel::testing {

// Runs of values written as parts: Concat({Repeat(96, 20), {93, 90}, Repeat(96, 5)}).
inline std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::vector<int> Repeat(int value, int times) {
  return std::vector<int>(static_cast<std::size_t>(times), value);
}

// SpO2 follows `spo2`; the pulse rate follows `pulseRate`, or stays at 60 when it is empty.
inline std::vector<SampleRecord> Samples(const std::vector<int>& spo2,
                                         const std::vector<int>& pulseRate = {}) {
  std::vector<SampleRecord> samples(spo2.size());
  for (std::size_t i = 0; i < spo2.size(); ++i) {
    samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
    samples[i].byPulseRate = static_cast<std::uint8_t>(pulseRate.empty() ? 60 : pulseRate[i]);
  }
  return samples;
}

}  // namespace nivarel::testing
