/*
 * Tests launcher::pathOnDisk, readCdFile, fileUrl and localPath against a temporary folder that
 * stands as a CD. SetUp makes folders and empty files whose letter case differs from the case the
 * tests ask for, and `on` joins a relative path to the folder's bytes, so expected and actual
 * strings compare byte for byte. pathOnDisk must map each part of a path to the spelling found on
 * disk. It must keep an exact spelling when two spellings exist, and return the path as given when
 * any part is missing. readCdFile must return only regular files within its byte limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cd_path.h"

namespace {

class PathOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cd_.isValid());
    for (const char* folder : {"HTML", "setup disk"}) ASSERT_TRUE(QDir(cd_.path()).mkdir(folder));
    for (const char* file :
         {"AUTORUN.INF", "HTML/Index.htm", "setup disk/Setup.sh", "readme.txt", "README.TXT"}) {
      QFile created(cd_.filePath(file));
      ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    }
  }

  std::string on(const std::string& relative) const {
    // encodeName gives the folder name as the platform's bytes, so paths holding non-UTF-8 bytes
    // still compare exactly as std::string.
    return QFile::encodeName(cd_.path()).toStdString() + "/" + relative;
  }

  QTemporaryDir cd_;
};

TEST_F(PathOnDisk, FindsTheSpellingOnDiskInAnyLetterCase) {
  EXPECT_EQ(launcher::pathOnDisk(on("autorun.inf")), on("AUTORUN.INF"));
  EXPECT_EQ(launcher::pathOnDisk(on("html/index.htm")), on("HTML/Index.htm"));
  EXPECT_EQ(launcher::pathOnDisk(on("Setup Disk/setup.sh")), on("setup disk/Setup.sh"));
  EXPECT_EQ(launcher::pathOnDisk(on("Html/")), on("HTML/"));
  // ".." is kept as it stands and the parts after it are still matched, so the path is never
  // collapsed to "AUTORUN.INF".
  EXPECT_EQ(launcher::pathOnDisk(on("html/../autorun.inf")), on("HTML/../AUTORUN.INF"));
}

TEST_F(PathOnDisk, PrefersTheExactSpellingAndLeavesMissingPathsAlone) {
  EXPECT_EQ(launcher::pathOnDisk(on("readme.txt")), on("readme.txt"));
  EXPECT_EQ(launcher::pathOnDisk(on("README.TXT")), on("README.TXT"));
  // "html" exists as "HTML", yet the whole path comes back unchanged once a later part is missing.
  EXPECT_EQ(launcher::pathOnDisk(on("html/missing.htm")), on("html/missing.htm"));
  EXPECT_EQ(launcher::pathOnDisk(on("nothing/index.htm")), on("nothing/index.htm"));
  EXPECT_EQ(launcher::pathOnDisk(std::string()), std::string());
}

TEST_F(PathOnDisk, ResolvesRelativePathsAgainstTheCurrentFolder) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cd_.path()));
  EXPECT_EQ(launcher::pathOnDisk("html/index.htm"), "HTML/Index.htm");
  // A relative path keeps its relative form, including a leading "./".
  EXPECT_EQ(launcher::pathOnDisk("./Autorun.inf"), "./AUTORUN.INF");
  QDir::setCurrent(before);
}

// Folder names are bytes: Latin-1 "\xE9" is no UTF-8, and such a folder is found as it is; its
// ASCII letters still match in any case.
TEST_F(PathOnDisk, NamesThatAreNotUtf8AreFoundAsTheyAre) {
  const std::string latin1 = on("caf\xE9");
  // ::mkdir takes the raw bytes; a QString would re-encode the 0xE9 byte.
  ASSERT_EQ(::mkdir(latin1.c_str(), 0755), 0);
  std::ofstream(latin1 + "/AUTORUN.INF") << "title=x\n";
  EXPECT_EQ(launcher::pathOnDisk(latin1 + "/autorun.inf"), latin1 + "/AUTORUN.INF");
  // The ASCII letters "CAF" match in any case while the 0xE9 byte is compared as it is.
  EXPECT_EQ(launcher::pathOnDisk(on("CAF\xE9/Autorun.inf")), latin1 + "/AUTORUN.INF");
  EXPECT_EQ(launcher::readCdFile(latin1 + "/AUTORUN.INF", 100), QByteArray("title=x\n"));
  const QUrl address = launcher::fileUrl(latin1 + "/AUTORUN.INF");
  // A round trip through fileUrl and localPath must give back the same bytes.
  EXPECT_EQ(launcher::localPath(address), latin1 + "/AUTORUN.INF");
}

// Something at a file's place that is no file to read, or too large a file: refused at once.
TEST_F(PathOnDisk, OnlyARegularFileWithinTheLimitIsRead) {
  ASSERT_EQ(::mkfifo(on("fifo").c_str(), 0644), 0);
  // A symbolic link to a character device, which would never end if read.
  ASSERT_TRUE(QFile::link("/dev/zero", QFile::decodeName(QByteArray::fromStdString(on("zero")))));
  std::ofstream(on("big")) << std::string(101, 'x');
  EXPECT_FALSE(launcher::readCdFile(on("fifo"), 100));
  EXPECT_FALSE(launcher::readCdFile(on("zero"), 100));
  EXPECT_FALSE(launcher::readCdFile(on("HTML"), 100));
  EXPECT_FALSE(launcher::readCdFile(on("big"), 100));
  // With the limit at 101 the same 101-byte file is read, so a file exactly at the limit passes.
  EXPECT_EQ(launcher::readCdFile(on("big"), 101)->size(), 101);
}

}  // namespace
