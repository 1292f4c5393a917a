#pragma once

#include <chrono>
#include <variant>

#include "analysis/clinical_figures.h"
#include "formats/night_samples.h"
#include "store/recording_store.h"

// What every reader of another program's night promises, whatever the bytes: a fault says what
// is wrong; a night fits the store, has no ID or title of its own, a patient's name of at most
// 30 printable characters, every sample carries a real date and time, and SpO2 and pulse rate
// are valid values or 0 (no reading).
inline void CheckNight(const nivarel::ReadOutcome& outcome) {
  using namespace nivarel;
  if (const auto* fault = std::get_if<ReadFault>(&outcome)) {
    if (fault->text.empty() || fault->line < 0) __builtin_trap();
    return;
  }
  const ReadNight& night = std::get<ReadNight>(outcome);
  if (night.samples.size() > static_cast<std::size_t>(kMaxSamples) || night.id || night.title ||
      night.patientName.size() > 30) {
    __builtin_trap();
  }
  for (const char c : night.patientName) {
    if (c < 0x20 || c > 0x7E) __builtin_trap();
  }
  for (const SampleRecord& sample : night.samples) {
    const std::chrono::year_month_day date{std::chrono::year(2000 + sample.byYear),
                                           std::chrono::month(sample.byMonth),
                                           std::chrono::day(sample.byDay)};
    if (sample.byId != 0 || !date.ok() || sample.byHour > 23 || sample.byMinute > 59 ||
        sample.bySecond > 59) {
      __builtin_trap();
    }
    if ((sample.bySpo2 != 0 && !IsValidSpo2(sample.bySpo2)) ||
        (sample.byPulseRate != 0 && !IsValidPulseRate(sample.byPulseRate))) {
      __builtin_trap();
    }
  }
}
