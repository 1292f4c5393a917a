#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nivarel {

// The artefact rule: valid SpO2 seconds (50–100 %) that are no reading of the blood. The README
// gives the thresholds with their reasons. The rule reads each second's SpO2 as
// ValidSpo2Readings gives it (0 where there is no valid reading: missing, below 50 %, or left out
// of the analysis) and judges every second on the readings as they came.
//
// A run of up to kMaxArtefactRunSeconds valid seconds that all lie more than
// kPlausibleSpo2PointsPerSecond away from the valid second on each side of it, on the same side
// of both, was entered and left by changes no blood makes in one second. Beside a second without
// a valid reading a run below the other side is judged by that side alone, when that side's
// second and the one beyond it agree within the same rate.
inline constexpr int kPlausibleSpo2PointsPerSecond = 4;
inline constexpr int kMaxArtefactRunSeconds = 30;
// After at least kSettlingGapSeconds without a valid reading the sensor settles: the valid
// seconds from the first one on are artefacts until the first of kSteadySeconds consecutive
// valid seconds within kSteadySpo2Range points of each other, and at most kMaxSettlingSeconds
// seconds after the gap.
inline constexpr int kSettlingGapSeconds = 5;
inline constexpr int kSteadySeconds = 10;
inline constexpr int kSteadySpo2Range = 3;
inline constexpr int kMaxSettlingSeconds = 30;

// The artefacts among the seconds from `begin` to before `end` where a run or a settling may
// begin (a run may reach up to kMaxArtefactRunSeconds beyond `end`, a settling up to
// kMaxSettlingSeconds), appended to `artefacts` in no particular order and possibly twice.
// Every artefact begins where the readings change by more than the plausible rate, or after a
// second without a valid reading, so a stretch without either can be passed over.
void FindSpo2Artefacts(std::span<const std::uint8_t> validSpo2, int begin, int end,
                       std::vector<int>& artefacts);

// Whether each second is an artefact, for the whole recording.
std::vector<bool> Spo2ArtefactMask(std::span<const std::uint8_t> validSpo2);

}  // namespace nivarel
