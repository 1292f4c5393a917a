#include "views/view_text.h"

#include "store/sample_time_text.h"

namespace nivarel::views {

std::string IntText(int value) {
  return std::to_string(value);
}

std::array<std::string, 4> RecordEndTexts(const RecordingStore& store) {
  const int count = store.g_nSampleCount;
  if (count <= 0) return {};
  const SampleRecord& first = store.g_Samples[0];
  const SampleRecord& last = store.g_Samples[count - 1];
  return {SampleDateText(first), SampleTimeText(first), SampleDateText(last), SampleTimeText(last)};
}

}  // namespace nivarel::views
