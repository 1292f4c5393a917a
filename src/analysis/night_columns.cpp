#include "analysis/night_columns.h"

#include <algorithm>
#include <cstddef>

#include "analysis/pulse_rises.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// The counts are kept in four tables, a sample to each in turn, so that a reading repeated from
// one second to the next does not wait on the count before it.
using CountTables = std::array<Spo2Counts, 4>;

void CopyAndCount(const SampleRecord* samples, std::size_t count, std::uint8_t* spo2,
                  std::uint8_t* pulseRate, CountTables& tables) {
  const auto take = [&](std::size_t i, std::size_t table) {
    const std::uint8_t reading = samples[i].bySpo2;
    ++tables[table][reading];
    spo2[i] = reading;
    pulseRate[i] = samples[i].byPulseRate;
  };
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    take(i, 0);
    take(i + 1, 1);
    take(i + 2, 2);
    take(i + 3, 3);
  }
  for (; i < count; ++i) take(i, 0);
}

// Each column on its own, so that the compiler knows the bytes it writes are the ones it reads
// and runs the loop on many at once.
template <std::uint8_t (*valid)(std::uint8_t)>
void KeepValid(std::uint8_t* column, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) column[i] = valid(column[i]);
}

}  // namespace

NightColumns::NightColumns(std::span<const SampleRecord> samples, const AnalysedSeconds& analysed)
    : seconds_(samples.size()),
      bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(2 * samples.size())) {
  std::uint8_t* const spo2 = bytes_.get();
  std::uint8_t* const pulseRate = spo2 + seconds_;
  CountTables tables{};
  std::size_t done = 0;  // the seconds before it are written
  const auto leaveOut = [&](std::size_t end) {
    std::fill(spo2 + done, spo2 + end, std::uint8_t{0});
    std::fill(pulseRate + done, pulseRate + end, std::uint8_t{0});
  };
  for (const SecondSpan& span : analysed.spans) {
    const auto begin = static_cast<std::size_t>(span.begin);
    const auto count = static_cast<std::size_t>(span.Length());
    leaveOut(begin);
    CopyAndCount(samples.data() + begin, count, spo2 + begin, pulseRate + begin, tables);
    KeepValid<ValidSpo2Reading>(spo2 + begin, count);
    KeepValid<ValidPulseRate>(pulseRate + begin, count);
    done = begin + count;
  }
  leaveOut(seconds_);
  for (const Spo2Counts& table : tables) {
    for (std::size_t v = 0; v < table.size(); ++v) counts_[v] += table[v];
  }
}

}  // namespace nivarel
