/*
 * Checks the EDF export by reading its files back with EDFlib's reader: the header fields, each
 * signal's digital samples and every annotation. EdfNight fills a store with a fixed patient and
 * demo samples starting 2010-05-28 22:15:30. ExpectReadBackWhole rebuilds the annotation strings
 * expected from the held SpO2 events, the found desaturations and pulse rises, and the edits. It
 * compares them as sorted lists with what EDFlib returns. Further tests cover crowded records, a
 * desaturation's depth, which start dates are refused, a motion channel, and a recording without
 * samples.
 */
#include "formats/edf_export.h"

#include <edflib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/desaturations.h"
#include "analysis/pulse_rises.h"
#include "analysis/statistics.h"
#include "demo_recording.h"
#include "formats/edf_night.h"
#include "store/file_io.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// Opens a file with EDFlib's own reader and closes it when the test is done with it.
class EdfReader {
 public:
  explicit EdfReader(const std::filesystem::path& path) {
    // EDFLIB_READ_ALL_ANNOTATIONS loads every annotation, including the end marker; a return of 0
    // means the file opened.
    opened_ = edfopen_file_readonly(path.c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS) == 0;
  }
  ~EdfReader() {
    // header.handle is only closed when the open succeeded.
    if (opened_) edfclose_file(header.handle);
  }
  bool opened() const { return opened_; }

  // Reads all of one signal's samples in one call, sized by smp_in_file. A negative result becomes
  // an empty vector, which the callers' size checks then report.
  std::vector<int> Samples(int signal) {
    std::vector<int> values(static_cast<std::size_t>(header.signalparam[signal].smp_in_file));
    const int got = edfread_digital_samples(header.handle, signal, static_cast<int>(values.size()),
                                            values.data());
    values.resize(static_cast<std::size_t>(std::max(got, 0)));
    return values;
  }

  // Public so that tests read header fields such as the signal parameters directly.
  edf_hdr_struct header{};

 private:
  bool opened_ = false;
};

// nId 3 and nGender 1 come back as patient code "3" and gender "Female". The samples are copied
// into the store's fixed array, so count must fit in it; this holds for the 518400 used below.
std::unique_ptr<RecordingStore> EdfNight(int count) {
  auto store = std::make_unique<RecordingStore>();
  store->g_Patient.nId = 3;
  SetFieldText(store->g_Patient.szName, "Smith");
  store->g_Patient.nGender = 1;
  const auto samples = MakeDemoRecording(3, count, DemoTime{2010, 5, 28, 22, 15, 30});
  std::copy(samples.begin(), samples.end(), store->g_Samples.begin());
  store->g_nSampleCount = count;
  return store;
}

