#pragma once

#include <stdlib.h>

#include <array>
#include <optional>
#include <string>

namespace nivarel::testing {

// The locale variables that decide measurement units, set for one test and put back as they
// were afterwards. An empty value leaves the variable unset.
class MeasurementLocaleEnv {
 public:
  MeasurementLocaleEnv(const char* lang, const char* lcMeasurement = "", const char* lcAll = "") {
    const std::array<const char*, 3> values = {lang, lcMeasurement, lcAll};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (const char* before = ::getenv(kNames[i])) saved_[i] = before;
      if (*values[i] == '\0') {
        ::unsetenv(kNames[i]);
      } else {
        ::setenv(kNames[i], values[i], 1);
      }
    }
  }
  ~MeasurementLocaleEnv() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  MeasurementLocaleEnv(const MeasurementLocaleEnv&) = delete;
  MeasurementLocaleEnv& operator=(const MeasurementLocaleEnv&) = delete;

 private:
  static constexpr std::array<const char*, 3> kNames = {"LANG", "LC_MEASUREMENT", "LC_ALL"};
  std::array<std::optional<std::string>, 3> saved_;
};

}  // namespace nivarel::testing
