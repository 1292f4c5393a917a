/*
 * Tests the night readers against files built by demo writers: three CSV dialects, the ring file,
 * and EDF and EDF+. Each file comes from a NightPlan, and the plan also gives the expected
 * one-per-second samples and motion. Corpus gathers many layouts, which two tests share. SamplesOf
 * and FaultOf unwrap the ReadOutcome variant and report the unexpected branch as a test failure,
 * so the test goes on. Other tests build faults by editing bytes with Overwrite and Replace.
 * EndlessSource streams data that never ends, to check that readers stop early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "foreign_nights.h"
#include "formats/byte_source.h"
#include "formats/csv_nights.h"
#include "formats/edf_night.h"
#include "formats/ring_file.h"
#include "formats/signal_names.h"

namespace nivarel {
namespace {

using demo::EdfLayout;
using demo::EdfValue;
using demo::NightPlan;

using Reader = ReadOutcome (*)(std::span<const std::uint8_t>);

// Copies the characters byte for byte, with no terminating zero.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// On a fault this records the fault's line and text and returns no samples. The following size
// comparison then fails, instead of std::get throwing.
std::vector<SampleRecord> SamplesOf(const ReadOutcome& outcome) {
  if (const auto* fault = std::get_if<ReadFault>(&outcome)) {
    ADD_FAILURE() << "line " << fault->line << ": " << fault->text;
    return {};
  }
  return std::get<ReadNight>(outcome).samples;
}

// A successful read yields a default ReadFault, so the caller's checks on line and text fail as
// well.
ReadFault FaultOf(const ReadOutcome& outcome) {
  if (const auto* fault = std::get_if<ReadFault>(&outcome)) return *fault;
  ADD_FAILURE() << "read without a fault";
  return {};
}

// Compares value for value, naming the first sample that differs.
void ExpectSameSamples(const std::vector<SampleRecord>& read,
                       const std::vector<SampleRecord>& expected) {
  // ASSERT leaves only this helper. The sizes must match before std::mismatch walks expected
  // alongside read.
  ASSERT_EQ(read.size(), expected.size());
  // Compares with SampleRecord's ==. An iterator short of read.end() gives the index of the first
  // differing sample.
  const auto differs = std::mismatch(read.begin(), read.end(), expected.begin());
  EXPECT_TRUE(differs.first == read.end()) << "sample " << (differs.first - read.begin());
}

// `text` written over `bytes` at `at`, the size unchanged.
void Overwrite(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  // If the text would run past the end, the assertion fails and nothing is written.
  ASSERT_LE(at + text.size(), bytes.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// `text` written over the first `from` in `bytes`.
void Replace(std::vector<std::uint8_t>& bytes, std::string_view from, std::string_view text) {
  // Only the first occurrence is overwritten, and a missing one fails the test.
  const auto found = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(found, bytes.end()) << from;
  Overwrite(bytes, static_cast<std::size_t>(found - bytes.begin()), text);
}

// The plan holds count readings, spacing seconds apart, with the seed choosing the mixed readings.
// It spans spacing × count seconds, e.g. 4 × 150 = 600.
NightPlan Plan(DemoTime start, int spacing, int count, std::uint32_t seed) {
  return {start, spacing, demo::MixedReadings(count, seed)};
}

// Ten minutes across midnight.
constexpr DemoTime kBeforeMidnight{2023, 12, 31, 23, 55, 0};

// Physical and digital ranges are both 0 to 255, so a stored value is the SpO2 itself.
demo::EdfSignalLayout Spo2Signal(int samples, std::string label = "SpO2") {
  return {std::move(label), EdfValue::kSpo2, samples, 0, 255, 0, 255};
}

// A pulse signal with physical range 0 to 300 stored over digital -3000 to 3000.
demo::EdfSignalLayout PulseSignal(int samples, std::string label = "Pulse") {
  return {std::move(label), EdfValue::kPulse, samples, 0, 300, -3000, 3000};
}

// Fields of EdfLayout not set here keep their defaults.
EdfLayout Layout(int recordSeconds, std::vector<demo::EdfSignalLayout> signals) {
  EdfLayout layout;
  layout.recordSeconds = recordSeconds;
  layout.signalLayouts = std::move(signals);
  return layout;
}

struct CorpusCase {
  std::string name;
  Reader read;
  std::vector<std::uint8_t> bytes;
  std::vector<SampleRecord> expected;
  // Compared with the reader's motion only when the read succeeds.
  std::vector<std::uint8_t> motion = {};  // empty: the format records none
};

std::vector<CorpusCase> Corpus() {
  std::vector<CorpusCase> cases;
  // Every CSV reader except the fingertip one is expected to give motion. The cast turns the
  // function name into a Reader pointer so the two can be compared.
  auto csv = [&](std::string name, Reader read, auto write, const NightPlan& plan,
                 demo::CsvStyle style) {
    const bool motion = read != static_cast<Reader>(ReadFingertipCsv);
    cases.push_back({std::move(name), read, Bytes(write(demo::RowsOf(plan), style)),
                     demo::ExpectedSamples(plan),
                     motion ? demo::ExpectedMotion(plan) : std::vector<std::uint8_t>{}});
  };
  // Each plan spans 600 seconds (4 × 150, 2 × 300, 1 × 600) from five minutes before midnight.
  // Each has its own seed, so the plans do not share readings.
  const NightPlan every4 = Plan(kBeforeMidnight, 4, 150, 1);
  const NightPlan every2 = Plan(kBeforeMidnight, 2, 300, 2);
  const NightPlan every1 = Plan(kBeforeMidnight, 1, 600, 3);
  // {} keeps every CsvStyle option at its default.
  csv("phone app, 24-hour day-first, LF, 4 s", ReadPhoneAppCsv, demo::PhoneAppCsv, every4, {});
  csv("phone app, 12-hour month name, CRLF, BOM, reminders, 2 s", ReadPhoneAppCsv,
      demo::PhoneAppCsv, every2,
      {.crlf = true, .byteOrderMark = true, .extraColumns = true, .twelveHour = true});
  csv("desktop app, CRLF, 4 s", ReadDesktopAppCsv, demo::DesktopAppCsv, every4, {.crlf = true});
  csv("desktop app, BOM, 2 s", ReadDesktopAppCsv, demo::DesktopAppCsv, every2,
      {.byteOrderMark = true});
  csv("fingertip, ISO dates, 1 s", ReadFingertipCsv, demo::FingertipCsv, every1, {});
  csv("fingertip, month-first dates, CRLF, 1 s", ReadFingertipCsv, demo::FingertipCsv, every1,
      {.crlf = true, .monthFirst = true});
  // The header forms seen in the field.
  csv("older desktop app: no units, no trailing comma, unquoted 24-hour times", ReadDesktopAppCsv,
      demo::DesktopAppCsv, every4, {.noUnits = true});
  csv("desktop app, every field quoted, units after a blank", ReadDesktopAppCsv,
      demo::DesktopAppCsv, every2, {.spacedUnits = true, .quoted = true});
  csv("desktop app, columns reversed, a column of notes", ReadDesktopAppCsv, demo::DesktopAppCsv,
      every4, {.shuffled = true});
  csv("phone app, \"- -\" for no reading, reminders, columns reversed", ReadPhoneAppCsv,
      demo::PhoneAppCsv, every4, {.extraColumns = true, .shuffled = true, .spacedNoReading = true});
  csv("phone app, quoted, CRLF", ReadPhoneAppCsv, demo::PhoneAppCsv, every2,
      {.crlf = true, .quoted = true});
  csv("fingertip, no units, quoted, columns reversed", ReadFingertipCsv, demo::FingertipCsv, every1,
      {.noUnits = true, .quoted = true, .shuffled = true});

  // The ring files give motion, so the plan's expected motion is passed.
  cases.push_back({"ring file version 3, 4 s", ReadRingFile, demo::RingFile(every4, 3),
                   demo::ExpectedSamples(every4), demo::ExpectedMotion(every4)});
  // A 2-second device repeats each record.
  NightPlan repeated = every2;
  // For i = 1, 3, 5, … each odd reading copies the one before it, so the readings come in equal
  // pairs.
  for (std::size_t i = 1; i < repeated.readings.size(); i += 2) {
    repeated.readings[i] = repeated.readings[i - 1];
  }
  cases.push_back({"ring file version 5, 2 s repeated", ReadRingFile, demo::RingFile(repeated, 5),
                   demo::ExpectedSamples(repeated), demo::ExpectedMotion(repeated)});

  auto edf = [&](std::string name, const NightPlan& plan, EdfLayout layout,
                 std::vector<std::uint8_t> motion = {}) {
    cases.push_back({std::move(name), ReadEdf, demo::EdfFile(plan, layout),
                     demo::ExpectedSamples(plan), std::move(motion)});
  };
  // Plain EDF without the "+" layout: 1-second records, one sample per signal.
  EdfLayout plain = Layout(1, {Spo2Signal(1), PulseSignal(1)});
  plain.plus = false;
  edf("EDF, 1 Hz in 1-second records", every1, plain);
  // 2-second records of 50 samples per signal make 25 Hz. The signals are added below.
  EdfLayout wide = Layout(2, {});
  wide.patient = "MCH-0234567 F 02-MAY-1951 Haagse_Harry";
  // Eight unrelated signals, each over the full 16-bit digital range.
  for (const char* other : {"EEG Fpz-Cz", "EOG", "EMG", "Resp", "Flow", "Snore", "Pos", "Leg"}) {
    wide.signalLayouts.push_back({other, EdfValue::kOther, 50, -500, 500, -32768, 32767});
  }
  // The SpO2 signal is placed at index 3, among the others, with blanks and lower case in its
  // label. The pulse signal goes last, making ten signals.
  wide.signalLayouts.insert(wide.signalLayouts.begin() + 3, Spo2Signal(50, " spo2 "));
  wide.signalLayouts.push_back(PulseSignal(50, "HR"));
  edf("EDF+C, 25 Hz, 10 signals, labels with blanks and letter case", every1, wide);
  // One sample every 4 seconds: the readings hold for 4 seconds.
  NightPlan slow = every1;
  // i / 4 * 4 rounds down to a multiple of 4, e.g. i = 5 gives 4, so each reading holds for four
  // seconds.
  for (std::size_t i = 0; i < slow.readings.size(); ++i)
    slow.readings[i] = slow.readings[i / 4 * 4];
  edf("EDF+C, one sample in each 4-second record", slow,
      Layout(4, {Spo2Signal(1, "SaO2"), PulseSignal(1, "PR")}));
  // A home sleep-study recorder: an averaged "Saturation" at 3 Hz beside a beat-to-beat one
  // that must not be taken.
  edf("EDF+C, Saturation at 3 Hz beside SpO2 B-B", every1,
      Layout(1, {{"SpO2 B-B", EdfValue::kOther, 3, 0, 100, 0, 1000, "%"},
                 {"Saturation", EdfValue::kSpo2, 3, 0, 255, 0, 2550, "%"},
                 {"Pulse", EdfValue::kPulse, 1, 0, 300, 0, 3000, "bpm"}}));
  // A CPAP machine's oximetry: -1 for no reading.
  edf("EDF+C, SpO2.1s and Pulse.1s with -1 for no reading", every1,
      Layout(60, {{"SpO2.1s", EdfValue::kSpo2, 60, -1, 255, -10, 2550, "%", -1},
                  {"Pulse.1s", EdfValue::kPulse, 60, -1, 300, -10, 3000, "bpm", -1}}));
  // Of two averaged signals the faster one.
  edf("EDF, slow SpO2 beside a faster SaO2", every1,
      Layout(1, {{"SpO2", EdfValue::kOther, 1, 0, 100, 0, 100},
                 {"SaO2", EdfValue::kSpo2, 25, 0, 255, 0, 255},
                 {"HR", EdfValue::kPulse, 1, 0, 255, 0, 255, "1/min"}}));
  // Motion: each second's highest level, so a movement in one of four samples is kept.
  edf("EDF+C, Activity at 4 Hz beside SpO2 and pulse at 1 Hz", every1,
      Layout(1, {Spo2Signal(1), PulseSignal(1), {"Activity", EdfValue::kMotion, 4}}),
      demo::ExpectedMotion(every1));
  // The layout is built by a lambda called on the spot, so that plus can be switched off within
  // the argument.
  edf(
      "EDF, one Movement sample in each 4-second record", slow,
      [&] {
        EdfLayout layout = Layout(
            4, {{"Movement", EdfValue::kMotion, 1}, Spo2Signal(4, "SaO2"), PulseSignal(4, "PR")});
        layout.plus = false;
        return layout;
      }(),
      demo::ExpectedMotion(slow));
  // Physical 0 to 102.3 over digital 0 to 1023, so one digital step is 0.1 %.
  edf("EDF+C, scaled physical range", every1,
      Layout(10, {{"Oxygen saturation", EdfValue::kSpo2, 30, 0, 102.3, 0, 1023},
                  PulseSignal(30, "Pulse rate")}));
  return cases;
}

TEST(NightReaders, EveryLayoutOfTheCorpusReadsValueForValue) {
  // The corpus is rebuilt for each test that uses it.
  for (const CorpusCase& c : Corpus()) {
    SCOPED_TRACE(c.name);
    const ReadOutcome outcome = c.read(c.bytes);
    ExpectSameSamples(SamplesOf(outcome), c.expected);
    // Motion is compared only after a successful read; a failed read was already reported by
    // SamplesOf.
    if (const auto* night = std::get_if<ReadNight>(&outcome)) {
      EXPECT_EQ(night->motion, c.motion);
    }
  }
}

TEST(NightReaders, SignalAndColumnNamesAreKnownByTheirMeaning) {
  const struct {
    std::string_view name;
    std::optional<SignalKind> kind;
    bool beatToBeat;
  } cases[] = {
      {"SpO2", SignalKind::kSpo2, false},
      {"SPO2 (%)", SignalKind::kSpo2, false},
      {"spo2.1s", SignalKind::kSpo2, false},
      {"Sat", SignalKind::kSpo2, false},
      {"Saturation", SignalKind::kSpo2, false},
      {"O2 sat", SignalKind::kSpo2, false},
      {"Oxygen saturatio", SignalKind::kSpo2, false},
      {"SaO2_3Hz", SignalKind::kSpo2, false},
      {"Oxygen Level", SignalKind::kSpo2, false},
      {"SpO2 B-B", SignalKind::kSpo2, true},
      {"Pulse", SignalKind::kPulse, false},
      {"Pulse Rate(bpm)", SignalKind::kPulse, false},
      {"PR(bpm)", SignalKind::kPulse, false},
      {"H.R.", SignalKind::kPulse, false},
      {"Heart rate", SignalKind::kPulse, false},
      {"Pulse.1s", SignalKind::kPulse, false},
      {"Pulse beat-to-beat", SignalKind::kPulse, true},
      {"Motion", SignalKind::kMotion, false},
      {"Activity", SignalKind::kMotion, false},
      {"Actigraphy", SignalKind::kMotion, false},
      {"Accel X", std::nullopt, false},
      {"SpO2 Reminder", std::nullopt, false},
      {"PR Reminder", std::nullopt, false},
      {"EEG Fpz-Cz", std::nullopt, false},
      {"Pleth", std::nullopt, false},
      {"BB", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each name must map to its kind, or to none. The beat-to-beat flag must match too, and it
    // matters only for the names so marked.
    const SignalName meaning = MeaningOfName(c.name);
    EXPECT_EQ(meaning.kind, c.kind);
    EXPECT_EQ(meaning.beatToBeat, c.beatToBeat);
  }
  // Blanks around a unit are accepted.
  EXPECT_TRUE(FitsUnit(SignalKind::kSpo2, " % "));
  EXPECT_FALSE(FitsUnit(SignalKind::kSpo2, "uV"));
  EXPECT_TRUE(FitsUnit(SignalKind::kPulse, "1/min"));
  EXPECT_FALSE(FitsUnit(SignalKind::kPulse, "%"));
}

TEST(NightReaders, AnEdfNightSaysWhichSignalsItWasReadFrom) {
  // Thirty seconds of readings, one a second.
  const NightPlan plan = Plan(kBeforeMidnight, 1, 30, 23);
  const auto bytes =
      demo::EdfFile(plan, Layout(1, {{"SpO2 B-B", EdfValue::kOther, 3, 0, 100, 0, 1000, "%"},
                                     {"Saturation", EdfValue::kSpo2, 3, 0, 255, 0, 2550, "%"},
                                     {"Pulse", EdfValue::kPulse, 1, 0, 300, 0, 3000, "bpm"}}));
  const ReadOutcome outcome = ReadEdf(bytes);
  ASSERT_TRUE(std::holds_alternative<ReadNight>(outcome));
  // Only the chosen signals are listed, with their rates and units. The beat-to-beat "SpO2 B-B" is
  // left out.
  EXPECT_EQ(std::get<ReadNight>(outcome).signalsRead,
            "SpO2 \"Saturation\" (3 Hz, %), pulse \"Pulse\" (1 Hz, bpm)");
  // Only the beat-to-beat signal: it is taken. A signal whose unit is not a saturation's is not.
  const auto beatToBeat =
      demo::EdfFile(plan, Layout(1, {{"SpO2 B-B", EdfValue::kSpo2, 1},
                                     {"SpO2", EdfValue::kOther, 1, 0, 255, 0, 255, "uV"}}));
  // This file has no pulse signal, so every expected sample has pulse rate 0.
  ExpectSameSamples(SamplesOf(ReadEdf(beatToBeat)), [&] {
    auto expected = demo::ExpectedSamples(plan);
    for (auto& sample : expected) sample.byPulseRate = 0;
    return expected;
  }());
}

// Levels as the demo writer puts them: one second each, SpO2 96, pulse 60.
NightPlan MotionPlan(const std::vector<int>& levels) {
  // One reading a second, with only the motion level changing.
  NightPlan plan{kBeforeMidnight, 1, {}};
  for (const int level : levels) plan.readings.push_back({96, 60, level});
  return plan;
}

TEST(NightReaders, AnEdfMotionSignalIsLaidOntoTheZeroTo255OfTheOtherReaders) {
  const struct {
    std::string name;
    demo::EdfSignalLayout signal;
    std::vector<int> written;
    std::vector<std::uint8_t> read;
  } cases[] = {
      // The smallest movement stays a movement; the top of the range is 255.
      {"counts 0-1000",
       {"Activity", EdfValue::kMotion, 1, 0, 1000, 0, 1000},
       {0, 1, 500, 1000},
       {0, 1, 128, 255}},
      // A negative physical value is no reading, as for SpO2 and pulse: no movement.
      {"signed range",
       {"Movement", EdfValue::kMotion, 1, -1, 2, -300, 600},
       {-1, 0, 1, 2},
       {0, 0, 128, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds its motion signal after 1 Hz SpO2 and pulse signals.
    const ReadOutcome outcome = ReadEdf(
        demo::EdfFile(MotionPlan(c.written), Layout(1, {Spo2Signal(1), PulseSignal(1), c.signal})));
    ASSERT_TRUE(std::holds_alternative<ReadNight>(outcome));
    // Motion levels are compared after scaling, per the case's written and read values: 500 of
    // 1000 gives 128, and the smallest level 1 stays 1, not 0.
    EXPECT_EQ(std::get<ReadNight>(outcome).motion, c.read);
  }
}

TEST(NightReaders, AnEdfMotionSampleOutsideItsDigitalRangeIsNoMovement) {
  EdfLayout layout = Layout(1, {{"Motion", EdfValue::kMotion, 1}, Spo2Signal(1), PulseSignal(1)});
  layout.plus = false;
  auto bytes = demo::EdfFile(MotionPlan({7, 7, 7}), layout);
  // Second 1's motion sample, the first of its record, becomes -5, below the digital minimum 0.
  const std::size_t header = 256 + 3 * 256;
  // A 1-second record holds one 2-byte sample per signal, 6 bytes in all. The second record starts
  // 6 bytes after the header, with Motion as its first signal.
  const std::size_t record = 3 * 2;
  // As a 16-bit little-endian two's-complement value, 0xFB, 0xFF is -5.
  bytes[header + record] = 0xFB;
  bytes[header + record + 1] = 0xFF;
  const ReadOutcome outcome = ReadEdf(bytes);
  ASSERT_TRUE(std::holds_alternative<ReadNight>(outcome));
  const ReadNight& night = std::get<ReadNight>(outcome);
  // Only second 1 loses its movement; seconds 0 and 2 keep level 7.
  EXPECT_EQ(night.motion, (std::vector<std::uint8_t>{7, 0, 7}));
  EXPECT_EQ(night.signalsRead,
            "SpO2 \"SpO2\" (1 Hz, %), pulse \"Pulse\" (1 Hz), motion "
            "\"Motion\" (1 Hz)");
}

TEST(NightReaders, EachReaderKnowsOnlyItsOwnFiles) {
  const std::vector<std::pair<std::string, bool (*)(std::span<const std::uint8_t>)>> marks = {
      {"phone", IsPhoneAppCsv},
      {"desktop", IsDesktopAppCsv},
      {"fingertip", IsFingertipCsv},
      {"ring", IsRingFile},
      {"EDF", IsEdf}};
  for (const CorpusCase& c : Corpus()) {
    SCOPED_TRACE(c.name);
    int recognised = 0;
    // Counts how many of the five recognisers accept the bytes; exactly one must.
    for (const auto& [name, recognises] : marks) recognised += recognises(c.bytes) ? 1 : 0;
    EXPECT_EQ(recognised, 1);
  }
}

TEST(NightReaders, RowsOutOfOrderOrNewestFirstReadInClockOrder) {
  // A hundred readings, 4 seconds apart, from five minutes before midnight.
  const NightPlan plan = Plan(kBeforeMidnight, 4, 100, 4);
  std::vector<demo::Row> swapped = demo::RowsOf(plan);
  // Swaps the rows at 0 and 1, 7 and 8, 14 and 15, and so on, so neighbouring readings appear in
  // the wrong order.
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 7) std::swap(swapped[i], swapped[i + 1]);
  std::vector<demo::Row> reversed = demo::RowsOf(plan);
  std::reverse(reversed.begin(), reversed.end());
  // Both the partly swapped and the fully reversed rows must give the plan's samples in time
  // order.
  for (const auto& rows : {swapped, reversed}) {
    ExpectSameSamples(SamplesOf(ReadPhoneAppCsv(Bytes(demo::PhoneAppCsv(rows, {})))),
                      demo::ExpectedSamples(plan));
  }
}

TEST(NightReaders, AClockSetBackKeepsBothPartsInFileOrder) {
  // The first part runs from 02:50:00 to 02:54:59. The second restarts at 02:00:00, earlier on the
  // clock, and the expected samples keep it after the first rather than sorted into place.
  const NightPlan before = Plan({2024, 3, 31, 2, 50, 0}, 1, 300, 5);
  const NightPlan after = Plan({2024, 3, 31, 2, 0, 0}, 1, 300, 6);
  std::vector<demo::Row> rows = demo::RowsOf(before);
  const auto later = demo::RowsOf(after);
  rows.insert(rows.end(), later.begin(), later.end());
  std::vector<SampleRecord> expected = demo::ExpectedSamples(before);
  const auto expectedAfter = demo::ExpectedSamples(after);
  expected.insert(expected.end(), expectedAfter.begin(), expectedAfter.end());
  ExpectSameSamples(SamplesOf(ReadFingertipCsv(Bytes(demo::FingertipCsv(rows, {})))), expected);
}

TEST(NightReaders, ARowReadTwiceKeepsItsFirstReading) {
  NightPlan plan = Plan(kBeforeMidnight, 1, 20, 7);
  std::vector<demo::Row> rows = demo::RowsOf(plan);
  // A copy of row 5 with readings 99/99 is inserted right after it, so one time appears twice.
  demo::Row again = rows[5];
  again.reading = {99, 99};
  rows.insert(rows.begin() + 6, again);
  // The expected samples are the plan's own, so the later duplicate row is dropped.
  ExpectSameSamples(SamplesOf(ReadFingertipCsv(Bytes(demo::FingertipCsv(rows, {})))),
                    demo::ExpectedSamples(plan));
}

// A cut anywhere in the last line or record loses that line or record only.
TEST(NightReaders, AFileCutShortKeepsEveryCompleteReading) {
  // Fifty readings 4 seconds apart. The shorter plan lacks the last reading and gives the samples
  // expected after a cut.
  const NightPlan plan = Plan(kBeforeMidnight, 4, 50, 8);
  NightPlan shorter = plan;
  shorter.readings.pop_back();
  const auto whole = demo::ExpectedSamples(plan);
  const auto withoutLast = demo::ExpectedSamples(shorter);
  const std::string desktop = demo::DesktopAppCsv(demo::RowsOf(plan), {.crlf = true});
  const std::string phone = demo::PhoneAppCsv(demo::RowsOf(plan), {});
  // The cut ends the line within the pulse rate, within the SpO2 value and within the time.
  for (const std::size_t cut : {10u, 14u, 30u}) {
    SCOPED_TRACE(cut);
    ExpectSameSamples(SamplesOf(ReadDesktopAppCsv(Bytes(desktop.substr(0, desktop.size() - cut)))),
                      withoutLast);
  }
  // Only the line end is missing: the last line is whole.
  ExpectSameSamples(SamplesOf(ReadPhoneAppCsv(Bytes(phone.substr(0, phone.size() - 1)))), whole);
  const auto ring = demo::RingFile(plan, 3);
  // Two bytes cut off the ring file leave its last record incomplete.
  ExpectSameSamples(SamplesOf(ReadRingFile(std::span(ring).first(ring.size() - 2))), withoutLast);

  // Sixty 1-second readings in 10-second records make six records. Cutting 7 bytes spoils the last
  // record, so 50 samples remain.
  NightPlan edfPlan = Plan(kBeforeMidnight, 1, 60, 8);
  const auto edf = demo::EdfFile(edfPlan, Layout(10, {Spo2Signal(10), PulseSignal(10)}));
  edfPlan.readings.resize(50);
  ExpectSameSamples(SamplesOf(ReadEdf(std::span(edf).first(edf.size() - 7))),
                    demo::ExpectedSamples(edfPlan));
}

// The app starts a new file every 10 hours: each part reads on its own, the second
// continuing where the first ends.
TEST(NightReaders, AFileSplitAfterTenHoursReadsAsTwoParts) {
  // 12 × 900 readings at 4 seconds each span 43200 seconds, 12 hours.
  const NightPlan night = Plan({2025, 11, 27, 20, 48, 26}, 4, 12 * 900, 9);
  const std::vector<demo::Row> rows = demo::RowsOf(night);
  // 9000 rows at 4 seconds are 36000 seconds, 10 hours, which is why part1 holds 36000 samples.
  const std::size_t split = 10 * 900;
  const std::vector<demo::Row> first(rows.begin(), rows.begin() + split);
  const std::vector<demo::Row> second(rows.begin() + split, rows.end());
  const auto part1 = SamplesOf(ReadDesktopAppCsv(Bytes(demo::DesktopAppCsv(first, {}))));
  const auto part2 = SamplesOf(ReadDesktopAppCsv(Bytes(demo::DesktopAppCsv(second, {}))));
  std::vector<SampleRecord> joined = part1;
  joined.insert(joined.end(), part2.begin(), part2.end());
  // Part one alone is checked by size; the joined parts are checked value for value.
  EXPECT_EQ(part1.size(), 36000u);
  ExpectSameSamples(joined, demo::ExpectedSamples(night));
}

TEST(NightReaders, EdfDiscontinuousRecordsKeepTheirGap) {
  NightPlan plan = Plan(kBeforeMidnight, 1, 120, 10);
  // 120 readings in 30-second records make four records, with a 600-second gap after record 1.
  EdfLayout layout = Layout(30, {Spo2Signal(30), PulseSignal(30)});
  layout.discontinuous = true;
  layout.gapAfterRecord = 1;
  layout.gapSeconds = 600;
  const auto bytes = demo::EdfFile(plan, layout);
  std::vector<SampleRecord> expected = demo::ExpectedSamples(plan);
  // Readings 60 onward are expected to start 60 + 600 seconds after the start. No samples fill the
  // gap, so the count stays 120.
  const auto afterGap =
      demo::ExpectedSamples({demo::Later(kBeforeMidnight, 60 + 600), 1,
                             std::vector(plan.readings.begin() + 60, plan.readings.end())});
  std::copy(afterGap.begin(), afterGap.end(), expected.begin() + 60);
  ExpectSameSamples(SamplesOf(ReadEdf(bytes)), expected);
}

TEST(NightReaders, EdfPlusGivesThePatientsNameAndEndsWhereTheRecordingEnds) {
  NightPlan plan = Plan(kBeforeMidnight, 1, 120, 11);
  EdfLayout layout = Layout(60, {Spo2Signal(60), PulseSignal(60)});
  layout.patient = "MCH-0234567 F 02-MAY-1951 Haagse_Harry_van_der_Berg_Jr";
  // "Recording ends" at second 100 cuts the 120 written seconds to 100.
  layout.recordingEnds = 100;
  const auto bytes = demo::EdfFile(plan, layout);
  const ReadOutcome outcome = ReadEdf(bytes);
  plan.readings.resize(100);
  ExpectSameSamples(SamplesOf(outcome), demo::ExpectedSamples(plan));
  ASSERT_TRUE(std::holds_alternative<ReadNight>(outcome));
  // Underscores in the EDF+ patient name subfield are read as blanks.
  EXPECT_EQ(std::get<ReadNight>(outcome).patientName, "Haagse Harry van der Berg Jr");
}

TEST(NightReaders, WhatCannotBeReadIsNamedWithItsLine) {
  const std::string header = "Time,Oxygen Level,Pulse Rate,Motion\n";
  const std::string good = "22:48:36 26/10/2023,97,60,0\n";
  const struct {
    std::string text;
    int line;
    std::string fault;
  } cases[] = {
      {header + good + "22:48:40 31/02/2023,97,60,0\n", 3,
       "\"22:48:40 31/02/2023\" is not a date and time this file's program writes"},
      {header + good + good + "22:48:44 26/10/2023,9x,60,0\n", 4, "\"9x\" is not an SpO2 value"},
      {header + "\n" + good + "22:48:40 26/10/2023,97,-5,0\n", 4, "\"-5\" is not a pulse rate"},
      {header + good + "22:48:40 26/10/2023,97\n" + good, 3, "2 fields where the header has 4"},
      {header + "\x01\x02garbage\n", 2, "1 field where the header has 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // In the field-count case a good line follows the bad one, so the read stops at the first
    // fault rather than skipping it.
    const ReadFault fault = FaultOf(ReadPhoneAppCsv(Bytes(c.text)));
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.text, c.fault);
  }
}

TEST(NightReaders, AnEdfFileWithoutSpo2ListsItsSignals) {
  const auto bytes =
      demo::EdfFile(Plan(kBeforeMidnight, 1, 10, 12),
                    Layout(1, {{"EEG Fpz-Cz", EdfValue::kOther, 10, -500, 500, -32768, 32767},
                               PulseSignal(1, "HR")}));
  const ReadFault fault = FaultOf(ReadEdf(bytes));
  // The listed signals include "EDF Annotations", which the EDF+ writer adds. The fault is marked
  // as a file that holds no recording.
  EXPECT_EQ(fault.text,
            "an EDF file without an oxygen saturation (SpO2) signal; its signals are EEG Fpz-Cz, "
            "HR, EDF Annotations");
  EXPECT_TRUE(fault.notARecording);
}

TEST(NightReaders, NightsLongerThanTheStoreHoldsAreRefused) {
  const std::string tooLong =
      "the night lasts 518404 seconds or more; a recording holds at most "
      "518400 seconds (six days)";
  // 129601 readings 4 seconds apart make 518404 seconds, more than the limit of 518400, which is 6
  // × 86400.
  NightPlan ring = Plan(kBeforeMidnight, 4, 129601, 13);
  EXPECT_EQ(FaultOf(ReadRingFile(demo::RingFile(ring, 3))).text, tooLong);
  // 129600 × 4 = 518400 seconds, exactly the limit, so the read succeeds with one sample a second.
  ring.readings.pop_back();
  EXPECT_EQ(SamplesOf(ReadRingFile(demo::RingFile(ring, 3))).size(), 518400u);
  // One record of 7 days.
  const NightPlan week = Plan(kBeforeMidnight, 1, 1, 14);
  // A single record said to last 7 × 86400 = 604800 seconds.
  const auto edf = demo::EdfFile(week, Layout(7 * 86400, {Spo2Signal(1), PulseSignal(1)}));
  EXPECT_EQ(FaultOf(ReadEdf(edf)).text,
            "the night lasts 604800 seconds or more; a recording holds at most 518400 seconds "
            "(six days)");
  // A record said to last 10^300 seconds.
  auto endless = demo::EdfFile(week, Layout(1, {Spo2Signal(1), PulseSignal(1)}));
  // Offset 244 is the 8-byte record-duration field of the EDF header, after 8 + 80 + 80 + 8 + 8 +
  // 8 + 44 + 8 bytes. The text is padded with blanks to fill it.
  Overwrite(endless, 244, "1e300   ");
  // For so long a duration the fault names 1000000000 seconds, not the duration written.
  EXPECT_EQ(FaultOf(ReadEdf(endless)).text,
            "the night lasts 1000000000 seconds or more; a recording holds at most 518400 "
            "seconds (six days)");
}

// "Recording ends" anywhere on the file's clock: far after the data it cuts nothing.
TEST(NightReaders, AnEdfRecordingEndFarPastTheDataCutsNothing) {
  // 1200 seconds in 60-second records; the end written at second 1000 is then replaced.
  const NightPlan plan = Plan(kBeforeMidnight, 1, 1200, 17);
  EdfLayout layout = Layout(60, {Spo2Signal(60), PulseSignal(60)});
  layout.recordingEnds = 1000;
  auto bytes = demo::EdfFile(plan, layout);
  // Byte 0x14 separates an EDF+ annotation's onset from its text. "+1e99" has the same length as
  // "+1000", so no other byte moves.
  Replace(bytes, "+1000\x14Recording ends", "+1e99\x14Recording ends");
  // All 1200 samples are kept.
  ExpectSameSamples(SamplesOf(ReadEdf(bytes)), demo::ExpectedSamples(plan));
}

// Files that look like another format's in all but their mark are not read as it.
TEST(NightReaders, ABdfFileOrAYearPastTheCalendarIsNoFileOfTheFormat) {
  auto bdf =
      demo::EdfFile(Plan(kBeforeMidnight, 1, 10, 18), Layout(1, {Spo2Signal(1), PulseSignal(1)}));
  // A BDF file starts with byte 0xFF and "BIOSEMI" where EDF has its version field; the rest of
  // this file is a valid EDF layout.
  Overwrite(bdf, 0,
            "\xFF"
            "BIOSEMI");
  EXPECT_EQ(FaultOf(ReadEdf(bdf)).text, "the file does not start as an EDF file does");
  // The ring file's 16-bit year says 40000, which no calendar year holds.
  const auto ring = demo::RingFile(Plan({40000, 1, 1, 0, 0, 0}, 4, 10, 19), 3);
  // The mark check rejects it, and the full read gives its own fault.
  EXPECT_FALSE(IsRingFile(ring));
  EXPECT_EQ(FaultOf(ReadRingFile(ring)).text, "the header is not a ring recorder's");
}

TEST(NightReaders, DatesBeforeTheStoresFirstYearAreRefused) {
  // EDF keeps a two-digit year, so the fault quotes the 8-byte date and time fields joined as they
  // stand in the header.
  const auto edf = demo::EdfFile(Plan({1999, 12, 31, 23, 0, 0}, 1, 10, 15),
                                 Layout(1, {Spo2Signal(1), PulseSignal(1)}));
  EXPECT_EQ(FaultOf(ReadEdf(edf)).text,
            "the header's start date and time \"31.12.9923.00.00\" cannot be read");
  const std::string csv = "Date,Time,SpO2(%),PR(bpm)\n1999-12-31,23:59:59,97,60\n";
  EXPECT_EQ(FaultOf(ReadFingertipCsv(Bytes(csv))).line, 2);
}

// A file without end: its start, then line after line as `line` writes them (from 0).
class EndlessSource final : public ByteSource {
 public:
  // The start text is handed out first, then line(0), line(1) and so on as each is used up.
  EndlessSource(std::string start, std::function<std::string(std::int64_t)> line)
      : pending_(std::move(start)), line_(std::move(line)) {}

  // Always fills the whole span and returns its size, so a reader never reaches an end of file.
  std::size_t Read(std::span<std::uint8_t> out) override {
    for (std::size_t filled = 0; filled < out.size();) {
      if (at_ == pending_.size()) {
        pending_ = line_(lines_++);
        at_ = 0;
      }
      // Copies the smaller of the room left in out and the unread rest of pending_.
      const std::size_t count = std::min(out.size() - filled, pending_.size() - at_);
      std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(at_), count,
                  out.begin() + static_cast<std::ptrdiff_t>(filled));
      at_ += count;
      filled += count;
      handed_ += count;
    }
    return out.size();
  }
  // The total bytes handed out, used to bound how far a reader got before refusing.
  std::uint64_t handed() const { return handed_; }

 private:
  std::string pending_;
  std::function<std::string(std::int64_t)> line_;
  std::size_t at_ = 0;
  std::int64_t lines_ = 0;
  std::uint64_t handed_ = 0;
};

// The row for `second` seconds after kBeforeMidnight, in the phone app's 24-hour day-first form.
// Each row is 28 bytes, well within the 64-byte buffer.
std::string PhoneAppRow(std::int64_t second) {
  const auto t = demo::Later(kBeforeMidnight, second);
  char row[64];
  std::snprintf(row, sizeof row, "%02d:%02d:%02d %02d/%02d/%04d,97,60,0\n", t.hour, t.minute,
                t.second, t.day, t.month, t.year);
  return row;
}

// Whatever a file holds, a reader stops as soon as it knows the file is no night it can take,
// having read about as much as that took.
TEST(NightReaders, AFileWithoutEndIsRefusedAsSoonAsItsFaultIsKnown) {
  const std::string header = "Time,Oxygen Level,Pulse Rate,Motion\n";
  const std::string commas(100000, ',');
  const struct {
    std::string name;
    std::string start;
    std::function<std::string(std::int64_t)> line;
    ReadFault fault;
    std::uint64_t mostRead;
  } cases[] = {
      {"a row a second",
       header,
       PhoneAppRow,
       {0,
        "the night lasts 518401 seconds or more; a recording holds at most 518400 seconds "
        "(six days)"},
       std::uint64_t{40} * 518401 + 200000},
      {"one second over and over",
       header,
       [](std::int64_t) { return PhoneAppRow(0); },
       {1036802,
        "the file holds 1036801 readings or more for 1 seconds; a recording holds at "
        "most 518400 seconds"},
       std::uint64_t{40} * 1036801 + 200000},
      {"a row without end",
       header,
       [&](std::int64_t) { return commas; },
       {2, "the line is longer than 4096 characters, longer than any row of this file's program"},
       200000},
      {"a header without end",
       "Time,Oxygen Level,Pulse Rate,Motion",
       [&](std::int64_t) { return commas; },
       {1, "the line is longer than 4096 characters, longer than any row of this file's program"},
       200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EndlessSource source(c.start, c.line);
    // This overload reads from a ByteSource rather than a span.
    const ReadFault fault = FaultOf(ReadPhoneAppCsv(source));
    EXPECT_EQ(fault.line, c.fault.line);
    EXPECT_EQ(fault.text, c.fault.text);
    // The reader must have stopped before taking mostRead bytes.
    EXPECT_LT(source.handed(), c.mostRead);
  }
}

// Records far shorter than a second share their seconds: the night lasts as long as the records
// together, not a second for each record.
TEST(NightReaders, EdfRecordsShorterThanASecondMakeSecondsTogether) {
  // 600000 one-second readings, each in its own record. The record duration is then made 0.0006
  // seconds, so 600000 × 0.0006 = 360 seconds.
  const NightPlan plan = Plan(kBeforeMidnight, 1, 600000, 20);
  EdfLayout layout = Layout(1, {Spo2Signal(1), PulseSignal(1)});
  layout.plus = false;
  auto bytes = demo::EdfFile(plan, layout);
  // Rewrites the 8-byte record-duration field at offset 244.
  Overwrite(bytes, 244, "0.0006  ");
  const std::vector<SampleRecord> samples = SamplesOf(ReadEdf(bytes));
  ASSERT_EQ(samples.size(), 360u);
  // Each second takes the first record that reaches into it: the one that starts in it, or the
  // one before it that runs over its start.
  const std::vector<SampleRecord> expected = demo::ExpectedSamples(plan);
  for (const std::size_t second : {0u, 1u, 100u, 359u}) {
    SCOPED_TRACE(second);
    // The first record starting at or after the second. For second 100, ceil(166666.67) = 166667.
    // Record 166666 starts at 99.9996 seconds and runs past 100, so either record may supply the
    // sample.
    const auto first = static_cast<std::size_t>(std::ceil(static_cast<double>(second) / 0.0006));
    const auto same = [&](std::size_t record) {
      return samples[second].bySpo2 == expected[record].bySpo2 &&
             samples[second].byPulseRate == expected[record].byPulseRate;
    };
    EXPECT_TRUE(same(first) || (first > 0 && same(first - 1)));
  }
}

}  // namespace
}  // namespace nivarel
