#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "analysis/clinical_figures.h"
#include "store/patient_file.h"

namespace nivarel {

// What one recording file tells of its night: the format that read it, the clock of its first
// and last sample ("YYYY-MM-DD hh:mm:ss"), the patient name it carries and its clinical figures
// with the night's edits applied (the sidecar beside the recording or in the user's data folder).
struct NightSummary {
  std::string contentHash;  // SHA-256 of the file's bytes
  std::uint64_t fileBytes = 0;
  std::string editsHash;   // AnalysisEditsHash of the edits applied (no edits: of none)
  std::string editsFault;  // why a sidecar found was not applied; empty when none was refused
  std::string format;
  std::string start;
  std::string end;
  std::string patientName;
  int samples = 0;
  ClinicalFigures clinical;
};

// The night in `path` read as the viewer opens it (`patients` gives a .dat file its patient), or
// the reason it could not be read. The edits are looked for in `userDataFolder` too. Setting
// `stop` (from another thread) ends the reading soon with the reason "can't open the file".
std::variant<NightSummary, std::string> SummariseNight(const std::filesystem::path& path,
                                                       const PatientFile& patients,
                                                       const std::filesystem::path& userDataFolder,
                                                       const std::atomic<bool>* stop = nullptr);

}  // namespace nivarel
