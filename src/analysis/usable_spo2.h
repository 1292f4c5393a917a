#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/clinical_figures.h"

namespace nivarel {

// The SpO2 of a recording as the desaturation detector and the nadir read it: 0 for a missing
// reading and for an artefact. The recording is taken in chunks of kChunkLength seconds with the
// highest level held over two consecutive usable seconds and the lowest usable second of each,
// so that calm stretches can be passed over whole.
class UsableSpo2 {
 public:
  static constexpr int kChunkLength = 64;

  explicit UsableSpo2(std::span<const SampleRecord> samples);

  int Count() const { return count_; }
  // The first second from `begin` to before `end` whose reading as the device gave it is at or
  // below `level`; `end` without one.
  int NextAtOrBelow(int begin, int end, int level) const;
  // 0 when the second's reading is missing or an artefact.
  int At(int second) const {
    const int spo2 = samples_[static_cast<std::size_t>(second)].bySpo2;
    return IsValidSpo2(spo2) && !IsArtefact(second) ? spo2 : 0;
  }
  // The lower of seconds `second` and `second + 1`: 0 unless both are usable.
  int Held(int second) const;
  // The highest Held of the chunk's seconds.
  int ChunkHeld(int chunk) const { return chunks_[static_cast<std::size_t>(chunk)].held; }
  // Whether every second of the chunk is usable.
  bool ChunkComplete(int chunk) const { return chunks_[static_cast<std::size_t>(chunk)].complete; }
  // The lowest usable second of the chunk, 255 without one.
  int ChunkLow(int chunk) const { return chunks_[static_cast<std::size_t>(chunk)].low; }
  // The lowest level held over two consecutive usable seconds (the higher of the two); the
  // lowest single usable second when no two are consecutive; 0 without any.
  int HeldNadir() const;

 private:
  static constexpr std::uint8_t kNone = 255;

  struct Chunk {
    std::uint8_t held = 0;
    std::uint8_t low = kNone;
    std::uint8_t nadir = kNone;  // the lowest higher second of a usable pair starting in it
    bool complete = false;
    bool artefacts = false;
  };

  bool IsArtefact(int second) const {
    return chunks_[static_cast<std::size_t>(second) / kChunkLength].artefacts &&
           std::ranges::binary_search(artefacts_, second);
  }
  bool Plausible(int second) const;
  bool SummariseCalm(int chunk);
  void LeaveOutArtefacts(int chunk);
  void SummariseRough(int chunk);

  std::span<const SampleRecord> samples_;
  int count_;
  std::vector<int> artefacts_;  // the seconds, in order
  std::vector<Chunk> chunks_;
};

}  // namespace nivarel
