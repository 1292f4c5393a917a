#pragma once

#include <cstdint>
#include <vector>

#include "store/records.h"

namespace nivarel {

struct DemoTime {
  int year = 2010;  // full year, 2000..2127
  int month = 5;
  int day = 28;
  int hour = 22;
  int minute = 0;
  int second = 0;
};

// A plausible overnight recording, one sample a second from `start`, oldest first: SpO2 around
// 96 % with recurring desaturations, pulse around 66 bpm with recurring slowdowns. The same arguments
// always give the same samples.
std::vector<SampleRecord> MakeDemoRecording(int id, int count, const DemoTime& start = {},
                                            std::uint32_t seed = 1);

}  // namespace nivarel
