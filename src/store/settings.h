#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "store/ini_file.h"

namespace nivarel {

struct IntSettingKey {
  const char* name;
  int defaultValue;
  // Where set, the value of a key never written follows the user's locale instead.
  int (*localeDefault)() = nullptr;
};

struct IntSetting {
  IntSettingKey key;
  int value;
};

inline constexpr IntSettingKey kSaturationsHigh{"SaturationsHigh", 94};
inline constexpr IntSettingKey kSaturationsLow{"SaturationsLow", 88};
inline constexpr IntSettingKey kPrHigh{"PrHigh", 150};
inline constexpr IntSettingKey kPrLow{"PrLow", 60};
inline constexpr IntSettingKey kDesaturationsEvent{"DesaturationsEvent", 4};
inline constexpr IntSettingKey kPulseEvent{"PulseEvent", 6};
// The unit system of a user who never chose one: metric (1) where the locale measures in metric,
// otherwise British (0), the dialog's first choice.
int UnitSetupOfLocale();
inline constexpr IntSettingKey kUnitSetup{"UnitSetup", 0, &UnitSetupOfLocale};
// The review page's SpO2 axis: 0 automatic (from below the night's nadir), 1 classic 0-100.
inline constexpr IntSettingKey kReviewSpo2Axis{"ReviewSpo2Axis", 0};

inline constexpr const char* kDefaultComKey = "DefaultCOM";
inline constexpr const char* kPortKey = "port";
inline constexpr const char* kSettingsSection = "setup";
inline constexpr const char* kSettingsFileName = "./Nivarel.ini";

// The settings file, read at the moment a value is needed; nothing is cached. The file is
// relative to the current directory.
class Settings {
 public:
  explicit Settings(std::filesystem::path file = kSettingsFileName) : ini_(std::move(file)) {}

  int Read(const IntSettingKey& key) const;
  // A file that could not be written is as it was.
  WriteResult Write(const IntSettingKey& key, int value) const;
  // Several values in one write of the file: all are kept or none.
  WriteResult Write(std::span<const IntSetting> values) const;

  // The remembered port, at most 9 characters.
  std::string ReadDefaultCom() const;
  WriteResult WriteString(std::string_view key, std::string_view value) const;

  const std::filesystem::path& path() const { return ini_.path(); }

 private:
  IniFile ini_;
};

}  // namespace nivarel
