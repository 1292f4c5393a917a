// EDF files read by MNE (Debian's python3-mne), a reader independent of ours: the generator's
// files and our own export must hold for it the labels, rates, start and values they hold for us.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "analysis/analysis_results.h"
#include "analysis/clinical_figures.h"
#include "demo_recording.h"
#include "foreign_nights.h"
#include "formats/edf_export.h"
#include "formats/edf_night.h"
#include "store/file_io.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using demo::EdfValue;

// The exit status that ReadWithMne takes to mean MNE is absent, so the test is skipped instead of
// failed; any other nonzero status fails it.
constexpr int kMneMissing = 77;

// One channel as the dump lists it: its label, its samples a second, and its values as doubles, so
// rounding happens only where the values are compared.
struct MneSignal {
  std::string label;
  double rate = 0;
  std::vector<double> values;
};

// An annotation's onset in seconds from the recording's start, with its text.
struct MneAnnotation {
  double onset = 0;
  std::string text;
};

// What MNE finds in a file, as dump_edf.py prints it.
struct MneFile {
  std::string start;
  std::vector<MneSignal> signals;
  std::vector<MneAnnotation> annotations;
};

// Reads the dump line by line and acts on its first word. "start" keeps the rest of the line.
// "signal" reads the rate, the count and the label, then takes the next line as exactly that many
// values. "annotation" reads an onset and a text. Lines with any other first word are skipped. For
// example, "signal 25 15000 SpO2" followed by a line of numbers gives a 25 Hz signal with 15000
// values.
MneFile ParseDump(const std::string& dump) {
  MneFile file;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "start") {
      // Skipping the blank after the keyword keeps the start text whole, including the space
      // between date and time.
      std::getline(words >> std::ws, file.start);
    } else if (kind == "signal") {
      // The signal is appended before it is filled, so signals keep the file's order, which the
      // tests match index by index against the layout.
      MneSignal& signal = file.signals.emplace_back();
      std::size_t count = 0;
      words >> signal.rate >> count;
      // The label is read last with getline so that labels with spaces, such as "EEG Fpz-Cz" or
      // "Oxygen saturation", stay whole.
      std::getline(words >> std::ws, signal.label);
      // The values sit on their own line after the signal's line, so the outer stream is advanced
      // here.
      std::getline(lines, line);
      std::istringstream values(line);
      // The vector always has the announced count, so the size checks in the tests compare the
      // count the dump declared against the rate.
      signal.values.resize(count);
      for (double& value : signal.values) values >> value;
    } else if (kind == "annotation") {
      MneAnnotation& annotation = file.annotations.emplace_back();
      words >> annotation.onset;
      std::getline(words >> std::ws, annotation.text);
    }
  }
  return file;
}

// Runs dump_edf.py on `path`; nullopt when MNE is not installed.
std::optional<MneFile> ReadWithMne(const std::filesystem::path& path) {
  // The script's path comes from the EDF_READER_SCRIPT macro, and the EDF file is its only
  // argument.
  const auto result = testing::RunProcess({"/usr/bin/python3", EDF_READER_SCRIPT, path.string()});
  if (result.exitCode == kMneMissing) return std::nullopt;
  // A failed run reports its stderr, but the output is still parsed, so the later checks also show
  // what was read.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return ParseDump(result.out);
}

// Takes a copy, so sorting leaves the caller's samples in order. With an even count the two middle
// values are averaged: {96, 97} gives 96.5, which lround rounds to 97. The vector must not be
// empty; PerSecond calls this only when first < end.
int RoundedMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  const double median =
      values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return static_cast<int>(std::lround(median));
}

// One value a second from a signal at `rate` samples a second: the rounded median of the
// second's samples, or the last sample before a second without one; values outside the valid
// range become 0.
std::vector<int> PerSecond(const MneSignal& signal, std::size_t seconds, bool (*valid)(int)) {
  std::vector<int> perSecond;
  for (std::size_t s = 0; s < seconds; ++s) {
    // Second s covers sample indices from ceil(s*rate) up to, but not including, ceil((s+1)*rate).
    // At 25 Hz, second 3 is samples 75 to 99. At 3 Hz, second 1 is samples 3 to 5.
    const auto first = static_cast<std::size_t>(std::ceil(static_cast<double>(s) * signal.rate));
    const auto end = static_cast<std::size_t>(std::ceil(static_cast<double>(s + 1) * signal.rate));
    const auto from = signal.values.begin() + static_cast<std::ptrdiff_t>(first);
    // At 0.25 Hz, second 1 runs from ceil(0.25)=1 to ceil(0.5)=1, which is empty. It falls back to
    // sample floor(1*0.25)=0, the one held since second 0.
    const int value =
        first < end
            ? RoundedMedian(
                  std::vector<double>(from, from + static_cast<std::ptrdiff_t>(end - first)))
            : static_cast<int>(std::lround(
                  signal.values[static_cast<std::size_t>(static_cast<double>(s) * signal.rate)]));
    // The checks below expect 0 for such seconds, both in the generator's expected samples and in
    // our reader's records.
    perSecond.push_back(valid(value) ? value : 0);
  }
  return perSecond;
}

