#include <cstddef>
#include <cstdint>
#include <span>

#include "store/dat_file.h"
#include "store/recording_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto recording = nivarel::DecodeDatFile(std::span(data, size));
  if (recording && recording->samples.size() > static_cast<std::size_t>(nivarel::kMaxSamples)) {
    __builtin_trap();
  }
  return 0;
}
