#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "analysis/clinical_figures.h"
#include "store/records.h"

namespace nivarel {

// Each second's SpO2 when it is valid, 0 when it is missing: the form the detector reads.
std::vector<std::uint8_t> ValidSpo2Readings(std::span<const SampleRecord> samples);
// The same with every second the night's edits leave out of the analysis set to 0 as well.
std::vector<std::uint8_t> ValidSpo2Readings(std::span<const SampleRecord> samples,
                                            const AnalysedSeconds& analysed);
// The same for one reading, in byte arithmetic so that a loop over many runs on many at once.
constexpr std::uint8_t ValidSpo2Reading(std::uint8_t spo2) {
  const auto aboveLow = static_cast<std::uint8_t>(spo2 - kValidSpo2Low);
  return aboveLow <= kValidSpo2High - kValidSpo2Low ? spo2 : std::uint8_t{0};
}

// The SpO2 of a recording as the desaturation detector and the nadir read it: 0 for a missing
// reading, a reading below 50 % and an artefact (spo2_artefacts.h), one byte a second side by side.
// The recording is also taken in chunks of kChunkLength seconds with the highest level held over
// two consecutive usable seconds and the lowest usable second of each, so that calm stretches can
// be passed over whole.
class UsableSpo2 {
 public:
  static constexpr int kChunkLength = 128;
  static constexpr std::uint8_t kNone = 255;  // a level where there is no usable second

  // `validSpo2` as ValidSpo2Readings gives it, with the seconds the edits leave out at 0; its
  // artefacts are set to 0 in place, and it is read from there for as long as this lives. The
  // artefact rule judges the readings as they came, `recorded` (the same before the edits), so that
  // an excluded stretch is no sensor gap; empty when nothing is left out.
  explicit UsableSpo2(std::span<std::uint8_t> validSpo2,
                      std::span<const std::uint8_t> recorded = {});

  int Count() const { return static_cast<int>(spo2_.size()); }
  // The valid seconds the artefact rule left out, in order.
  const std::vector<int>& Artefacts() const { return artefacts_; }
  // Each second's reading, 0 where it is missing or an artefact.
  std::span<const std::uint8_t> Readings() const { return spo2_; }
  // 0 when the second's reading is missing or an artefact.
  int At(int second) const { return spo2_[static_cast<std::size_t>(second)]; }
  // The first usable second from `begin` to before `end` at or below `level`; `end` without one.
  int NextAtOrBelow(int begin, int end, int level) const;
  // The lowest and the highest level held over a pair of consecutive seconds (the lower of the
  // two: 0 when one of them is not usable) among the pairs whose first second lies from `first`
  // to `last`; kNone and 0 without a pair.
  struct HeldLevels {
    int lowest = kNone;
    int highest = 0;
  };
  HeldLevels HeldBetween(int first, int last) const;
  // The lowest level held over two consecutive usable seconds (the higher of the two) from
  // `begin` to before `end`; kNone without two.
  int LowestHeld(int begin, int end) const;
  // The summed points by which the usable seconds from `begin` to before `end` lie below `level`.
  long long AreaBelow(int level, int begin, int end) const;
  // The highest level held over a pair of usable seconds starting in the chunk.
  int ChunkHeld(int chunk) const { return chunks_[static_cast<std::size_t>(chunk)].held; }
  // The lowest usable second of the chunk, kNone without one.
  int ChunkLow(int chunk) const { return chunks_[static_cast<std::size_t>(chunk)].low; }
  // The lowest level held over two consecutive usable seconds (the higher of the two); the
  // lowest single usable second when no two are consecutive; 0 without any.
  int HeldNadir() const;
  // The first second that holds HeldNadir (the first of its two seconds); -1 without one.
  int NadirSecond() const;

 private:
  struct Chunk {
    std::uint8_t held = 0;
    std::uint8_t low = kNone;
    std::uint8_t nadir = kNone;  // the lowest higher second of a usable pair starting in it
  };

  bool SummariseCalm(int chunk);
  std::vector<int> LeaveOutArtefacts(std::vector<int> chunks,
                                     std::span<const std::uint8_t> recorded);
  void Summarise(int chunk);

  std::span<std::uint8_t> spo2_;
  std::vector<Chunk> chunks_;
  std::vector<int> artefacts_;
};

}  // namespace nivarel
