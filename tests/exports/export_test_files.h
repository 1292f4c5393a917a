#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/recording_store.h"

namespace nivarel {

// A fresh, empty folder for one test's files.
inline std::filesystem::path FreshTestFolder(const std::string& name) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / ("exports_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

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
