/*
 * Draws each of the trend, table and analysis views of one demo night into a PDF through the
 * command-line program, at several screen sizes and once on paper. It then reads the placed words
 * back and checks that no two words overlap and that each label shares its value's baseline. The
 * suite runs once per patient record: one with every field filled to its width with the widest
 * letter, and one with accented letters. SetUp writes a night with ID 3 and stores the parameter's
 * patient in slot 3 of the patient file, which the render is expected to show beside the night.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/patient_file.h"
#include "support/pdf_words.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "views/page_minimum.h"
#include "widest_patient.h"

namespace nivarel {
namespace {

using testing::LongestPatient;
using testing::RunProcess;
using testing::TempDir;

// The name labels the instantiated test and is what PrintTo prints.
struct PatientCase {
  const char* name;
  PatientRecord record;
};

// Without this overload gtest would print the case's raw bytes in failure messages.
void PrintTo(const PatientCase& patient, std::ostream* out) {
  *out << patient.name;
}

// nId 3 matches the slot and the recording ID that SetUp uses.
PatientRecord AccentedPatient() {
  PatientRecord p;
  p.nId = 3;
  SetFieldText(p.szName, "María Núñez-Gómez");
  p.nAge = 61;
  p.fHeight = 170;
  p.fWeight = 65;
  p.nUnitSystem = 1;
  SetFieldText(p.szPhysician, "Dr. Łukasz Wójcik");
  SetFieldText(p.szNote1, "Überweisung");
  SetFieldText(p.szNote2, "CPAP");
  SetFieldText(p.szComments, "Schläft unruhig");
  return p;
}

struct PageCase {
  std::string view;
  views::PageMinimum minimum;
};

// The sizes a page is drawn at on screen: its smallest, what a 1024 x 700 window leaves it (or
// its smallest, which then scrolls), a common laptop and a full-HD screen.
std::vector<std::string> ScreenSizes(views::PageMinimum minimum) {
  // Formats a size as WIDTHxHEIGHT, the form passed to --size.
  const auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
  // The second size never drops below the view's minimum. For example, a minimum of 900x500 gives
  // 1024x620, and a minimum of 1200x700 stays 1200x700.
  return {size(minimum.width, minimum.height),
          size(std::max(1024, minimum.width), std::max(620, minimum.height)), size(1280, 800),
          size(1920, 1040)};
}

// nivarel-cli in a folder of its own with a recording of ID 3 and that ID's patient; each page
// is drawn to a PDF and its words read back.
class CliRenderLayoutTest : public ::testing::TestWithParam<PatientCase> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, dir_ / "nivarel-cli");
    ASSERT_TRUE(WriteFileReplacing(dir_ / "night.dat",
                                   EncodeDatFile(3, MakeDemoRecording(3, 1500), "Night Report")));
    // Ensure may create the file or find it already there. Only kFailed stops the test.
    const PatientFile patients(dir_ / "bldb" / "pationtrec.dat");
    ASSERT_NE(patients.Ensure(), PatientFile::EnsureResult::kFailed);
    ASSERT_TRUE(patients.WriteSlot(GetParam().record, 3));
  }

  // Every call writes over the same page.pdf. A failed run is recorded with EXPECT rather than
  // ending the test, and the words are still read.
  std::vector<testing::PdfWord> Words(const std::string& view, const std::string& size) {
    std::vector<std::string> command = {(dir_ / "nivarel-cli").string(),
                                        "render",
                                        "night.dat",
                                        "--view",
                                        view,
                                        "--out",
                                        "page.pdf"};
    // An empty size leaves --size out, which the test uses for the paper page.
    if (!size.empty()) command.insert(command.end(), {"--size", size});
    const auto result = RunProcess(command, dir_.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return testing::ReadPdfWords(dir_ / "page.pdf");
  }

  TempDir dir_;
};

TEST_P(CliRenderLayoutTest, LabelsAndValuesNeverOverlapAndShareTheirBaseline) {
  for (const PageCase& page :
       {PageCase{"trend", views::kTrendMinimum}, PageCase{"table", views::kTableMinimum},
        PageCase{"analysis", views::kAnalysisMinimum}}) {
    std::vector<std::string> sizes = ScreenSizes(page.minimum);
    sizes.push_back("");  // paper
    for (const std::string& size : sizes) {
      SCOPED_TRACE(page.view + " " + (size.empty() ? "paper" : size));
      const auto words = Words(page.view, size);
      // More than 50 words guards against a blank or truncated page passing the overlap and
      // baseline checks with nothing to check.
      EXPECT_GT(words.size(), 50u);
      for (const std::string& overlap : testing::OverlappingWords(words)) ADD_FAILURE() << overlap;
      const testing::LabelPairs pairs = testing::LabelsAndTheirValues(words);
      // Name, Gender, Age, ID, Height, Weight, Physician, Note1, Note2, the record box's five.
      EXPECT_GE(pairs.checked, 14);
      for (const std::string& off : pairs.offBaseline) ADD_FAILURE() << off;
    }
  }
}

// The generator turns each case's name into the test name suffix, for example
// Patients/CliRenderLayoutTest.X/Longest.
INSTANTIATE_TEST_SUITE_P(Patients, CliRenderLayoutTest,
                         ::testing::Values(PatientCase{"Longest", LongestPatient()},
                                           PatientCase{"Accented", AccentedPatient()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivarel
