#include "store/settings.h"

#include <vector>

#include "store/measurement_locale.h"

namespace nivarel {

namespace {
constexpr std::size_t kDefaultComBufferSize = 10;
}

int UnitSetupOfLocale() {
  return LocaleMeasuresInMetric(MeasurementLocaleName()) ? 1 : 0;
}

int Settings::Read(const IntSettingKey& key) const {
  const int fallback = key.localeDefault != nullptr ? key.localeDefault() : key.defaultValue;
  return ini_.ReadInt(kSettingsSection, key.name, fallback);
}

WriteResult Settings::Write(const IntSettingKey& key, int value) const {
  return ini_.WriteString(kSettingsSection, key.name, std::to_string(value));
}

WriteResult Settings::Write(std::span<const IntSetting> values) const {
  std::vector<IniEntry> entries;
  for (const IntSetting& setting : values) {
    entries.push_back({setting.key.name, std::to_string(setting.value)});
  }
  return ini_.Write(kSettingsSection, entries);
}

std::string Settings::ReadDefaultCom() const {
  return ini_.ReadString(kSettingsSection, kDefaultComKey, "", kDefaultComBufferSize);
}

WriteResult Settings::WriteString(std::string_view key, std::string_view value) const {
  return ini_.WriteString(kSettingsSection, key, value);
}

}  // namespace nivarel
