#include "store/recording_store.h"

#include <gtest/gtest.h>

namespace nivarel {
namespace {

SampleRecord Sample(int id, int second) {
  SampleRecord s;
  s.byId = static_cast<std::uint8_t>(id);
  s.bySecond = static_cast<std::uint8_t>(second);
  return s;
}

void Download(RecordingStore& store, int id, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(store.AppendIdSample(Sample(id, i)));
}

TEST(RecordingStore, StartsEmptyWithTheDefaultTitle) {
  RecordingStore store;
  EXPECT_EQ(store.g_nSampleCount, 0);
  EXPECT_EQ(store.g_Samples.size(), static_cast<std::size_t>(kMaxSamples));
  EXPECT_EQ(store.g_strReportTitle, "ReportTitle");
  EXPECT_EQ(store.g_Patient, PatientRecord{});
}

TEST(RecordingStore, SelectRecordingPutsSamplesOldestFirstForEveryDeviceType) {
  struct Case {
    int deviceType;
    bool reversed;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true}, Case{11, true},
                       Case{0, false}, Case{5, false}}) {
    RecordingStore store;
    store.g_nDeviceType = c.deviceType;
    Download(store, 9, 3);
    ASSERT_TRUE(store.SelectRecording(9));
    EXPECT_EQ(store.g_nSampleCount, 3);
    EXPECT_EQ(store.g_Patient.nId, 9);
    const int first = c.reversed ? 2 : 0;
    EXPECT_EQ(store.g_Samples[0].bySecond, first) << "type " << c.deviceType;
    EXPECT_EQ(store.g_Samples[2].bySecond, 2 - first) << "type " << c.deviceType;
  }
}

TEST(RecordingStore, SelectRecordingOfAnIdWithoutDataShowsNothing) {
  RecordingStore store;
  Download(store, 1, 2);
  store.SelectRecording(1);
  EXPECT_TRUE(store.SelectRecording(128));
  EXPECT_EQ(store.g_nSampleCount, 0);
  EXPECT_EQ(store.g_Patient.nId, 128);
  for (int id : {0, 129, -1}) EXPECT_FALSE(store.SelectRecording(id)) << id;
}

TEST(RecordingStore, PerIdBuffersGrowWithTheSamplesUpToTheirCapacityAndNeverOverflow) {
  RecordingStore store;
  EXPECT_EQ(store.g_pIdSamples[4].capacity(), 0u);
  Download(store, 5, 1);
  EXPECT_LE(store.g_pIdSamples[4].capacity(), 1024u);
  Download(store, 5, kIdBufferCapacity - 1);
  EXPECT_EQ(store.g_pIdSamples[4].capacity(), static_cast<std::size_t>(kIdBufferCapacity));
  EXPECT_FALSE(store.AppendIdSample(Sample(5, 0)));
  EXPECT_EQ(store.g_nIdSampleCount[4], kIdBufferCapacity);
  EXPECT_FALSE(store.AppendIdSample(Sample(0, 0)));
  EXPECT_FALSE(store.AppendIdSample(Sample(200, 0)));
}

TEST(RecordingStore, ClearAllDataEmptiesEverythingButTheTitle) {
  RecordingStore store;
  Download(store, 3, 10);
  store.SelectRecording(3);
  store.g_IdState[2].bPatientStored = 1;
  store.g_nViewPage = 4;
  store.g_strReportTitle = "Clinic";
  store.ClearAllData();
  EXPECT_EQ(store.g_nSampleCount, 0);
  EXPECT_EQ(store.g_Samples[0], SampleRecord{});
  EXPECT_EQ(store.g_pIdSamples[2].capacity(), 0u);
  EXPECT_EQ(store.g_nIdSampleCount[2], 0);
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 0);
  EXPECT_EQ(store.g_Patient, PatientRecord{});
  EXPECT_EQ(store.g_nViewPage, 0);
  EXPECT_EQ(store.g_strReportTitle, "Clinic");
}

}  // namespace
}  // namespace nivarel
