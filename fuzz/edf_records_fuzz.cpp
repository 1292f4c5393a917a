// The EDF reader on data records behind a fixed header: the first byte chooses one of the
// headers of edf_record_headers.h, the rest are the data records, annotations and all.
#include <cstddef>
#include <cstdint>
#include <span>

#include "edf_record_headers.h"
#include "formats/edf_night.h"
#include "night_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto headers = [] {
    std::vector<std::vector<std::uint8_t>> all;
    for (const auto& layout : nivarel::fuzz::EdfRecordLayouts()) {
      all.push_back(nivarel::fuzz::EdfRecordHeader(layout));
    }
    return all;
  }();
  if (size == 0) return 0;
  std::vector<std::uint8_t> file = headers[data[0] % headers.size()];
  file.insert(file.end(), data + 1, data + size);
  CheckNight(nivarel::ReadEdf(file));
  return 0;
}
