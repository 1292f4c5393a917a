/*
 * Tests launcher::macroAllowedFrom, which decides from a page's URL and the CD folder's bytes
 * whether that page may use macro links. SetUp builds the CD with pages, a sibling folder "cd2", a
 * page outside, and a symbolic link inside the CD that points to the outside page. Pages are
 * allowed only when they are existing local files within the CD folder, including paths whose ".."
 * stays inside. Web and data URLs, an empty URL, other folders, paths leading out, links resolving
 * out, missing files and file URLs with a host are all refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "cd_path.h"
#include "macro_trust.h"

namespace {

void writeFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<html></html>");
}

class MacroTrust : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    cd_ = root_.filePath("cd");
    ASSERT_TRUE(QDir().mkpath(cd_ + "/html"));
    ASSERT_TRUE(QDir().mkpath(root_.filePath("cd2")));
    writeFile(cd_ + "/index.htm");
    writeFile(cd_ + "/html/menu.htm");
    writeFile(root_.filePath("cd2/menu.htm"));
    writeFile(root_.filePath("outside.htm"));
    // link.htm lies inside the CD by name but resolves outside, so its refusal shows the resolved
    // target is what counts.
    ASSERT_TRUE(QFile::link(root_.filePath("outside.htm"), cd_ + "/html/link.htm"));
  }

  bool allowed(const QUrl& page) const {
    // The folder is passed as its encoded bytes, as for a folder whose name is not UTF-8.
    return launcher::macroAllowedFrom(page, QFile::encodeName(cd_).toStdString());
  }

  QTemporaryDir root_;
  QString cd_;
};

TEST_F(MacroTrust, AllowsPagesInTheLauncherFolderAndTheErrorPage) {
  EXPECT_TRUE(allowed(QUrl::fromLocalFile(cd_ + "/index.htm")));
  EXPECT_TRUE(allowed(QUrl::fromLocalFile(cd_ + "/html/menu.htm")));
  EXPECT_TRUE(allowed(QUrl::fromLocalFile(cd_ + "/html/../index.htm")));
  EXPECT_TRUE(allowed(QUrl::fromLocalFile(cd_ + "/")));
}

TEST_F(MacroTrust, RefusesEveryOtherPage) {
  EXPECT_FALSE(allowed(QUrl("https://example.com/menu.htm")));
  EXPECT_FALSE(allowed(QUrl("data:text/html,<a href='macro:close'>x</a>")));
  EXPECT_FALSE(allowed(QUrl()));
  EXPECT_FALSE(allowed(QUrl::fromLocalFile(root_.filePath("outside.htm"))));
  // "cd2" starts with the same characters as "cd", so the folders are compared by whole path
  // parts, not as string prefixes.
  EXPECT_FALSE(allowed(QUrl::fromLocalFile(root_.filePath("cd2/menu.htm"))));
  EXPECT_FALSE(allowed(QUrl::fromLocalFile(cd_ + "/../outside.htm")));
  EXPECT_FALSE(allowed(QUrl::fromLocalFile(cd_ + "/html/link.htm")));
  EXPECT_FALSE(allowed(QUrl::fromLocalFile(cd_ + "/missing.htm")));
  EXPECT_FALSE(allowed(QUrl("file://server" + cd_ + "/index.htm")));
}

// A CD folder named in Latin-1 ("caf\xE9" is no UTF-8) keeps its pages' rights.
TEST_F(MacroTrust, AllowsPagesOfAFolderWhoseNameIsNotUtf8) {
  const std::string folder = QFile::encodeName(root_.path()).toStdString() + "/caf\xE9";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  std::ofstream(folder + "/menu.htm") << "<html></html>";
  EXPECT_TRUE(launcher::macroAllowedFrom(launcher::fileUrl(folder + "/menu.htm"), folder));
  // The same page is refused when the folder given is a different name that merely starts with the
  // page's folder.
  EXPECT_FALSE(launcher::macroAllowedFrom(launcher::fileUrl(folder + "/menu.htm"), folder + "x"));
  EXPECT_FALSE(
      launcher::macroAllowedFrom(QUrl::fromLocalFile(root_.filePath("outside.htm")), folder));
}

}  // namespace
