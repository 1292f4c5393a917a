#include <gtest/gtest.h>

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

  QString on(const QString& relative) const { return cd_.path() + "/" + relative; }

  QTemporaryDir cd_;
};

TEST_F(PathOnDisk, FindsTheSpellingOnDiskInAnyLetterCase) {
  EXPECT_EQ(launcher::pathOnDisk(on("autorun.inf")), on("AUTORUN.INF"));
  EXPECT_EQ(launcher::pathOnDisk(on("html/index.htm")), on("HTML/Index.htm"));
  EXPECT_EQ(launcher::pathOnDisk(on("Setup Disk/setup.sh")), on("setup disk/Setup.sh"));
  EXPECT_EQ(launcher::pathOnDisk(on("Html/")), on("HTML/"));
  EXPECT_EQ(launcher::pathOnDisk(on("html/../autorun.inf")), on("HTML/../AUTORUN.INF"));
  EXPECT_EQ(launcher::pathOnDisk(std::string(QFile::encodeName(on("html/INDEX.HTM")))),
            on("HTML/Index.htm"));
}

TEST_F(PathOnDisk, PrefersTheExactSpellingAndLeavesMissingPathsAlone) {
  EXPECT_EQ(launcher::pathOnDisk(on("readme.txt")), on("readme.txt"));
  EXPECT_EQ(launcher::pathOnDisk(on("README.TXT")), on("README.TXT"));
  EXPECT_EQ(launcher::pathOnDisk(on("html/missing.htm")), on("html/missing.htm"));
  EXPECT_EQ(launcher::pathOnDisk(on("nothing/index.htm")), on("nothing/index.htm"));
  EXPECT_EQ(launcher::pathOnDisk(QString()), QString());
}

TEST_F(PathOnDisk, ResolvesRelativePathsAgainstTheCurrentFolder) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cd_.path()));
  EXPECT_EQ(launcher::pathOnDisk(QString("html/index.htm")), "HTML/Index.htm");
  EXPECT_EQ(launcher::pathOnDisk(QString("./Autorun.inf")), "./AUTORUN.INF");
  QDir::setCurrent(before);
}

}  // namespace
