// One reader of another program's nights on whole files: built once per format, with READER
// and RECOGNISES naming its functions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/csv_nights.h"
#include "formats/edf_night.h"
#include "formats/file_formats.h"
#include "formats/ring_file.h"
#include "night_checks.h"

// A file the format does not recognise by its start is never read as a night.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool recognised =
      nivarel::RECOGNISES(bytes.first(std::min(size, nivarel::kRecognitionBytes)));
  const nivarel::ReadOutcome outcome = nivarel::READER(bytes);
  CheckNight(outcome);
  if (!recognised && std::holds_alternative<nivarel::ReadNight>(outcome)) __builtin_trap();
  return 0;
}
