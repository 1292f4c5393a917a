#include "analysis/usable_spo2.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "analysis/byte_flags.h"
#include "analysis/clinical_figures.h"
#include "analysis/night_columns.h"
#include "analysis/spo2_artefacts.h"

namespace nivarel {
namespace {

static_assert(
    [] {
      for (int spo2 = 0; spo2 < 256; ++spo2) {
        const auto reading = static_cast<std::uint8_t>(spo2);
        if (ValidSpo2Reading(reading) != (IsValidSpo2(spo2) ? reading : 0)) return false;
      }
      return true;
    }(),
    "ValidSpo2Reading keeps exactly the valid readings");

std::uint8_t Apart(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(std::max(a, b) - std::min(a, b));
}

// The lowest reading from the lowest LessOne of them: kNone without one.
std::uint8_t PlusOne(std::uint8_t lessOne) {
  return lessOne == 255 ? lessOne : static_cast<std::uint8_t>(lessOne + 1);
}

}  // namespace

std::vector<std::uint8_t> ValidSpo2Readings(std::span<const SampleRecord> samples) {
  std::vector<std::uint8_t> spo2(samples.size());
  std::uint8_t* const out = spo2.data();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[i] = ValidSpo2Reading(samples[i].bySpo2);
  }
  return spo2;
}

std::vector<std::uint8_t> ValidSpo2Readings(std::span<const SampleRecord> samples,
                                            const AnalysedSeconds& analysed) {
  std::vector<std::uint8_t> spo2(samples.size(), 0);
  for (const SecondSpan& span : analysed.spans) {
    for (int second = span.begin; second < span.end; ++second) {
      spo2[static_cast<std::size_t>(second)] =
          ValidSpo2Reading(samples[static_cast<std::size_t>(second)].bySpo2);
    }
  }
  return spo2;
}

// A calm chunk takes its figures straight from its readings: no artefact can begin in it (though
// a settling may reach into it). The other chunks are looked at second by second, and every chunk
// an artefact touches takes its figures once every artefact is known.
UsableSpo2::UsableSpo2(std::span<std::uint8_t> validSpo2, std::span<const std::uint8_t> recorded)
    : spo2_(validSpo2), chunks_((spo2_.size() + kChunkLength - 1) / kChunkLength) {
  std::vector<int> rough;
  for (int chunk = 0; chunk < static_cast<int>(chunks_.size()); ++chunk) {
    if (!SummariseCalm(chunk)) rough.push_back(chunk);
  }
  for (const int chunk : LeaveOutArtefacts(
           rough, recorded.empty() ? std::span<const std::uint8_t>(spo2_) : recorded)) {
    Summarise(chunk);
  }
}

// Taken a block at a time in loops of fixed length, which run on all of a block at once: a
// reading's LessOne lies below `level` exactly then.
int UsableSpo2::NextAtOrBelow(int begin, int end, int level) const {
  constexpr int kBlock = std::tuple_size_v<SixteenFlags>;
  const std::uint8_t* const spo2 = spo2_.data();
  const auto atMost = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
  int second = begin;
  for (; second + kBlock <= end; second += kBlock) {
    SixteenFlags found;
    for (int i = 0; i < kBlock; ++i) found[i] = LessOne(spo2[second + i]) < atMost;
    const std::uint32_t bits = FlagBits(found);
    if (bits != 0) return second + std::countr_zero(bits);
  }
  while (second < end && (spo2[second] == 0 || spo2[second] > level)) ++second;
  return second;
}

UsableSpo2::HeldLevels UsableSpo2::HeldBetween(int first, int last) const {
  const std::uint8_t* const spo2 = spo2_.data();
  std::uint8_t lowest = kNone;
  std::uint8_t highest = 0;
  for (int second = first; second <= last; ++second) {
    const std::uint8_t here = spo2[second];
    const std::uint8_t next = spo2[second + 1];
    const std::uint8_t held = std::min(here, next);
    lowest = std::min(lowest, held);
    highest = std::max(highest, held);
  }
  return {lowest, highest};
}

int UsableSpo2::LowestHeld(int begin, int end) const {
  const std::uint8_t* const spo2 = spo2_.data();
  std::uint8_t nadir = kNone;  // less one
  for (int second = begin; second + 1 < end; ++second) {
    nadir = std::min(nadir, std::max(LessOne(spo2[second]), LessOne(spo2[second + 1])));
  }
  return PlusOne(nadir);
}

