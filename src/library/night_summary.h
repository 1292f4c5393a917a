#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "analysis/clinical_figures.h"
#include "store/patient_file.h"

namespace nivarel {

// What one recording file tells of its night: the format that read it, the clock of its first
// and last sample ("YYYY-MM-DD hh:mm:ss"), the patient name it carries and the clinical figures
// `nivarel-cli analyse` gives for it.
struct NightSummary {
  std::string format;
  std::string start;
  std::string end;
  std::string patientName;
  int samples = 0;
  ClinicalFigures clinical;
};

// The night in `path` read as the viewer opens it (`patients` gives a .dat file its patient), or
// the reason it could not be read.
std::variant<NightSummary, std::string> SummariseNight(const std::filesystem::path& path,
                                                       const PatientFile& patients);

}  // namespace nivarel
