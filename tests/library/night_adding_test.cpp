/*
 * Tests AddRecordings, which takes the files FindRecordingFiles gathered from a folder and reads
 * them with a given number of readers. It adds each one to a NightLibrary under the patient chosen
 * for the batch, reports each outcome through a callback and returns an AddTally. The fixture
 * writes demo .dat nights and opens a library beside them. The tests check the tally's counts,
 * that a new patient is made once per batch, and that a stop flag ends a batch without undoing
 * what was added.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "demo_recording.h"
#include "library/night_adding.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// A folder of one-hour .dat nights that name nobody, and a library file beside it.
class NightAddingTest : public ::testing::Test {
 protected:
  // Night k uses k as its id, its seed and its day in March, so the files differ in content.
  void WriteNights(int count) {
    std::filesystem::create_directories(dir_ / "nights");
    for (int k = 1; k <= count; ++k) {
      const auto samples =
          MakeDemoRecording(k, 3600, {2024, 3, k, 22, 0, 0}, static_cast<std::uint32_t>(k));
      ASSERT_TRUE(WriteFileReplacing(dir_ / ("nights/n" + std::to_string(k) + ".dat"),
                                     EncodeDatFile(static_cast<std::uint8_t>(k), samples, "N")));
    }
  }

  // Throws rather than asserting, because gtest's ASSERT macros can only be used in functions
  // returning void.
  NightLibrary Library() {
    std::string error;
    auto library = NightLibrary::Open(dir_ / "library.sqlite", error);
    if (!library) throw std::runtime_error(error);
    return std::move(*library);
  }

  // Runs a batch over every file in the nights folder with two readers; when results is given, the
  // callback records each outcome's result in the order it is told.
  AddTally Add(NightLibrary& library, PatientChoice choice, const std::atomic<bool>* stop = nullptr,
               std::vector<AddResult>* results = nullptr) {
    const RecordingFiles found = FindRecordingFiles(std::vector{dir_ / "nights"});
    return AddRecordings(
        library, found, std::move(choice), {patients_, dir_ / "data"}, 2,
        [results](const std::filesystem::path&, const AddOutcome& added) {
          if (results) results->push_back(added.result);
        },
        stop);
  }

  testing::TempDir dir_;
  PatientFile patients_{dir_ / "patients.dat"};
};

TEST_F(NightAddingTest, TheTallyCountsEachOutcomeAndNamesEveryFileNotAdded) {
  WriteNights(4);
  // Three zero bytes cannot be read as a recording, so this file is reported in notAdded.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "nights/bad.dat", std::vector<std::uint8_t>(3, 0)));
  NightLibrary library = Library();

  // Nights that name nobody, with no patient for them: refused, each with the reason.
  AddTally refused = Add(library, {});
  EXPECT_EQ(refused.added, 0u);
  // Five files: the four nights and the unreadable one.
  ASSERT_EQ(refused.notAdded.size(), 5u);
  EXPECT_EQ(refused.notAdded[1].reason, "the recording names no patient");
  EXPECT_EQ(library.Patients().size(), 0u);

  // A new patient is made once for the whole batch.
  PatientChoice newPatient;
  newPatient.newName = "Eve";
  std::vector<AddResult> results;
  const AddTally first = Add(library, newPatient, nullptr, &results);
  EXPECT_EQ(first.added, 4u);
  EXPECT_EQ(first.notAdded.size(), 1u);
  EXPECT_EQ(first.notAdded[0].path, dir_ / "nights/bad.dat");
  EXPECT_FALSE(first.cancelled);
  // The callback is told once for each file, the unreadable one included.
  EXPECT_EQ(results.size(), 5u);
  ASSERT_EQ(library.Patients().size(), 1u);

  // Again, and once more after a night moved: nothing added twice, no empty patient made.
  std::filesystem::rename(dir_ / "nights/n4.dat", dir_ / "nights/moved.dat");
  const AddTally again = Add(library, newPatient);
  EXPECT_EQ(again.added, 0u);
  // The three unmoved nights are recognised by content; the renamed one is found again at its new
  // path rather than added.
  EXPECT_EQ(again.alreadyThere, 3u);
  EXPECT_EQ(again.reFound, 1u);
  EXPECT_EQ(library.Patients().size(), 1u);
  EXPECT_EQ(library.Nights().size(), 4u);
  EXPECT_TRUE(library.NightAt(dir_ / "nights/moved.dat"));
  EXPECT_FALSE(library.NightAt(dir_ / "nights/n4.dat"));
}

TEST_F(NightAddingTest, AStopEndsTheBatchAndWhatWasAddedStays) {
  WriteNights(12);
  NightLibrary library = Library();
  PatientChoice nameless;
  nameless.nameless = kNamelessPatient;

  // The stop is already set before the batch starts, so nothing is read into the library.
  const std::atomic<bool> stopped{true};
  const AddTally none = Add(library, nameless, &stopped);
  EXPECT_TRUE(none.cancelled);
  EXPECT_EQ(none.added, 0u);
  EXPECT_TRUE(library.Nights().empty());

  // Stopped after the second night is told: the nights being read still come, no more.
  std::atomic<bool> stop{false};
  std::size_t told = 0;
  const RecordingFiles found = FindRecordingFiles(std::vector{dir_ / "nights"});
  // One reader, so the stop set in the callback takes effect soon. added equals told, so every
  // outcome reported here was an addition, and the rest of the twelve were left out.
  const AddTally part = AddRecordings(
      library, found, nameless, {patients_, dir_ / "data"}, 1,
      [&](const std::filesystem::path&, const AddOutcome&) {
        if (++told == 2) stop = true;
      },
      &stop);
  EXPECT_TRUE(part.cancelled);
  EXPECT_GE(part.added, 2u);
  EXPECT_LT(part.added, 12u);
  EXPECT_EQ(part.added, told);
  EXPECT_EQ(library.Nights().size(), part.added);
  EXPECT_EQ(library.Nights(library.PatientNamed(kNamelessPatient)).size(), part.added);
}

}  // namespace
}  // namespace nivarel
