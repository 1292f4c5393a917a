#include "store/recording_store.h"

#include <algorithm>

namespace nivarel {
namespace {

// Room for about one data frame (at most 523 sample groups): an ID that a corrupt frame names
// once costs a few kilobytes, not a full buffer of about 3 MB.
constexpr std::size_t kFirstIdBufferSize = 512;

}  // namespace

RecordingStore::RecordingStore() : g_Samples(kMaxSamples) {}

void RecordingStore::ClearAllData() {
  std::fill(g_Samples.begin(), g_Samples.end(), SampleRecord{});
  g_nSampleCount = 0;
  motion.clear();
  signalsRead.clear();
  g_Patient = PatientRecord{};
  for (auto& buffer : g_pIdSamples) std::vector<SampleRecord>().swap(buffer);
  g_nIdSampleCount.fill(0);
  g_IdState.fill(IdState{});
  g_nViewPage = 0;
}

bool DeliversNewestFirst(int deviceType) {
  return deviceType == 1 || deviceType == 3 || deviceType == 4 || deviceType == 11;
}

bool RecordingStore::SelectRecording(int id) {
  if (!IsTableId(id)) return false;
  const int count = g_nIdSampleCount[id - 1];
  const SampleRecord* buffer = g_pIdSamples[id - 1].data();
  g_nSampleCount = count;
  motion.clear();
  signalsRead.clear();
  g_Patient.nId = id;
  if (g_nSampleCount == 0) return true;
  if (DeliversNewestFirst(g_nDeviceType)) {
    std::reverse_copy(buffer, buffer + count, g_Samples.begin());
  } else {
    std::copy(buffer, buffer + count, g_Samples.begin());
  }
  return true;
}

bool RecordingStore::AppendIdSample(const SampleRecord& sample) {
  if (!IsTableId(sample.byId)) return false;
  const int index = sample.byId - 1;
  auto& buffer = g_pIdSamples[index];
  if (g_nIdSampleCount[index] >= kIdBufferCapacity) return false;
  if (buffer.size() == buffer.capacity()) {
    // Doubling, but never past the capacity: a full ID holds exactly kIdBufferCapacity samples.
    const std::size_t grown = std::max<std::size_t>(kFirstIdBufferSize, buffer.capacity() * 2);
    buffer.reserve(std::min<std::size_t>(grown, kIdBufferCapacity));
  }
  buffer.push_back(sample);
  ++g_nIdSampleCount[index];
  return true;
}

void RecordingStore::ReplaceSamples(const std::vector<SampleRecord>& samples,
                                    std::vector<std::uint8_t> levels) {
  const auto count = std::min<std::size_t>(samples.size(), kMaxSamples);
  std::copy_n(samples.begin(), count, g_Samples.begin());
  g_nSampleCount = static_cast<std::int32_t>(count);
  if (levels.size() < count) levels.clear();
  levels.resize(levels.empty() ? 0 : count);
  motion = std::move(levels);
  signalsRead.clear();
}

}  // namespace nivarel
