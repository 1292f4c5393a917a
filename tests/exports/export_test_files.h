#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/recording_store.h"

namespace nivarel {

inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Patient 3, "Smith", female, 54 years, 170 cm, 65 kg stored in metric units.
inline void SetSmith(PatientRecord& patient) {
  patient.nId = 3;
  SetFieldText(patient.szName, "Smith");
  patient.nGender = 1;
  patient.nAge = 54;
  patient.fHeight = 170;
  patient.fWeight = 65;
  patient.nUnitSystem = 1;
}

}  // namespace nivarel