// Produces "YYYY-MM-DD hh:mm:ss", the form compared with the start MNE reports; snprintf truncates
// if the fields print wider than that.
std::string Printed(const DemoTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string Printed(const SampleRecord& s) {
  // The record keeps its year as an offset from 2000, so byYear 24 prints as 2024.
  return Printed(DemoTime{2000 + s.byYear, s.byMonth, s.byDay, s.byHour, s.byMinute, s.bySecond});
}

// Compares value for value, naming the first second that differs.
void ExpectSameValues(const std::vector<int>& mne, const std::vector<int>& expected) {
  // The sizes are asserted first so that mismatch never reads past the end of expected. The
  // streamed message is only evaluated when the check fails, so differs.first is dereferenced only
  // when it points at an element.
  ASSERT_EQ(mne.size(), expected.size());
  const auto differs = std::mismatch(mne.begin(), mne.end(), expected.begin());
  EXPECT_TRUE(differs.first == mne.end()) << "second " << (differs.first - mne.begin()) << ": "
                                          << *differs.first << " instead of " << *differs.second;
}

// Pulls one byte field out of every record through a member pointer such as &SampleRecord::bySpo2,
// widened to int to compare with PerSecond's output.
std::vector<int> Values(const std::vector<SampleRecord>& samples,
                        std::uint8_t SampleRecord::*value) {
  std::vector<int> values;
  for (const SampleRecord& sample : samples) values.push_back(sample.*value);
  return values;
}

// A night plan and the layout the generator writes it in; the name goes into SCOPED_TRACE.
struct CrossCheckCase {
  std::string name;
  demo::NightPlan plan;
  demo::EdfLayout layout;
};

// plus chooses EDF+ over plain EDF. recordSeconds is a data record's length, and each signal's
// rate is its samples per record divided by it, as the test asserts.
demo::EdfLayout Layout(bool plus, int recordSeconds, std::vector<demo::EdfSignalLayout> signals) {
  demo::EdfLayout layout;
  layout.plus = plus;
  layout.recordSeconds = recordSeconds;
  layout.signalLayouts = std::move(signals);
  return layout;
}

std::vector<CrossCheckCase> Cases() {
  // Ten minutes from 2023-12-31 23:55:00 run past midnight into a new year.
  const demo::NightPlan night{{2023, 12, 31, 23, 55, 0}, 1, demo::MixedReadings(600, 41)};
  // One sample each 4 seconds: each reading held for its 4 seconds.
  demo::NightPlan slow = night;
  for (std::size_t i = 0; i < slow.readings.size(); ++i) {
    // i / 4 * 4 rounds down to a multiple of 4, so readings 4 to 7 all copy reading 4.
    slow.readings[i] = slow.readings[i / 4 * 4];
  }
  // SpO2 and Pulse plus eight kOther channels make the ten signals of the second case. For the
  // kOther channels the test checks only the label, the rate and the value count.
  std::vector<demo::EdfSignalLayout> wide = {{"SpO2", EdfValue::kSpo2, 25},
                                             {"Pulse", EdfValue::kPulse, 25, 0, 300, -3000, 3000}};
  for (const char* other : {"EEG Fpz-Cz", "EOG", "EMG", "Resp", "Flow", "Snore", "Pos", "Leg"}) {
    wide.push_back({other, EdfValue::kOther, 25, -500, 500, -32768, 32767});
  }
  // Rates come to 1/1, 25/1, 1/4 = 0.25 and 30/10 = 3 samples a second.
  return {
      {"EDF, 1 Hz", night,
       Layout(false, 1, {{"SpO2", EdfValue::kSpo2, 1}, {"Pulse", EdfValue::kPulse, 1}})},
      {"EDF+C, 10 signals at 25 Hz", night, Layout(true, 1, wide)},
      {"EDF+C, a sample each 4 seconds", slow,
       Layout(true, 4, {{"SaO2", EdfValue::kSpo2, 1}, {"PR", EdfValue::kPulse, 1}})},
      {"EDF+C, 3 Hz on a scaled range", night,
       Layout(true, 10,
              {{"Oxygen saturation", EdfValue::kSpo2, 30, 0, 102.3, 0, 1023},
               {"Pulse rate", EdfValue::kPulse, 30, 0, 300, -3000, 3000}})},
  };
}

// GTEST_SKIP returns from the whole test, so without MNE every case is skipped at the first one.
TEST(EdfCrossCheck, TheGeneratorsFilesReadTheSameInMneAsInOurReader) {
  testing::TempDir dir;
  for (const CrossCheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto bytes = demo::EdfFile(c.plan, c.layout);
    // Each case replaces the same file, since the cases run one after another.
    ASSERT_TRUE(WriteFileReplacing(dir / "night.edf", bytes));
    const auto mne = ReadWithMne(dir / "night.edf");
    if (!mne) GTEST_SKIP() << "python3-mne is not installed";
    const auto expected = demo::ExpectedSamples(c.plan);
    const ReadOutcome ours = ReadEdf(bytes);
    ASSERT_TRUE(std::holds_alternative<ReadNight>(ours));
    const auto& read = std::get<ReadNight>(ours).samples;

    EXPECT_EQ(mne->start, Printed(c.plan.start));
    ASSERT_EQ(mne->signals.size(), c.layout.signalLayouts.size());
    const std::size_t seconds = c.plan.readings.size();
    for (std::size_t i = 0; i < c.layout.signalLayouts.size(); ++i) {
      const demo::EdfSignalLayout& layout = c.layout.signalLayouts[i];
      const MneSignal& signal = mne->signals[i];
      SCOPED_TRACE(layout.label);
      // "Oxygen saturation" has 17 characters, so MNE reports its first 16, "Oxygen saturatio".
      EXPECT_EQ(signal.label, layout.label.substr(0, 16)) << "the label field's width";
      // An exact floating-point comparison is fine here because each rate is an exact quotient,
      // such as 30 / 10 = 3.0.
      EXPECT_EQ(signal.rate, static_cast<double>(layout.samplesPerRecord) / c.layout.recordSeconds);
      // For example, 600 seconds at 0.25 Hz give 150 values, and at 25 Hz they give 15000.
      ASSERT_EQ(signal.values.size(), static_cast<std::size_t>(signal.rate * seconds));
      // SpO2 and pulse are each checked against both the generator's plan and our reader, so all
      // three readings must agree.
      if (layout.value == EdfValue::kSpo2) {
        ExpectSameValues(PerSecond(signal, seconds, IsValidSpo2),
                         Values(expected, &SampleRecord::bySpo2));
        ExpectSameValues(PerSecond(signal, seconds, IsValidSpo2),
                         Values(read, &SampleRecord::bySpo2));
      } else if (layout.value == EdfValue::kPulse) {
        ExpectSameValues(PerSecond(signal, seconds, IsValidPulseRate),
                         Values(expected, &SampleRecord::byPulseRate));
        ExpectSameValues(PerSecond(signal, seconds, IsValidPulseRate),
                         Values(read, &SampleRecord::byPulseRate));
      }
    }
  }
}

// Our export as MNE reads it: both signals at 1 Hz from the first sample's time, every sample's
// value, the last record's filling after it, and "Recording ends" where the samples end.
TEST(EdfCrossCheck, OurExportReadsInMneAsItReadsBackInOurReader) {
  testing::TempDir dir;
  // 150 samples from the leap day 2024-02-29 at 23:59:00, so the recording runs into March.
  std::vector<SampleRecord> samples = MakeDemoRecording(4, 150, DemoTime{2024, 2, 29, 23, 59, 0});
  // Zero readings in the middle check that 0 comes through both readers unchanged.
  samples[20].bySpo2 = 0;
  samples[21].byPulseRate = 0;
  ASSERT_TRUE(
      ExportEdf(Recording{samples, PatientRecord{}, "t"}, AnalysisResults{}, dir / "export.edf"));
  const auto mne = ReadWithMne(dir / "export.edf");
  if (!mne) GTEST_SKIP() << "python3-mne is not installed";
  const auto bytes = ReadRegularFile(dir / "export.edf", 1 << 20);
  ASSERT_TRUE(bytes);
  const ReadOutcome ours = ReadEdf(*bytes);
  ASSERT_TRUE(std::holds_alternative<ReadNight>(ours));
  const auto& read = std::get<ReadNight>(ours).samples;
  // Our reader returns exactly the exported samples, without the last record's filling.
  ASSERT_EQ(read.size(), samples.size());

  EXPECT_EQ(mne->start, Printed(samples.front()));
  EXPECT_EQ(Printed(read.front()), Printed(samples.front()));
  ASSERT_EQ(mne->signals.size(), 2u);
  const std::pair<const char*, std::uint8_t SampleRecord::*> signals[] = {
      {"SpO2", &SampleRecord::bySpo2}, {"Pulse rate", &SampleRecord::byPulseRate}};
  for (std::size_t i = 0; i < 2; ++i) {
    const MneSignal& signal = mne->signals[i];
    SCOPED_TRACE(signal.label);
    EXPECT_EQ(signal.label, signals[i].first);
    EXPECT_EQ(signal.rate, 1.0);
    // 150 samples round up to 180, three whole records of 60.
    ASSERT_EQ(signal.values.size(), 180u);
    std::vector<int> values;
    for (const double value : signal.values) values.push_back(static_cast<int>(std::lround(value)));
    std::vector<int> expected = Values(samples, signals[i].second);
    EXPECT_EQ(Values(read, signals[i].second), expected);
    // The 30 seconds after the last sample must read 0 in MNE.
    expected.resize(180, 0);
    ExpectSameValues(values, expected);
  }
  const auto ends = std::find_if(mne->annotations.begin(), mne->annotations.end(),
                                 [](const MneAnnotation& a) { return a.text == "Recording ends"; });
  ASSERT_NE(ends, mne->annotations.end());
  // 150 is the second just after the last sample, which is at second 149.
  EXPECT_EQ(ends->onset, 150.0);
}

}  // namespace
}  // namespace nivarel
