#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

namespace nivarel::app {

// A CSV night that takes the reader a while: its header, `megabytes` of empty lines, then `tail`.
inline void WriteSlowCsv(const std::filesystem::path& path, int megabytes,
                         const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << "Time,SpO2,Pulse\n";
  const std::string blankLines(std::size_t{1} << 20, '\n');
  for (int i = 0; i < megabytes; ++i) out << blankLines;
  out << tail;
  ASSERT_TRUE(out.good());
}

// Counts the ticks of a 10 ms timer: they only come while the event loop turns.
class LoopTicks {
 public:
  LoopTicks() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
    timer_.start(10);
  }
  int ticks() const { return ticks_; }

 private:
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace nivarel::app