// Every sample and every event as EDFlib reads them back; the seconds of the last record after
// the last sample read 0.
void ExpectReadBackWhole(const RecordingStore& store, const AnalysisResults& results,
                         const std::filesystem::path& path, const NightEdits& edits = {}) {
  const int count = store.g_nSampleCount;
  // Rounds up to whole 60-second records: 7261 samples give (7261 + 59) / 60 = 122 records, the
  // last holding one sample.
  const int records = (count + 59) / 60;
  EdfReader edf(path);
  ASSERT_TRUE(edf.opened());
  const edf_hdr_struct& h = edf.header;
  EXPECT_EQ(h.filetype, EDFLIB_FILETYPE_EDFPLUS);
  ASSERT_EQ(h.edfsignals, 2);
  EXPECT_EQ(h.datarecords_in_file, records);
  EXPECT_EQ(h.datarecord_duration, 60 * EDFLIB_TIME_DIMENSION);
  EXPECT_EQ(std::string(h.patient_name), "Smith");
  EXPECT_EQ(std::string(h.patientcode), "3");
  EXPECT_EQ(std::string(h.gender), "Female");
  EXPECT_EQ((std::vector{h.startdate_year, h.startdate_month, h.startdate_day, h.starttime_hour,
                         h.starttime_minute, h.starttime_second}),
            (std::vector{2010, 5, 28, 22, 15, 30}));
  const std::pair<std::string, std::string> signals[] = {{"SpO2", "%"}, {"Pulse rate", "bpm"}};
  for (int signal = 0; signal < 2; ++signal) {
    SCOPED_TRACE(signals[signal].first);
    const edf_param_struct& p = h.signalparam[signal];
    // Only the prefix is compared, since the EDF header fields are padded with spaces.
    EXPECT_EQ(std::string(p.label).substr(0, signals[signal].first.size()), signals[signal].first);
    EXPECT_EQ(std::string(p.physdimension).substr(0, signals[signal].second.size()),
              signals[signal].second);
    EXPECT_EQ(p.smp_in_datarecord, 60);
    const std::vector<int> values = edf.Samples(signal);
    ASSERT_EQ(values.size(), 60u * static_cast<std::size_t>(records));
    for (int k = 0; k < count; ++k) {
      const SampleRecord& s = store.g_Samples[k];
      ASSERT_EQ(values[k], signal == 0 ? s.bySpo2 : s.byPulseRate) << k;
    }
    // Filled seconds of the last record read 0; for 7261 samples that is indices 7261 to 7319.
    for (int k = count; k < 60 * records; ++k) ASSERT_EQ(values[k], 0) << k;
  }

  // Each annotation is written as "onset+duration text" in whole seconds, for example "100+10 SpO2
  // desaturation".
  std::vector<std::string> expected;
  for (const EventNode& e : results.spo2Events) {
    expected.push_back(std::to_string(e.nStart) + "+" + std::to_string(e.nLength) +
                       " SpO2 desaturation");
  }
  for (const Desaturation& d :
       FindDesaturations(DisplayedRecording(store).samples, AnalysisEditsOf(edits))) {
    expected.push_back(std::to_string(d.startSecond) + "+" + std::to_string(d.durationSeconds) +
                       " Desaturation " + std::to_string(d.depth) + "%");
  }
  // The pulse events are the pulse rises, not the pulse events of the analysis page.
  for (const PulseRise& r :
       FindPulseRises(DisplayedRecording(store).samples, AnalysisEditsOf(edits))) {
    expected.push_back(std::to_string(r.startSecond) + "+" + std::to_string(r.durationSeconds) +
                       " Pulse rise " + std::to_string(r.rise) + " bpm");
  }
  // Markers without a duration come back with duration_l of -1, hence "+-1".
  if (edits.lightsOff)
    expected.push_back(std::to_string(edits.lightsOff->second) + "+-1 Lights off");
  if (edits.lightsOn) expected.push_back(std::to_string(edits.lightsOn->second) + "+-1 Lights on");
  for (const ExcludedStretch& s : edits.excluded) {
    expected.push_back(std::to_string(s.start) + "+" + std::to_string(s.end - s.start) +
                       " Excluded from analysis: " + s.reason);
  }
  // When the samples fill whole records, as 7200 does, no end marker is expected.
  if (count % 60 != 0)
    expected.push_back(std::to_string(count) + "+-1 Recording ends");  // no duration
  std::vector<std::string> found;
  for (int n = 0; n < h.annotations_in_file; ++n) {
    edf_annotation_struct annotation{};
    ASSERT_EQ(edf_get_annotation(h.handle, n, &annotation), 0);
    // Integer division truncates the onset and duration to whole seconds, matching the
    // whole-second values built above.
    found.push_back(std::to_string(annotation.onset / EDFLIB_TIME_DIMENSION) + "+" +
                    std::to_string(annotation.duration_l / EDFLIB_TIME_DIMENSION) + " " +
                    annotation.annotation);
  }
  // Sorting both lists ignores the order in which the records carry the annotations.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST(EdfExport, EdflibReadsBackSignalsHeaderAndEvents) {
  const testing::TempDir dir;
  // Whole minutes, a last record with one sample, and 144 hours: the longest recording.
  for (const int count : {7200, 7261, 518400}) {
    SCOPED_TRACE(count);
    const auto store = EdfNight(count);
    AnalysisResults results;
    // Each kind of event must be present, or a missing kind of annotation would go unnoticed.
    ComputeStatistics(DisplayedRecording(*store).samples, AnalysisThresholds{}, results);
    ASSERT_FALSE(results.spo2Events.empty());
    ASSERT_FALSE(results.prEvents.empty());
    ASSERT_FALSE(FindDesaturations(DisplayedRecording(*store).samples).empty());
    ASSERT_FALSE(FindPulseRises(DisplayedRecording(*store).samples).empty());
    ASSERT_TRUE(ExportEdf(DisplayedRecording(*store), results, dir / "r.edf"));
    ExpectReadBackWhole(*store, results, dir / "r.edf");
    if (count == 518400) {
      // At 2 bytes a sample, the two signals alone take 2 × 2 × 518400 = 2,073,600 bytes. The
      // bound leaves under 2 MB for the header and annotations.
      EXPECT_LT(std::filesystem::file_size(dir / "r.edf"), 4'000'000u);
    }
  }
}

