#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "store/edits_sidecar.h"

// Parses the bytes as a sidecar; what parses is written again and must read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = nivarel::ParseSidecar(std::span(data, size));
  const auto* sidecar = std::get_if<nivarel::ParsedSidecar>(&parsed);
  if (!sidecar) return 0;
  const std::string text =
      nivarel::FormatSidecar(sidecar->edits, sidecar->recording, "N.dat", {sidecar->saved, "u"});
  const auto again = nivarel::ParseSidecar(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  const auto* same = std::get_if<nivarel::ParsedSidecar>(&again);
  if (!same || !(same->edits == sidecar->edits) || !(same->recording == sidecar->recording)) {
    __builtin_trap();
  }
  return 0;
}
