/*
 * Checks that each writer fails cleanly when the disk is full: the five save formats chosen by
 * extension, and the event report. Each case pairs an output file name with a function that writes
 * the demo recording there and returns the failure reason as text, empty on success. The test
 * first writes an earlier file, then fills the disk and runs the writer. It then frees the disk
 * and checks the failure text, the earlier file's content and the directory listing.
 */
#include <gtest/gtest.h>

#include <string>

#include "demo_recording.h"
#include "formats/event_report.h"
#include "formats/file_formats.h"
#include "store/settings.h"
#include "support/file_text.h"
#include "support/full_disk.h"

namespace nivarel {
namespace {

struct FullDiskOutput {
  std::string name;  // the file written, its extension choosing the writer
  // Why the file was not written; empty when it was.
  std::string (*write)(const Recording& recording, const std::filesystem::path& path);
};

// Lets gtest print a parameter as its file name in failure messages.
void PrintTo(const FullDiskOutput& output, std::ostream* out) {
  *out << output.name;
}

// The format is looked up from the path's extension. An absent failure becomes an empty string and
// a failure becomes its reason.
std::string WriteSaveFormat(const Recording& recording, const std::filesystem::path& path) {
  const auto failure = WriteInFormat(*FileFormatOf(path), recording, Settings(), path);
  return failure ? failure->reason : std::string();
}

// The report is written from empty analysis results, so only the recording's own data goes into
// it.
std::string WriteReport(const Recording& recording, const std::filesystem::path& path) {
  AnalysisResults results;
  return WriteEventReport(recording, results, Settings(), path).reason;
}

class FullDiskExport : public ::testing::TestWithParam<FullDiskOutput> {};

// Every writer fails on a full disk, says so, keeps the earlier file byte for byte and leaves no
// temporary file.
TEST_P(FullDiskExport, FailsAndKeepsTheEarlierFile) {
  testing::FullDisk disk;
  RecordingStore store;
  store.ReplaceSamples(MakeDemoRecording(3, 7261));
  const auto target = disk / GetParam().name;
  // These 20000 bytes are written before the disk is filled, so the writer must replace a file
  // that already exists.
  const std::string earlier(20000, 'e');
  { std::ofstream(target, std::ios::binary) << earlier; }
  ASSERT_TRUE(disk.Fill());
  // The writer's text must match the disk's own full-disk message exactly.
  EXPECT_EQ(GetParam().write(DisplayedRecording(store), target), disk.fullReason());
  disk.Free();
  const std::string after = testing::FileText(target);
  EXPECT_TRUE(after == earlier) << "the earlier file now holds " << after.size() << " bytes";
  // The directory must hold only the target's name, so no temporary file may remain.
  EXPECT_EQ(disk.Names(), std::vector{GetParam().name});
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullDiskExport,
                         ::testing::Values(FullDiskOutput{"out.dat", WriteSaveFormat},
                                           FullDiskOutput{"out.txt", WriteSaveFormat},
                                           FullDiskOutput{"out.xls", WriteSaveFormat},
                                           FullDiskOutput{"out.xlsx", WriteSaveFormat},
                                           FullDiskOutput{"out.edf", WriteSaveFormat},
                                           FullDiskOutput{"report.txt", WriteReport}),
                         [](const auto& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so "out.dat" becomes "out_dat".
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace nivarel
