#pragma once

#include <memory>

#include "store/recording_store.h"

namespace nivarel::views::testing {

// A store whose recording on display has `count` samples, one a second from 2010/05/28 22:00:00,
// SpO2 95 and pulse 70 unless a test changes them.
inline std::unique_ptr<RecordingStore> StoreWithSamples(int count) {
  auto store = std::make_unique<RecordingStore>();
  for (int i = 0; i < count; ++i) {
    SampleRecord& s = store->g_Samples[i];
    const int second = 22 * 3600 + i;
    s.byId = 1;
    s.byYear = 10;
    s.byMonth = 5;
    s.byDay = 28 + second / 86400;
    s.byHour = static_cast<std::uint8_t>(second / 3600 % 24);
    s.byMinute = static_cast<std::uint8_t>(second / 60 % 60);
    s.bySecond = static_cast<std::uint8_t>(second % 60);
    s.bySpo2 = 95;
    s.byPulseRate = 70;
  }
  store->g_nSampleCount = count;
  return store;
}

}  // namespace nivarel::views::testing
