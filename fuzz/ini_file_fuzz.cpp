#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "store/file_io.h"
#include "store/settings.h"

// Reads every key from a settings file holding the input bytes, then writes one key and checks
// that it reads back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                            ("fuzz_nivarel_" + std::to_string(getpid()) + ".ini");
  if (!nivarel::WriteFileReplacing(path, std::span(data, size))) return 0;
  const nivarel::Settings settings(path);
  for (const auto& key :
       {nivarel::kSaturationsHigh, nivarel::kSaturationsLow, nivarel::kPrHigh, nivarel::kPrLow,
        nivarel::kDesaturationsEvent, nivarel::kPulseEvent, nivarel::kUnitSetup}) {
    settings.Read(key);
  }
  if (settings.ReadDefaultCom().size() > 9) __builtin_trap();
  if (settings.Write(nivarel::kPulseEvent, 17) && settings.Read(nivarel::kPulseEvent) != 17) {
    __builtin_trap();
  }
  return 0;
}
