#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace nivarel::testing {

// Four minutes of a ring oximeter's night as its phone app exports it, one row a second from
// 22:48:00 on 26 Oct 2023, SpO2 96 and pulse 62 but for two dips to 90 (each falling a point a
// second): the first begins kFirstDipSecond with movement three seconds before it, the second
// begins kSecondDipSecond still. A last burst of movement at kLoneMotionSecond has no dip.
struct MotionNight {
  static constexpr int kSeconds = 240;
  static constexpr int kFirstDipSecond = 60;
  static constexpr int kSecondDipSecond = 140;
  static constexpr int kMotionBeforeFirstDip = 57;
  static constexpr int kLoneMotionSecond = 200;
  static constexpr int kLoneMotionLevel = 30;

  static std::vector<int> Spo2() {
    std::vector<int> spo2(kSeconds, 96);
    const std::vector<int> dip = {95, 94, 93, 92, 91, 90, 90, 90, 90, 90,
                                  90, 90, 90, 90, 90, 90, 90, 92, 94, 96};
    for (const int start : {kFirstDipSecond, kSecondDipSecond}) {
      for (std::size_t i = 0; i < dip.size(); ++i) spo2[start + i] = dip[i];
    }
    return spo2;
  }

  static std::vector<int> Motion() {
    std::vector<int> motion(kSeconds, 0);
    motion[kMotionBeforeFirstDip] = 12;
    for (int s = kLoneMotionSecond; s < kLoneMotionSecond + 5; ++s) motion[s] = kLoneMotionLevel;
    return motion;
  }

  static std::string Csv() {
    const std::vector<int> spo2 = Spo2();
    const std::vector<int> motion = Motion();
    std::string csv = "Time,Oxygen Level,Pulse Rate,Motion\n";
    for (int s = 0; s < kSeconds; ++s) {
      const int clock = 22 * 3600 + 48 * 60 + s;
      char row[64];
      std::snprintf(row, sizeof row, "%02d:%02d:%02d 26/10/2023,%d,62,%d\n", clock / 3600,
                    clock / 60 % 60, clock % 60, spo2[s], motion[s]);
      csv += row;
    }
    return csv;
  }
};

}  // namespace nivarel::testing
