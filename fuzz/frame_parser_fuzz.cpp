// Data frames from the device: the byte-wise parser and the decoding of its sample groups.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/frame_parser.h"

namespace {

struct CountingSink final : nivarel::FrameSink {
  explicit CountingSink(int type) : deviceType(type) {}
  int deviceType;
  std::array<int, 128> samplesPerId{};
  int frames = 0;
  bool StoreGroup(std::span<const std::uint8_t, nivarel::kGroupSize> group) override {
    ++samplesPerId[nivarel::DecodeSampleGroup(group, deviceType).byId];
    return true;
  }
  void FrameComplete() override { ++frames; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CountingSink sink(data[0] % 12);
  nivarel::FrameParser parser(sink);
  parser.Parse({data + 1, size - 1});
  return 0;
}
