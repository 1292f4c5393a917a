#include "formats/zip_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// Prints every entry of the archive as "name size crc-ok" and then the content of the entry asked
// for, as Python's own zip reader sees them.
constexpr const char* kZipReader = R"(
import sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    print("bad", bad)
    for info in archive.infolist():
        print(info.filename, info.file_size, info.compress_type)
    sys.stdout.write(archive.read(sys.argv[2]).decode())
)";

// Entries of every size, one of them far larger than the packing buffer, read back whole by an
// independent reader that checks each entry's CRC.
TEST(ZipWriter, AnIndependentReaderReadsEveryEntryBack) {
  const testing::TempDir dir;
  std::string large;
  for (int i = 0; large.size() < (3 << 20); ++i) large += "<row r=\"" + std::to_string(i) + "\"/>";
  {
    auto file = OutputFile::Create(dir / "out.zip");
    ZipWriter zip(file);
    zip.AddEntry("empty.xml", "");
    zip.AddEntry("[Content_Types].xml", "<Types/>");
    zip.BeginEntry("xl/large.xml");
    for (std::size_t at = 0; at < large.size(); at += 10000) {
      zip.Append(std::string_view(large).substr(at, 10000));
    }
    zip.EndEntry();
    ASSERT_TRUE(zip.Finish());
    ASSERT_TRUE(file.Commit());
  }
  const auto read = testing::RunProcess(
      {"/usr/bin/python3", "-c", kZipReader, (dir / "out.zip").string(), "xl/large.xml"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  const std::string expectedList =
      "bad None\nempty.xml 0 8\n[Content_Types].xml 8 8\nxl/large.xml " +
      std::to_string(large.size()) + " 8\n";
  ASSERT_TRUE(read.out.starts_with(expectedList)) << read.out.substr(0, 200);
  EXPECT_TRUE(read.out.substr(expectedList.size()) == large);
  EXPECT_LT(std::filesystem::file_size(dir / "out.zip"), large.size() / 4) << "not packed";
}

}  // namespace
}  // namespace nivarel