long long UsableSpo2::AreaBelow(int level, int begin, int end) const {
  const std::uint8_t* const spo2 = spo2_.data();
  long long area = 0;
  for (int second = begin; second < end; ++second) {
    area += spo2[second] != 0 ? level - spo2[second] : 0;
  }
  return area;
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

// The chunks tell where the nadir lies: only the first chunk that holds it is read.
int UsableSpo2::NadirSecond() const {
  const int nadir = HeldNadir();
  if (nadir == 0) return -1;
  const auto holds = [&](auto level) {
    return std::ranges::find_if(chunks_, [&](const Chunk& c) { return (c.*level) == nadir; });
  };
  const auto pairChunk = holds(&Chunk::nadir);
  if (pairChunk != chunks_.end()) {
    const int begin = static_cast<int>(pairChunk - chunks_.begin()) * kChunkLength;
    for (int second = begin;; ++second) {
      const int here = At(second);
      const int next = At(second + 1);
      if (here != 0 && next != 0 && std::max(here, next) == nadir) return second;
    }
  }
  const int begin = static_cast<int>(holds(&Chunk::low) - chunks_.begin()) * kChunkLength;
  return NextAtOrBelow(begin, Count(), nadir);
}

// The chunk's figures when every second of it is steady: the seconds from the one before it to
// the one after it are all valid, and none differs from the next by more than the plausible rate
// (so no artefact begins in it). False, with nothing changed, otherwise. Written
// without branches on the readings, so that it runs on many at once.
bool UsableSpo2::SummariseCalm(int chunk) {
  const int begin = chunk * kChunkLength;
  if (begin < 1 || begin + kChunkLength >= Count()) return false;
  const std::uint8_t* const spo2 = spo2_.data() + begin;
  std::uint8_t change = Apart(spo2[-1], spo2[0]);
  std::uint8_t low = kNone;
  std::uint8_t held = 0;
  std::uint8_t nadir = kNone;
  for (int i = 0; i < kChunkLength; ++i) {
    const std::uint8_t here = spo2[i];
    const std::uint8_t next = spo2[i + 1];
    const std::uint8_t lower = std::min(here, next);
    const std::uint8_t higher = std::max(here, next);
    change = std::max(change, static_cast<std::uint8_t>(higher - lower));
    low = std::min(low, here);
    held = std::max(held, lower);
    nadir = std::min(nadir, higher);
  }
  if (std::min(spo2[-1], low) == 0 || change > kPlausibleSpo2PointsPerSecond) return false;
  chunks_[static_cast<std::size_t>(chunk)] = Chunk{.held = held, .low = low, .nadir = nadir};
  return true;
}

// Every artefact is found on the readings as they came before any is set to 0. Returns the
// chunks to summarise: the rough ones and those whose pairs an artefact touches.
// A chunk calm here is calm in `recorded` too, which has no more seconds at 0.
std::vector<int> UsableSpo2::LeaveOutArtefacts(std::vector<int> chunks,
                                               std::span<const std::uint8_t> recorded) {
  std::vector<int>& artefacts = artefacts_;
  for (const int chunk : chunks) {
    FindSpo2Artefacts(recorded, chunk * kChunkLength, std::min((chunk + 1) * kChunkLength, Count()),
                      artefacts);
  }
  std::erase_if(artefacts, [&](int second) { return At(second) == 0; });
  std::ranges::sort(artefacts);
  artefacts.erase(std::unique(artefacts.begin(), artefacts.end()), artefacts.end());
  for (const int second : artefacts) {
    spo2_[static_cast<std::size_t>(second)] = 0;
    chunks.push_back(second / kChunkLength);
    if (second > 0) chunks.push_back((second - 1) / kChunkLength);
  }
  std::ranges::sort(chunks);
  chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
  return chunks;
}

// The figures of a chunk that is not calm, once its artefacts are set to 0.
void UsableSpo2::Summarise(int chunk) {
  const int begin = chunk * kChunkLength;
  const int end = std::min(begin + kChunkLength, Count());
  const int pairsEnd = std::min(end, Count() - 1);  // the recording's last second begins none
  const std::uint8_t* const spo2 = spo2_.data();
  std::uint8_t low = kNone;  // less one
  for (int second = begin; second < end; ++second) low = std::min(low, LessOne(spo2[second]));
  chunks_[static_cast<std::size_t>(chunk)] = Chunk{
      .held = static_cast<std::uint8_t>(HeldBetween(begin, pairsEnd - 1).highest),
      .low = PlusOne(low),
      .nadir = static_cast<std::uint8_t>(LowestHeld(begin, pairsEnd + 1)),
  };
}

}  // namespace nivarel
