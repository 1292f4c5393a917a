#include "analysis/usable_spo2.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "analysis/desaturations.h"

namespace nivarel {
namespace {

// How far from a second the artefact rule must look when no reading is missing: the run's other
// second and its neighbour (the second beyond counts only beside a missing one).
constexpr int kArtefactReach = kMaxArtefactSeconds;

// The seconds a calm chunk's readings are taken from: its own, the one after it (its last pair's
// second) and those within the rule's reach on either side, rounded up to a multiple of 16.
constexpr std::size_t kCalmSpan = 80;
static_assert(kCalmSpan >= UsableSpo2::kChunkLength + 1 + 2 * kArtefactReach);

}  // namespace

// A chunk none of whose seconds can be an artefact (every second valid and within the plausible
// rate of the seconds the rule looks at around it) takes its figures straight from its readings.
// The other chunks are looked at second by second once every artefact is known.
UsableSpo2::UsableSpo2(std::span<const SampleRecord> samples)
    : samples_(samples),
      count_(static_cast<int>(samples.size())),
      chunks_((samples.size() + kChunkLength - 1) / kChunkLength) {
  std::vector<int> rough;
  for (int chunk = 0; chunk < static_cast<int>(chunks_.size()); ++chunk) {
    if (!SummariseCalm(chunk)) {
      LeaveOutArtefacts(chunk);
      rough.push_back(chunk);
    }
  }
  for (const int chunk : rough) SummariseRough(chunk);
}

int UsableSpo2::Held(int second) const {
  return second + 1 < count_ ? std::min(At(second), At(second + 1)) : 0;
}

int UsableSpo2::NextAtOrBelow(int begin, int end, int level) const {
  const SampleRecord* const samples = samples_.data();
  int second = begin;
  while (second < end && samples[second].bySpo2 > level) ++second;
  return second;
}

int UsableSpo2::HeldNadir() const {
  std::uint8_t nadir = kNone;
  std::uint8_t low = kNone;
  for (const Chunk& chunk : chunks_) {
    nadir = std::min(nadir, chunk.nadir);
    low = std::min(low, chunk.low);
  }
  return nadir != kNone ? nadir : low != kNone ? low : 0;
}

// Whether the valid second `second` cannot be an artefact: the seconds the rule looks at around
// it all lie in the recording, are valid and within the plausible rate of it.
bool UsableSpo2::Plausible(int second) const {
  if (second < kArtefactReach || second + kArtefactReach >= count_) return false;
  const int spo2 = samples_[static_cast<std::size_t>(second)].bySpo2;
  for (int k = second - kArtefactReach; k <= second + kArtefactReach; ++k) {
    const int other = samples_[static_cast<std::size_t>(k)].bySpo2;
    if (!IsValidSpo2(other) || std::abs(other - spo2) > kPlausibleSpo2PointsPerSecond) return false;
  }
  return true;
}

// The chunk's figures from its readings, when none of its seconds nor the one after it can be an
// artefact: all the seconds the rule looks at are valid and no two of them within its reach of
// each other differ by more than the plausible rate. False, with nothing changed, otherwise.
// Written without branches on the readings, on a copy of them, so that it runs on many at once.
bool UsableSpo2::SummariseCalm(int chunk) {
  const int begin = chunk * kChunkLength;
  if (begin < kArtefactReach || begin - kArtefactReach + static_cast<int>(kCalmSpan) > count_) {
    return false;
  }
  // The seconds from kArtefactReach before the chunk on, the last repeated past the span.
  std::array<std::uint8_t, kCalmSpan + kArtefactReach> spo2{};
  for (std::size_t i = 0; i < kCalmSpan; ++i) {
    spo2[i] = samples_[static_cast<std::size_t>(begin - kArtefactReach) + i].bySpo2;
  }
  for (std::size_t i = kCalmSpan; i < spo2.size(); ++i) spo2[i] = spo2[kCalmSpan - 1];
  std::uint8_t low = kNone;
  std::uint8_t high = 0;
  std::uint8_t change = 0;
  for (std::size_t i = 0; i < kCalmSpan; ++i) {
    const std::uint8_t here = spo2[i];
    const std::uint8_t next = spo2[i + 1];
    const std::uint8_t second = spo2[i + 2];
    low = std::min(low, here);
    high = std::max(high, here);
    const auto nextApart = static_cast<std::uint8_t>(std::max(here, next) - std::min(here, next));
    const auto secondApart =
        static_cast<std::uint8_t>(std::max(here, second) - std::min(here, second));
    change = std::max(change, std::max(nextApart, secondApart));
  }
  if (low < kValidSpo2Low || high > kValidSpo2High || change > kPlausibleSpo2PointsPerSecond) {
    return false;
  }
  std::uint8_t held = 0;
  std::uint8_t nadir = kNone;
  low = kNone;
  for (std::size_t i = kArtefactReach; i < kArtefactReach + kChunkLength; ++i) {
    const std::uint8_t here = spo2[i];
    const std::uint8_t next = spo2[i + 1];
    held = std::max(held, std::min(here, next));
    nadir = std::min(nadir, std::max(here, next));
    low = std::min(low, here);
  }
  chunks_[static_cast<std::size_t>(chunk)] =
      Chunk{.held = held, .low = low, .nadir = nadir, .complete = true};
  return true;
}

void UsableSpo2::LeaveOutArtefacts(int chunk) {
  const int begin = chunk * kChunkLength;
  const int end = std::min(begin + kChunkLength, count_);
  for (int second = begin; second < end; ++second) {
    if (!Plausible(second) && IsSpo2Artefact(samples_, second)) {
      artefacts_.push_back(second);
      chunks_[static_cast<std::size_t>(chunk)].artefacts = true;
    }
  }
}

void UsableSpo2::SummariseRough(int chunk) {
  Chunk& c = chunks_[static_cast<std::size_t>(chunk)];
  const int begin = chunk * kChunkLength;
  const int end = std::min(begin + kChunkLength, count_);
  int next = At(begin);
  c.complete = end - begin == kChunkLength;
  for (int second = begin; second < end; ++second) {
    const int spo2 = next;
    c.complete &= spo2 != 0;
    next = second + 1 < count_ ? At(second + 1) : 0;
    const int held = std::min(spo2, next);
    c.held = static_cast<std::uint8_t>(std::max<int>(c.held, held));
    if (held != 0)
      c.nadir = static_cast<std::uint8_t>(std::min<int>(c.nadir, std::max(spo2, next)));
    if (spo2 != 0) c.low = static_cast<std::uint8_t>(std::min<int>(c.low, spo2));
  }
}

}  // namespace nivarel
