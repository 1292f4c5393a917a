/*
 * Drives nivarel-cli's night-report command on a 90-minute .dat night with known gaps, deep
 * readings and pulse rises, then reads the PDF back through pdftotext and pdfinfo to check its
 * pages, captions, footers, page sizes and text layout. The summary figures are compared with the
 * JSON the analyse command prints for the same night, so both outputs must agree before and after
 * the edits command sets a period and exclusions. Each test runs its own copy of the CLI in its
 * own folder, where the patient file and settings file it writes are the ones the CLI reads. Other
 * tests cover empty patient fields, locale-dependent units, long text staying inside the margins,
 * the summary-only report, foreign CSV and motion nights, and argument errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "foreign_nights.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/patient_file.h"
#include "support/file_text.h"
#include "support/measurement_locale_env.h"
#include "support/motion_night.h"
#include "support/pdf_words.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "widest_patient.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;

// 5400 s is 1:30 of recording, so the last sample falls at 23:29:59, which the report shows as
// 23:29.
constexpr int kNightSeconds = 5400;  // from 22:00:00
// 2 summary pages, the analysis, clinical and review pages, one page of desaturations and nine
// trend pages of 660 seconds.
constexpr int kNightPages = 15;

// A night with a minute without a reading, 20 seconds below 50 % and seven pulse-rate rises of
// 20 bpm for 12 s.
std::vector<SampleRecord> ReportNight() {
  // One sample a second, so a sample's index is its second of the night.
  std::vector<SampleRecord> samples = MakeDemoRecording(3, kNightSeconds);
  // An SpO2 of 0 marks a second without a reading; 60 of them print as 0:01.
  for (int s = 600; s < 660; ++s) samples[static_cast<std::size_t>(s)].bySpo2 = 0;
  // 20 s at 45 % count below 50 %, yet HoursMinutes((20 + 30) / 60 = 0) prints them as 0:00.
  for (int s = 700; s < 720; ++s) samples[static_cast<std::size_t>(s)].bySpo2 = 45;
  // Rises start at 1000, 1600, and so on up to 4600: seven of them, each adding 20 bpm for 12
  // seconds.
  for (int rise = 1000; rise < 5000; rise += 600) {
    for (int s = rise; s < rise + 12; ++s) samples[static_cast<std::size_t>(s)].byPulseRate += 20;
  }
  return samples;
}

// One value of the JSON `analyse` prints, by its key, after `from`.
double JsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
  // The search includes the quotes and colon, so a key that only ends with `key` is not matched;
  // key.size() + 3 skips the two quotes and the colon, and stod stops at the comma that follows.
  const std::size_t at = json.find("\"" + key + "\":", from);
  EXPECT_NE(at, std::string::npos) << key;
  // A missing key records a failure and returns -1, so the caller keeps going instead of throwing.
  return at == std::string::npos ? -1 : std::stod(json.substr(at + key.size() + 3));
}

std::vector<int> JsonInts(const std::string& json, const std::string& key, std::size_t from) {
  // Reads an array of integers such as "[1,2,3]"; an absent key gives an empty vector.
  const std::size_t at = json.find("\"" + key + "\":[", from);
  std::vector<int> values;
  if (at == std::string::npos) return values;
  // The + 4 skips both quotes, the colon and the opening bracket; "[]" ends the loop at once.
  std::size_t p = at + key.size() + 4;
  while (json[p] != ']') {
    std::size_t used = 0;
    // stoi reports how many characters it used, so p lands on the comma or the closing bracket.
    values.push_back(std::stoi(json.substr(p), &used));
    p += used;
    if (json[p] == ',') ++p;
  }
  return values;
}

std::string OneDecimalText(double value) {
  char text[32];
  // Rounds the way the report prints one decimal, for example 93.46 becomes "93.5".
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string HoursMinutes(long long seconds) {
  // Rounds to the nearest minute: 89 s gives 119 / 60 = 1, "0:01"; 29 s gives "0:00"; 5400 s gives
  // "1:30".
  const long long minutes = (seconds + 30) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
  return text;
}

// The clock time of a second of the night, which starts at 22:00:00.
std::string Clock(int second) {
  // The minute is truncated, not rounded, and the % 24 wraps past midnight: second 5399 gives
  // 84599 / 60 = 1409, "23:29".
  const int minutes = (22 * 3600 + second) / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return text;
}

// The page's text with every run of spaces made one.
std::string Squeezed(const std::string& text) {
  // pdftotext -layout pads columns with runs of spaces; squeezing them lets expectations use
  // single spaces.
  return std::regex_replace(text, std::regex(" +"), " ");
}

// nivarel-cli in a folder of its own, so the patient and settings files belong to the test; the
// PDF is read back by poppler's pdfinfo and pdftotext (poppler-utils).
class CliNightReportTest : public ::testing::Test {
 protected:
  // The record id 3 is the slot number the patient tests write their patient into.
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    ASSERT_TRUE(WriteFileReplacing(dir_ / "night.dat", EncodeDatFile(3, ReportNight(), "Night")));
  }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return RunProcess(args, dir_.path());
  }

  // The same page is both first and last; "-" sends the text to standard output, and relative PDF
  // names resolve in dir_.
  std::string PageText(int page, const std::string& pdf = "out.pdf") {
    const std::string number = std::to_string(page);
    return RunProcess({"/usr/bin/pdftotext", "-layout", "-f", number, "-l", number, pdf, "-"},
                      dir_.path())
        .out;
  }

  // -1 when pdfinfo prints no "Pages:" line, so the count assertion fails instead of stoi
  // throwing; stoi skips the spaces after the six characters of "Pages:".
  int PageCount(const std::string& pdf) {
    const std::string info = RunProcess({"/usr/bin/pdfinfo", pdf}, dir_.path()).out;
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  }

  // Every figure of the summary pages of out.pdf against analyse's `json` for the same night and
  // edits.
  void ExpectTheFiguresOfAnalyse(const std::string& json) {
    // The summary's object, then the clinical figures.
    const std::size_t summary = json.find("\"summary\":");
    // Every number below is looked up after this position, so a key of the same name earlier in
    // the JSON is never taken.
    ASSERT_NE(summary, std::string::npos) << json;
    const auto number = [&](const std::string& key) { return JsonNumber(json, key, summary); };
    const auto seconds = [&](const std::string& key) {
      return HoursMinutes(static_cast<long long>(number(key)));
    };
    // The analysed seconds divide CT90 and every band share, so they must be above zero.
    const int analysed = static_cast<int>(number("analysedSeconds"));
    ASSERT_GT(analysed, 0);
    const int odi3 = static_cast<int>(number("odi3Events"));
    // The event lines read the first durationSeconds, depth and startSecond keys found after
    // "longest" and after "deepest".
    const std::size_t longest = json.find("\"longest\":", summary);
    const std::size_t deepest = json.find("\"deepest\":", summary);
    const auto event = [&](std::size_t at) {
      // Builds text such as "25 s, 6 points at 22:41", using the same truncated clock as the
      // report.
      return std::to_string(static_cast<int>(JsonNumber(json, "durationSeconds", at))) + " s, " +
             std::to_string(static_cast<int>(JsonNumber(json, "depth", at))) + " points at " +
             Clock(static_cast<int>(JsonNumber(json, "startSecond", at)));
    };

    const std::string page1 = Squeezed(PageText(1));
    // Each expected line is built from the JSON with the same rounding helpers the report's text
    // follows; CT90 is computed here, for example 540 s of 5400 gives "10.0 %".
    for (const std::string& expected : std::vector<std::string>{
             "Analysed time: " + seconds("analysedSeconds"),
             "Time with no reading: " + seconds("noReadingSeconds"),
             "Time below 50 %: " + seconds("below50Seconds"),
             "Mean: " + OneDecimalText(number("spo2Mean")) + " %",
             "Median: " + OneDecimalText(number("spo2Median")) + " %",
             "Nadir (held 2 s): " + std::to_string(static_cast<int>(number("spo2Nadir"))) +
                 " % at " + Clock(static_cast<int>(number("nadirSecond"))),
             "T90: " + seconds("below90Seconds"),
             "T88: " + seconds("atOrBelow88Seconds"),
             "CT90: " + OneDecimalText(100.0 * number("below90Seconds") / analysed) + " %",
             "Burden: " + OneDecimalText(number("desaturationBurden")) + " %\u00b7min/h",
             "ODI3: " + std::to_string(odi3) + " events, " + OneDecimalText(number("odi3")) + " /h",
             "ODI4: " + std::to_string(static_cast<int>(number("odi4Events"))) + " events, " +
                 OneDecimalText(number("odi4")) + " /h",
             "Longest: " + event(longest),
             "Deepest: " + event(deepest),
         }) {
      EXPECT_NE(page1.find(expected), std::string::npos) << expected << "\n" << page1;
    }

    // Time in bands: each band's minutes are its seconds' rounded down or up, its share is of the
    // analysed time, and the minutes of the bands add up to the analysed time's.
    const std::vector<int> bands = JsonInts(json, "bandSeconds", summary);
    // Six SpO2 bands whose seconds add up exactly to the analysed time.
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_EQ(std::accumulate(bands.begin(), bands.end(), 0), analysed);
    const std::vector<std::string> names = {"\u2265 95 %",  "90\u201394 %", "85\u201389 %",
                                            "80\u201384 %", "70\u201379 %", "< 70 %"};
    int printedMinutes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Captures a band's h:mm and its share, as in "90–94 % 0:12 13.3".
      const std::regex row(names[i] + " (\\d+):(\\d\\d) ([\\d.]+)");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(page1, m, row)) << names[i];
      const int minutes = std::stoi(m[1]) * 60 + std::stoi(m[2]);
      // Each band's minutes may be rounded either way, 150 s giving 2 or 3, so that the printed
      // rows can add up to the rounded total below.
      EXPECT_GE(minutes, bands[i] / 60) << names[i];
      EXPECT_LE(minutes, (bands[i] + 59) / 60) << names[i];
      EXPECT_EQ(m[3].str(), OneDecimalText(100.0 * bands[i] / analysed)) << names[i];
      printedMinutes += minutes;
    }
    // The printed band minutes add up to the analysed time rounded to the nearest minute.
    EXPECT_EQ(HoursMinutes(printedMinutes * 60LL), seconds("analysedSeconds"));
    // The total row shows the analysed time with a 100.0 % share.
    EXPECT_NE(page1.find("Analysed " + seconds("analysedSeconds") + " 100.0"), std::string::npos);

    // Depth and duration classes: each as analyse counts it, all of them the ODI3 events.
    const std::vector<int> depths = JsonInts(json, "depthCounts", summary);
    const std::vector<int> durations = JsonInts(json, "durationCounts", summary);
    // Every ODI3 event falls in exactly one depth class and one duration class.
    EXPECT_EQ(std::accumulate(depths.begin(), depths.end(), 0), odi3);
    EXPECT_EQ(std::accumulate(durations.begin(), durations.end(), 0), odi3);
    const std::vector<std::string> depthNames = {"3\u20134 points", "5\u20139 points",
                                                 "10\u201319 points", "\u2265 20 points"};
    for (std::size_t i = 0; i < depthNames.size(); ++i) {
      EXPECT_NE(page1.find(depthNames[i] + " " + std::to_string(depths[i])), std::string::npos)
          << depthNames[i];
    }
    const std::vector<std::string> durationNames = {"10\u201319 s", "20\u201339 s", "40\u201359 s",
                                                    "60\u2013119 s", "\u2265 120 s"};
    for (std::size_t i = 0; i < durationNames.size(); ++i) {
      EXPECT_NE(page1.find(durationNames[i] + " " + std::to_string(durations[i])),
                std::string::npos)
          << durationNames[i];
    }
    // The classes' totals row counts all the ODI3 events.
    EXPECT_NE(page1.find("All " + std::to_string(odi3) + " "), std::string::npos);

    const std::string page2 = Squeezed(PageText(2));
    const double odi4 = number("odi4");
    // The limits sit at .95 because the report judges the one-decimal value it prints: an ODI4 of
    // 4.96 shows as "5.0" and reads mild.
    const std::string severity = odi4 < 4.95    ? "normal"
                                 : odi4 < 14.95 ? "mild"
                                 : odi4 < 29.95 ? "moderate"
                                                : "severe";
    for (const std::string& expected : std::vector<std::string>{
             "Mean: " + OneDecimalText(number("prMean")) + " bpm",
             "Lowest (held 2 s): " + std::to_string(static_cast<int>(number("prLowestHeld"))) +
                 " bpm",
             "Highest (held 2 s): " + std::to_string(static_cast<int>(number("prHighestHeld"))) +
                 " bpm",
             "Pulse-rise index: " + OneDecimalText(number("pulseRiseIndex")) + " /h",
             "Oximetry suggests: " + severity + " (ODI4 " + OneDecimalText(odi4) + " /h)",
             "normal < 5, mild 5\u201314, moderate 15\u201329, severe \u2265 30 /h",
             "Not yet reviewed",
         }) {
      EXPECT_NE(page2.find(expected), std::string::npos) << expected << "\n" << page2;
    }
    // No reviewer was given, so the review line is absent and the "Not yet reviewed" notice above
    // is present instead.
    EXPECT_EQ(page2.find("Reviewed by"), std::string::npos);
  }

  // dir_ is declared before cli_, whose initializer uses it; reordering them would build the path
  // from an unconstructed TempDir.
  TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

TEST_F(CliNightReportTest, TheSummaryThenEveryPageUnderItsCaptionEachIdentifiedAndNumbered) {
  const auto result = Run({"night-report", "night.dat", "out.pdf"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(PageCount("out.pdf"), kNightPages);

  // Page 5 is the review page, page 7 the first of the nine trend pages.
  const std::vector<std::pair<int, std::string>> firstWords = {
      {1, "Overnight oximetry summary"},
      {2, "Pulse rate"},
      {3,
       "Device analysis \u2014 events by the Analysis Setup thresholds, not the desaturation "
       "index"},
      {4, "Clinical Figures on Valid Data"},
      {5, "Whole night"},
      {6, "Desaturations ("},
      {7, "Pulse Rate (50 BPM per division)"},
      {15, "23:29:00"}};
  for (const auto& [page, expected] : firstWords) {
    EXPECT_NE(PageText(page).find(expected), std::string::npos) << page << ": " << expected;
  }
  // Every page carries the footer "page N of 15" and the recording's date and file name.
  for (int page = 1; page <= kNightPages; ++page) {
    const std::string text = Squeezed(PageText(page));
    EXPECT_NE(text.find("page " + std::to_string(page) + " of " + std::to_string(kNightPages)),
              std::string::npos)
        << page;
    EXPECT_NE(text.find("Recorded: 2010/05/28 File: night.dat"), std::string::npos)
        << page << text.substr(0, 300);
    EXPECT_EQ(text.find("ReportTitle"), std::string::npos) << page;
  }
  // Sizes are in points: pages 4 and 6 are portrait A4, while the review page between them is
  // landscape.
  const auto sizes = RunProcess({"/usr/bin/pdfinfo", "-f", "4", "-l", "6", "out.pdf"}, dir_.path());
  EXPECT_NE(sizes.out.find("Page    4 size:  595 x 842"), std::string::npos) << sizes.out;
  EXPECT_NE(sizes.out.find("Page    5 size:  842 x 595"), std::string::npos) << sizes.out;
  EXPECT_NE(sizes.out.find("Page    6 size:  595 x 842"), std::string::npos) << sizes.out;
}

TEST_F(CliNightReportTest, EveryFigureOfTheSummaryIsTheOneAnalyseGives) {
  ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf"}).exitCode, 0);
  const std::string json = Run({"analyse", "night.dat"}).out;
  EXPECT_GT(JsonNumber(json, "pulseRiseEvents"), 0);  // so the index's line says something
  ExpectTheFiguresOfAnalyse(json);
  const std::string page1 = Squeezed(PageText(1));
  // The whole 5400 s falls inside lights off and on, and nothing is excluded.
  for (const std::string expected :
       {"Recording: 22:00 \u2013 23:29 (1:30)", "Lights off \u2013 on: 22:00 \u2013 23:29 (1:30)",
        "Excluded time: 0:00\n"}) {
    EXPECT_NE(page1.find(expected), std::string::npos) << expected << "\n" << page1;
  }
  const std::size_t summary = json.find("\"summary\":");
  // The minute without a reading rounds to 0:01.
  EXPECT_EQ(HoursMinutes(static_cast<long long>(JsonNumber(json, "noReadingSeconds", summary))),
            "0:01");  // the minute without a reading
  EXPECT_EQ(HoursMinutes(static_cast<long long>(JsonNumber(json, "below50Seconds", summary))),
            "0:00");  // 20 s
}

// Lights off at 22:10, on at 23:20, half an hour of it excluded for two reasons: the summary is
// of the seconds analyse takes, and says which they are.
TEST_F(CliNightReportTest, WithTheNightsEditsEveryFigureIsStillTheOneAnalyseGives) {
  // Taken before the edits, to show that the edits shrink the analysed time.
  const std::string before = Run({"analyse", "night.dat"}).out;
  // The two probe-off spans overlap, merging into 1200–2400, 20 minutes, while "awake" adds 10: 30
  // minutes in total, not 35.
  const auto edits =
      Run({"edits", "night.dat", "--period", "600-4800", "--exclude", "1200-2100:probe off",
           "--exclude", "3000-3600:awake", "--exclude", "1800-2400:probe off"});
  ASSERT_EQ(edits.exitCode, 0) << edits.err;
  ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf"}).exitCode, 0);
  const std::string json = Run({"analyse", "night.dat"}).out;
  // The edits command stores the period with the night, so later analyse runs report it.
  ASSERT_NE(json.find("\"periodBegin\":600,\"periodEnd\":4800"), std::string::npos) << json;
  EXPECT_LT(JsonNumber(json, "analysedSeconds"), JsonNumber(before, "analysedSeconds"));
  ExpectTheFiguresOfAnalyse(json);

  const std::string page1 = Squeezed(PageText(1));
  // The period ends at second 4800, not inside it, so lights on shows the last second's minute,
  // 23:19, and the period lasts 4200 s, 1:10.
  for (const std::string expected :
       {"Recording: 22:00 \u2013 23:29 (1:30)", "Lights off \u2013 on: 22:10 \u2013 23:19 (1:10)",
        "Excluded time: 0:30 (probe off 0:20, awake 0:10)"}) {
    EXPECT_NE(page1.find(expected), std::string::npos) << expected << "\n" << page1;
  }
  // --no-edits reports the whole night again, with nothing excluded.
  ASSERT_EQ(Run({"night-report", "night.dat", "plain.pdf", "--no-edits"}).exitCode, 0);
  EXPECT_NE(Squeezed(PageText(1, "plain.pdf")).find("Excluded time: 0:00\n"), std::string::npos);
}

TEST_F(CliNightReportTest, FieldsNeverEnteredPrintEmpty) {
  ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf"}).exitCode, 0);
  const std::string identification = Squeezed(PageText(1));
  // With every value empty, the squeezed labels run straight into one another.
  EXPECT_NE(identification.find("Name: Born: Record no.: Recorded:"), std::string::npos)
      << identification;
  EXPECT_NE(identification.find("Date of birth: File:"), std::string::npos) << identification;
  for (int page = 1; page <= kNightPages; ++page) {
    const std::string text = Squeezed(PageText(page));
    // Searching for "male" also catches "female", so no sex is printed at all; nor are a zero
    // height, weight or age.
    EXPECT_EQ(text.find("male"), std::string::npos) << page;
    EXPECT_EQ(text.find(" 0 in"), std::string::npos) << page;
    EXPECT_EQ(text.find(" 0 lb"), std::string::npos) << page;
    EXPECT_FALSE(std::regex_search(text, std::regex("Age : 0\\b"))) << page;
  }
}

// A patient entered in inches and pounds, printed in the units of the reader's locale until a
// unit system is chosen in the settings file of the folder the program runs in.
TEST_F(CliNightReportTest, HeightAndWeightFollowTheLocaleUntilAUnitSystemIsChosen) {
  // 70 in is 177.8 cm, printed as "178 cm"; 150 lb is 68.04 kg, printed as "68 kg".
  PatientRecord patient;
  patient.nId = 3;
  patient.szName = {'A', 'n', 'n'};
  patient.fHeight = 70;
  patient.fWeight = 150;
  patient.nUnitSystem = 0;
  // The patient file lies under the CLI copy's own folder, and slot 3 matches the night's record
  // id.
  const PatientFile patients(dir_ / "bldb" / "pationtrec.dat");
  ASSERT_NE(patients.Ensure(), PatientFile::EnsureResult::kFailed);
  ASSERT_TRUE(patients.WriteSlot(patient, 3));
  struct Case {
    const char* lang;
    const char* settingsFile;  // empty: none
    const char* height;
    const char* weight;
  };
  // With no settings file the locale decides: German gives metric, US gives imperial. UnitSetup=0
  // then forces inches and pounds even under German, and UnitSetup=1 forces centimetres and
  // kilograms under US.
  for (const Case c :
       {Case{"de_DE.UTF-8", "", "178 cm", "68 kg"}, Case{"en_US.UTF-8", "", "70 in", "150 lb"},
        Case{"de_DE.UTF-8", "[setup]\nUnitSetup=0\n", "70 in", "150 lb"},
        Case{"en_US.UTF-8", "[setup]\nUnitSetup=1\n", "178 cm", "68 kg"}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.settingsFile);
    // The locale setting lasts for one pass of the loop.
    const testing::MeasurementLocaleEnv locale(c.lang);
    // Clears the previous pass's settings file, so a case without one really has none.
    std::filesystem::remove(dir_ / "Nivarel.ini");
    if (*c.settingsFile != '\0') {
      ASSERT_TRUE(WriteFileReplacing(dir_ / "Nivarel.ini", std::string_view(c.settingsFile)));
    }
    ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf"}).exitCode, 0);
    // Height and weight are printed on page 3, the analysis page.
    const std::string analysis = Squeezed(PageText(3));
    EXPECT_NE(analysis.find(c.height), std::string::npos) << analysis;
    EXPECT_NE(analysis.find(c.weight), std::string::npos) << analysis;
  }
}

TEST_F(CliNightReportTest, NoTextCoversAnotherOrLeavesThePaperWithTheLongestPatient) {
  const PatientFile patients(dir_ / "bldb" / "pationtrec.dat");
  ASSERT_NE(patients.Ensure(), PatientFile::EnsureResult::kFailed);
  ASSERT_TRUE(patients.WriteSlot(testing::LongestPatient(), 3));
  // The longest stored patient, a long reviewer name and a 3000-character unbroken interpretation
  // push every field to its widest.
  ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf", "--reviewer",
                 "Dr. Wilhelmina Wojciechowska-Wellington", "--interpretation",
                 std::string(3000, 'W') + " and a last line"})
                .exitCode,
            0);
  // A quarter inch of paper that a printer leaves bare, less a point for rounding.
  constexpr double kMargin = 17.0;
  // A quarter inch is 18 points; kMargin leaves one point of that for rounding.
  const std::vector<testing::PdfPage> pages = testing::ReadPdfPages(dir_ / "out.pdf");
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(kNightPages));
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const testing::PdfPage& page = pages[p];
    // More than 20 words rules out a page that passes only because it is empty.
    EXPECT_GT(page.words.size(), 20u);
    for (const std::string& overlap : testing::OverlappingWords(page.words)) {
      ADD_FAILURE() << overlap;
    }
    for (const testing::PdfWord& w : page.words) {
      EXPECT_TRUE(w.xMin >= kMargin && w.xMax <= page.width - kMargin && w.yMin >= kMargin &&
                  w.yMax <= page.height - kMargin)
          << w.text << " at " << w.xMin << ", " << w.yMin;
    }
    // The trend pages' panels end 10 units (7.5 points) inside the paper: their time labels too.
    const double right = p >= 6 ? page.width - kMargin - 7.0 : page.width - kMargin;
    // Zero-based pages 6 and later are the trend pages; their 7.5-point inset is taken as 7 to
    // allow for rounding.
    for (const testing::PdfWord& w : page.words) EXPECT_LE(w.xMax, right) << w.text;
    // On the two summary pages, each label's value must sit on the label's baseline, with at least
    // 8 pairs checked.
    if (p < 2) {
      const testing::LabelPairs pairs = testing::LabelsAndTheirValues(page.words);
      EXPECT_GE(pairs.checked, 8);
      for (const std::string& off : pairs.offBaseline) ADD_FAILURE() << off;
    }
  }
}

TEST_F(CliNightReportTest, TheSummaryAloneWithItsReviewAndInterpretation) {
  ASSERT_EQ(
      Run({"night-report", "night.dat", "out.pdf", "--summary-only", "--reviewer", "Dr. Anna Berg",
           "--interpretation", "Cyclic desaturations.\nConsider a sleep study."})
          .exitCode,
      0);
  // --summary-only keeps just the two summary pages, so the footer reads "page 2 of 2".
  EXPECT_EQ(PageCount("out.pdf"), 2);
  const std::string page2 = Squeezed(PageText(2));
  // The newline in the interpretation is kept as a line break.
  EXPECT_NE(page2.find("Cyclic desaturations.\n"), std::string::npos) << page2;
  EXPECT_NE(page2.find("Consider a sleep study."), std::string::npos) << page2;
  // The review line carries the name given and a date in YYYY-MM-DD form, whatever day the test
  // runs.
  EXPECT_TRUE(std::regex_search(page2, std::regex("Reviewed by: Dr\\. Anna Berg Date: "
                                                  "\\d{4}-\\d\\d-\\d\\d Signature:")))
      << page2;
  EXPECT_EQ(page2.find("Not yet reviewed"), std::string::npos);
  EXPECT_NE(page2.find("page 2 of 2"), std::string::npos);
}

TEST_F(CliNightReportTest, AForeignNightIsHeadedByItsFileName) {
  // 1200 readings one second apart: 20 minutes of a phone app's CSV, with no title of its own.
  const demo::NightPlan night{{2023, 10, 26, 23, 55, 0}, 1, demo::MixedReadings(1200, 31)};
  ASSERT_TRUE(WriteFileReplacing(dir_ / "phone.csv",
                                 std::string_view(demo::PhoneAppCsv(demo::RowsOf(night), {}))));
  ASSERT_EQ(Run({"night-report", "phone.csv", "out.pdf"}).exitCode, 0);
  const int pages = PageCount("out.pdf");
  ASSERT_GT(pages, 2);
  EXPECT_NE(Squeezed(PageText(1)).find("Title: phone.csv"), std::string::npos) << PageText(1);
  for (int page = 1; page <= pages; ++page) {
    const std::string text = PageText(page);
    EXPECT_EQ(text.find("ReportTitle"), std::string::npos) << page;
    EXPECT_NE(Squeezed(text).find("File: phone.csv"), std::string::npos) << page;
  }
  // Page 3, the analysis page, also names the file.
  EXPECT_NE(PageText(3).find("phone.csv"), std::string::npos);
}

// The summary and the clinical page say how many desaturations overlap motion, for a night that
// records motion only, and the row that says so covers nothing.
TEST_F(CliNightReportTest, ANightWithMotionSaysHowManyDesaturationsOverlapIt) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "ring.csv", std::string_view(testing::MotionNight::Csv())));
  ASSERT_EQ(Run({"night-report", "ring.csv", "ring.pdf"}).exitCode, 0);
  const std::string summary = Squeezed(PageText(1, "ring.pdf"));
  EXPECT_NE(summary.find("ODI3: 2 events"), std::string::npos) << summary;
  EXPECT_NE(summary.find("With motion: 1 of 2"), std::string::npos) << summary;
  // The "With motion" line sits after the desaturation lines and before the depth table.
  EXPECT_GT(summary.find("With motion"), summary.find("Deepest:")) << "with the desaturations";
  EXPECT_LT(summary.find("With motion"), summary.find("Depth Events")) << summary;
  const std::string clinical = Squeezed(PageText(4, "ring.pdf"));
  EXPECT_NE(clinical.find("Desaturations with motion 1\n"), std::string::npos) << clinical;
  EXPECT_NE(clinical.find("Desaturations with motion: those with movement"), std::string::npos);
  const std::vector<testing::PdfPage> pages = testing::ReadPdfPages(dir_ / "ring.pdf");
  ASSERT_GE(pages.size(), 4u);
  // Zero-based 0 and 3 are pages 1 and 4, the summary and clinical pages that carry the motion
  // row.
  for (const std::size_t p : {0u, 3u}) {
    for (const std::string& overlap : testing::OverlappingWords(pages[p].words)) {
      ADD_FAILURE() << "page " << p + 1 << ": " << overlap;
    }
  }

  // night.dat records no motion, so neither page has the row.
  ASSERT_EQ(Run({"night-report", "night.dat", "out.pdf"}).exitCode, 0);
  EXPECT_EQ(PageText(1).find("With motion"), std::string::npos);
  EXPECT_EQ(PageText(4).find("with motion"), std::string::npos);
}

TEST_F(CliNightReportTest, WrongArgumentsAndAFolderThatIsNotThere) {
  // Status 2 for a missing output, an output that is not .pdf, --reviewer without a value and an
  // unknown option.
  EXPECT_EQ(Run({"night-report", "night.dat"}).exitCode, 2);
  EXPECT_EQ(Run({"night-report", "night.dat", "out.png"}).exitCode, 2);
  EXPECT_EQ(Run({"night-report", "night.dat", "out.pdf", "--reviewer"}).exitCode, 2);
  EXPECT_EQ(Run({"night-report", "night.dat", "out.pdf", "--colour"}).exitCode, 2);

  const auto missing = Run({"night-report", "night.dat", "no/such/folder/out.pdf"});
  EXPECT_EQ(missing.exitCode, 1);
  // A folder that does not exist is status 1, with the reason at the end of standard error.
  EXPECT_TRUE(missing.err.ends_with("Can't create the file: the folder does not exist\n"))
      << missing.err;

  ASSERT_TRUE(WriteFileReplacing(dir_ / "kept.pdf", std::string_view("old")));
  // A night that cannot be read leaves an existing output file as it was.
  EXPECT_EQ(Run({"night-report", "absent.dat", "kept.pdf"}).exitCode, 1);
  EXPECT_EQ(testing::FileText(dir_ / "kept.pdf"), "old");
}

}  // namespace
}  // namespace nivarel
