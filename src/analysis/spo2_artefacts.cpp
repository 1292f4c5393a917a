#include "analysis/spo2_artefacts.h"

#include <algorithm>
#include <cstdlib>

namespace nivarel {
namespace {

// The readings with 0 for every second outside the recording.
class Readings {
 public:
  explicit Readings(std::span<const std::uint8_t> spo2) : spo2_(spo2) {}

  int Count() const { return static_cast<int>(spo2_.size()); }
  int At(int second) const {
    return second >= 0 && second < Count() ? spo2_[static_cast<std::size_t>(second)] : 0;
  }
  bool Jump(int from, int to) const {
    return std::abs(At(from) - At(to)) > kPlausibleSpo2PointsPerSecond;
  }

  // A neighbour judges a run alone only when the second beyond it bears it out.
  bool BorneOut(int neighbour, int beyond) const {
    return At(beyond) != 0 && !Jump(neighbour, beyond);
  }

  // Whether the run whose lowest and highest readings are `low` and `high`, between the seconds
  // `before` and `after`, lies beyond the plausible rate from its neighbours.
  bool IsArtefactRun(int before, int after, int low, int high) const {
    const int left = At(before);
    const int right = At(after);
    const int rate = kPlausibleSpo2PointsPerSecond;
    if (left != 0 && right != 0) {
      return std::min(left, right) - high > rate || low - std::max(left, right) > rate;
    }
    if (left != 0) return left - high > rate && BorneOut(before, before - 1);
    if (right != 0) return right - high > rate && BorneOut(after, after + 1);
    return false;
  }

  // Whether the `second` begins kSteadySeconds valid seconds within kSteadySpo2Range points.
  bool Steady(int second) const {
    int low = 255;
    int high = 0;
    for (int s = second; s < second + kSteadySeconds; ++s) {
      const int spo2 = At(s);
      if (spo2 == 0) return false;
      low = std::min(low, spo2);
      high = std::max(high, spo2);
    }
    return high - low <= kSteadySpo2Range;
  }

  // Whether the valid `second` follows kSettlingGapSeconds seconds without a valid reading.
  bool AfterLongGap(int second) const {
    if (second < kSettlingGapSeconds) return false;
    for (int s = second - kSettlingGapSeconds; s < second; ++s) {
      if (At(s) != 0) return false;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> spo2_;
};

// Every run of up to kMaxArtefactRunSeconds valid seconds from `first` on that is an artefact.
void FindRunsFrom(const Readings& spo2, int first, std::vector<int>& artefacts) {
  int low = 255;
  int high = 0;
  const int last = std::min(first + kMaxArtefactRunSeconds, spo2.Count()) - 1;
  for (int second = first; second <= last && spo2.At(second) != 0; ++second) {
    low = std::min(low, spo2.At(second));
    high = std::max(high, spo2.At(second));
    if (spo2.IsArtefactRun(first - 1, second + 1, low, high)) {
      for (int s = first; s <= second; ++s) artefacts.push_back(s);
    }
  }
}

// The settling from the valid `first` after a long gap to the first steady second.
void FindSettlingFrom(const Readings& spo2, int first, std::vector<int>& artefacts) {
  const int end = std::min(first + kMaxSettlingSeconds, spo2.Count());
  for (int second = first; second < end && !spo2.Steady(second); ++second) {
    if (spo2.At(second) != 0) artefacts.push_back(second);
  }
}

}  // namespace

void FindSpo2Artefacts(std::span<const std::uint8_t> validSpo2, int begin, int end,
                       std::vector<int>& artefacts) {
  const Readings spo2(validSpo2);
  for (int second = begin; second < end; ++second) {
    if (spo2.At(second) == 0) continue;
    const bool afterGap = spo2.At(second - 1) == 0;
    if (afterGap || spo2.Jump(second - 1, second)) FindRunsFrom(spo2, second, artefacts);
    if (afterGap && spo2.AfterLongGap(second)) FindSettlingFrom(spo2, second, artefacts);
  }
}

std::vector<bool> Spo2ArtefactMask(std::span<const std::uint8_t> validSpo2) {
  std::vector<int> artefacts;
  FindSpo2Artefacts(validSpo2, 0, static_cast<int>(validSpo2.size()), artefacts);
  std::vector<bool> mask(validSpo2.size(), false);
  for (const int second : artefacts) mask[static_cast<std::size_t>(second)] = true;
  return mask;
}

}  // namespace nivarel
