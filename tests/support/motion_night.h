#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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

  // The same night as a sleep lab's EDF file in one-second records: "SpO2" and "Pulse" at 1 Hz
  // and, `withActivity`, an "Activity" signal at 4 Hz (0-255) holding each second's level in its
  // third sample and 0 in the others.
  static std::vector<std::uint8_t> Edf(bool withActivity) {
    struct Signal {
      std::string_view label, unit;
      int samples;
    };
    std::vector<Signal> edfSignals = {{"SpO2", "%", 1}, {"Pulse", "bpm", 1}};
    if (withActivity) edfSignals.push_back({"Activity", "", 4});
    std::string header;
    auto field = [&](std::string_view text, std::size_t width) {
      header += text;
      header.append(width - text.size(), ' ');
    };
    field("0", 8);
    field("X X X X", 80);
    field("Startdate 26-OCT-2023 X X X", 80);
    field("26.10.23", 8);
    field("22.48.00", 8);
    field(std::to_string(256 * (edfSignals.size() + 1)), 8);
    field("", 44);
    field(std::to_string(kSeconds), 8);
    field("1", 8);
    field(std::to_string(edfSignals.size()), 4);
    for (const Signal& signal : edfSignals) field(signal.label, 16);
    for (std::size_t i = 0; i < edfSignals.size(); ++i) field("", 80);
    for (const Signal& signal : edfSignals) field(signal.unit, 8);
    for (const std::string_view limit : {"0", "255", "0", "255"}) {
      for (std::size_t i = 0; i < edfSignals.size(); ++i) field(limit, 8);
    }
    for (std::size_t i = 0; i < edfSignals.size(); ++i) field("", 80);
    for (const Signal& signal : edfSignals) field(std::to_string(signal.samples), 8);
    for (std::size_t i = 0; i < edfSignals.size(); ++i) field("", 32);

    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    auto put = [&](int value) {
      bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
    };
    const std::vector<int> spo2 = Spo2();
    const std::vector<int> motion = Motion();
    for (int s = 0; s < kSeconds; ++s) {
      put(spo2[s]);
      put(62);
      if (withActivity) {
        for (const int sample : {0, 0, motion[s], 0}) put(sample);
      }
    }
    return bytes;
  }
};

}  // namespace nivarel::testing