// The desaturations follow the night's edits, which are annotated themselves; a reason's control
// characters cannot break the annotation list.
TEST(EdfExport, AnnotationsFollowTheNightsEdits) {
  const testing::TempDir dir;
  const auto store = EdfNight(7261);
  AnalysisResults results;
  ComputeStatistics(DisplayedRecording(*store).samples, AnalysisThresholds{}, results);
  NightEdits edits;
  const EditStamp stamp{"2026-12-14T21:00:00Z", "anna"};
  // Lights off at second 600 and on at 6000, with seconds 2000 to 3000 excluded as "probe off".
  ASSERT_TRUE(SetLightsOff(edits, 600, stamp));
  ASSERT_TRUE(SetLightsOn(edits, 6000, stamp));
  ASSERT_TRUE(ExcludeStretch(edits, 2000, 3000, "probe off", stamp));
  // Makes sure the edits change the desaturations, so the read-back shows whether the export
  // followed them.
  ASSERT_NE(FindDesaturations(DisplayedRecording(*store).samples, AnalysisEditsOf(edits)),
            FindDesaturations(DisplayedRecording(*store).samples));
  // The held results are not recomputed; only the derived desaturations and pulse rises follow the
  // edits.
  ASSERT_TRUE(ExportEdf(DisplayedRecording(*store, edits), results, dir / "r.edf"));
  ExpectReadBackWhole(*store, results, dir / "r.edf", edits);

  // The explicit length 7 keeps the embedded NUL and the "d" after it, which a plain C string
  // would drop.
  edits.excluded[0].reason = std::string(
      "a\x14"
      "b\x15"
      "c\0d",
      7);
  ASSERT_TRUE(ExportEdf(DisplayedRecording(*store, edits), results, dir / "r.edf"));
  // The file is expected to read back with each of the three control characters as a space.
  edits.excluded[0].reason = "a b c d";
  ExpectReadBackWhole(*store, results, dir / "r.edf", edits);
}

// More events than records: each record carries several of them.
TEST(EdfExport, EveryEventIsKeptWhenThereAreMoreEventsThanRecords) {
  const testing::TempDir dir;
  const auto store = EdfNight(600);
  AnalysisResults results;
  // 60 SpO2 events over 600 seconds, which is 10 records, so each record carries six of them.
  for (int k = 0; k < 60; ++k) {
    results.spo2Events.push_back({.nStart = 10 * k, .nLength = 10, .nMax = 95, .nMin = 90});
    results.prEvents.push_back({.nStart = 10 * k + 1, .nLength = 8, .nMax = 90, .nMin = 70});
  }
  ASSERT_TRUE(ExportEdf(DisplayedRecording(*store), results, dir / "many.edf"));
  ExpectReadBackWhole(*store, results, dir / "many.edf");
}

// A fall by 4 points held 12 seconds from second 60 is written as "Desaturation 4%".
TEST(EdfExport, DesaturationsAreAnnotatedWithTheirDepth) {
  const testing::TempDir dir;
  const auto store = EdfNight(150);
  // SpO2 is 92 for seconds 60 to 71 and 96 otherwise: 12 seconds, and 96 − 92 = 4 points.
  for (int k = 0; k < 150; ++k) store->g_Samples[k].bySpo2 = k >= 60 && k < 72 ? 92 : 96;
  AnalysisResults results;
  // No held events are passed, so only the derived annotations and the end marker can appear.
  ASSERT_TRUE(ExportEdf(DisplayedRecording(*store), results, dir / "dip.edf"));
  EdfReader edf(dir / "dip.edf");
  ASSERT_TRUE(edf.opened());
  // Then, as 150 seconds end inside the third record, where the recording ends.
  ASSERT_EQ(edf.header.annotations_in_file, 2);
  edf_annotation_struct annotation{};
  ASSERT_EQ(edf_get_annotation(edf.header.handle, 0, &annotation), 0);
  EXPECT_EQ(annotation.onset, 60 * EDFLIB_TIME_DIMENSION);
  EXPECT_EQ(annotation.duration_l, 12 * EDFLIB_TIME_DIMENSION);
  EXPECT_EQ(std::string(annotation.annotation), "Desaturation 4%");
  ASSERT_EQ(edf_get_annotation(edf.header.handle, 1, &annotation), 0);
  // Second 150 falls in the third record, which covers 120 to 179.
  EXPECT_EQ(annotation.onset, 150 * EDFLIB_TIME_DIMENSION);
  EXPECT_EQ(std::string(annotation.annotation), "Recording ends");
}

// A first sample whose time stamp is changed by `change`, and what EDF+ makes of it.
struct StartCase {
  const char* name;
  void (*change)(SampleRecord& first);
  std::optional<MessageId> refusal;
};

// Gives gtest the case's name in its output instead of the struct's bytes.
void PrintTo(const StartCase& start, std::ostream* out) {
  *out << start.name;
}

class EdfStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(EdfStart, OnlyRealDatesFrom1985To2084AreHeld) {
  const testing::TempDir dir;
  auto store = EdfNight(10);
  GetParam().change(store->g_Samples[0]);
  const auto recording = DisplayedRecording(*store);
  // A refusal is checked three ways: by EdfCannotHold, by ExportEdf's result, and by no file being
  // left behind.
  EXPECT_EQ(EdfCannotHold(recording), GetParam().refusal);
  EXPECT_EQ(ExportEdf(recording, AnalysisResults{}, dir / "r.edf").ok(), !GetParam().refusal);
  EXPECT_EQ(std::filesystem::exists(dir / "r.edf"), !GetParam().refusal);
}

// byYear counts from 2000. 84 gives 2084, the last year accepted; 12 gives 2012, so February 29
// exists; 90 gives 2090. The comma operator in each lambda sets every listed field.
INSTANTIATE_TEST_SUITE_P(
    Dates, EdfStart,
    ::testing::Values(
        StartCase{"LastDay2084",
                  [](SampleRecord& s) { s.byYear = 84, s.byMonth = 12, s.byDay = 31; },
                  std::nullopt},
        StartCase{"LeapDay", [](SampleRecord& s) { s.byYear = 12, s.byMonth = 2, s.byDay = 29; },
                  std::nullopt},
        StartCase{"Year2090", [](SampleRecord& s) { s.byYear = 90; },
                  MessageId::kEdfStartDateNotHeld},
        StartCase{"Month13", [](SampleRecord& s) { s.byMonth = 13; },
                  MessageId::kEdfStartDateNotHeld},
        StartCase{"Month0", [](SampleRecord& s) { s.byMonth = 0; },
                  MessageId::kEdfStartDateNotHeld},
        StartCase{"February30", [](SampleRecord& s) { s.byMonth = 2, s.byDay = 30; },
                  MessageId::kEdfStartDateNotHeld},
        StartCase{"Day0", [](SampleRecord& s) { s.byDay = 0; }, MessageId::kEdfStartDateNotHeld},
        StartCase{"Hour24", [](SampleRecord& s) { s.byHour = 24; },
                  MessageId::kEdfStartDateNotHeld},
        StartCase{"Second60", [](SampleRecord& s) { s.bySecond = 60; },
                  MessageId::kEdfStartDateNotHeld}),
    [](const auto& info) { return std::string(info.param.name); });

// A night that records motion keeps it as a third signal; EDFlib and our reader read it back.
TEST(EdfExport, ANightsMotionIsWrittenAsAThirdSignal) {
  const testing::TempDir dir;
  const int count = 130;
  const auto store = EdfNight(count);
  // k * 7 % 256 spreads the values over the byte range; for example, k = 37 gives 259 % 256 = 3.
  for (int k = 0; k < count; ++k) store->motion.push_back(static_cast<std::uint8_t>(k * 7 % 256));
  ASSERT_TRUE(ExportEdf(DisplayedRecording(*store), AnalysisResults{}, dir / "moved.edf"));

  EdfReader edf(dir / "moved.edf");
  ASSERT_TRUE(edf.opened());
  ASSERT_EQ(edf.header.edfsignals, 3);
  const edf_param_struct& motion = edf.header.signalparam[2];
  // The label is padded with spaces to the header field's 16 characters.
  EXPECT_EQ(std::string(motion.label), "Motion          ");
  EXPECT_EQ(motion.smp_in_datarecord, 60);
  EXPECT_EQ((std::vector{motion.phys_min, motion.phys_max}), (std::vector{0.0, 255.0}));
  // 130 samples round up to 180, three records of 60.
  std::vector<int> expected(store->motion.begin(), store->motion.end());
  expected.resize(180, 0);  // the last record filled with stillness
  EXPECT_EQ(edf.Samples(2), expected);
  const std::vector<int> spo2 = edf.Samples(0);
  for (int k = 0; k < count; ++k) ASSERT_EQ(spo2[k], store->g_Samples[k].bySpo2) << k;

  const auto bytes = ReadRegularFile(dir / "moved.edf", 1 << 20);
  ASSERT_TRUE(bytes);
  const ReadOutcome read = ReadEdf(*bytes);
  ASSERT_TRUE(std::holds_alternative<ReadNight>(read));
  EXPECT_EQ(std::get<ReadNight>(read).motion, store->motion);
}

TEST(EdfExport, ARecordingWithoutSamplesIsRefusedAndCreatesNothing) {
  const testing::TempDir dir;
  // A file needs at least one data record: EDF readers refuse one without.
  const auto store = EdfNight(0);
  const auto empty = DisplayedRecording(*store);
  EXPECT_EQ(EdfCannotHold(empty), MessageId::kEdfNoSamples);
  EXPECT_FALSE(ExportEdf(empty, AnalysisResults{}, dir / "empty.edf"));
  // The folder stays empty, so no partial file is left.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace nivarel
