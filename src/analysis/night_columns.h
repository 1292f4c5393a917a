#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "store/records.h"

namespace nivarel {

// A column's byte less one, a second without a reading (0) wrapping round to 255: the lowest of
// these lies one below the lowest reading, and is 255 without one. It keeps loops over the
// columns free of branches.
constexpr std::uint8_t LessOne(std::uint8_t reading) {
  return static_cast<std::uint8_t>(reading - 1);
}

// How many seconds hold each SpO2 byte as it was recorded.
using Spo2Counts = std::array<std::int32_t, 256>;

// The night's SpO2 and pulse rate one byte a second, side by side: the form every figure and
// detector reads, taken from the samples in one pass. Both columns share one allocation, so that
// an analysis run again and again reuses the same memory rather than faulting in fresh pages.
// The seconds `analysed` leaves out are 0 in both columns and not counted.
class NightColumns {
 public:
  NightColumns(std::span<const SampleRecord> samples, const AnalysedSeconds& analysed);

  // As ValidSpo2Reading gives it; writable for the artefact rule, which sets artefacts to 0.
  std::span<std::uint8_t> Spo2() { return {bytes_.get(), seconds_}; }
  // As ValidPulseRate gives it.
  std::span<const std::uint8_t> PulseRate() const { return {bytes_.get() + seconds_, seconds_}; }
  // Of the analysed seconds, as recorded.
  const Spo2Counts& CountsOfSpo2() const { return counts_; }

 private:
  std::size_t seconds_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  Spo2Counts counts_{};
};

}  // namespace nivarel
