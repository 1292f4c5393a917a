#include "store/string_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace nivarel {
namespace {

TEST(StringTable, WithoutAFileEveryTextIsBuiltIn) {
  const testing::TempDir dir;
  const StringTable table = StringTable::FromFile(dir / "NivarelStrings.txt");
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Text(MessageId::kAlreadyRunning), "You have Run one");
  EXPECT_EQ(table.Text(57345, "Ready"), "Ready");
}

TEST(StringTable, TheFileOverridesTextsByNumber) {
  const testing::TempDir dir;
  std::ofstream(dir / "NivarelStrings.txt") << "# Deutsch\r\n"
                                               "146=gesamt\r\n"
                                               "147=Gruppen\n"
                                               "\n"
                                               "57600=Neue Aufnahme\\nAufnahme\n"
                                               "not a line\n"
                                               "12x=no number\n"
                                               "169=Back\\\\slash\n"
                                               "170=\n";
  const StringTable table = StringTable::FromFile(dir / "NivarelStrings.txt");
  EXPECT_EQ(table.Text(MessageId::kTotal), "gesamt");
  EXPECT_EQ(table.Text(MessageId::kGroups), "Gruppen");
  EXPECT_EQ(table.Text(57600, "New data capture\nNew data capture"), "Neue Aufnahme\nAufnahme");
  EXPECT_EQ(table.Text(MessageId::kPatientIdInvalid), "Back\\slash");
  EXPECT_EQ(table.Text(MessageId::kCantCreateFile), "") << "an empty text is a text";
  EXPECT_EQ(table.Text(MessageId::kFrames), "Frames!");
}

// Every text the viewer shows has a number the strings file can replace it by.
TEST(StringTable, TheTextsAddedLaterHaveNumbersToo) {
  const testing::TempDir dir;
  std::ofstream(dir / "NivarelStrings.txt") << "250=Bluetooth-Bibliothek fehlt\n"
                                               "251=Nicht gespeichert. Trotzdem weiter?\n";
  const StringTable table = StringTable::FromFile(dir / "NivarelStrings.txt");
  EXPECT_EQ(table.Text(MessageId::kBluetoothLibraryMissing), "Bluetooth-Bibliothek fehlt");
  EXPECT_EQ(table.Text(MessageId::kReplaceUnsavedDownload), "Nicht gespeichert. Trotzdem weiter?");
  EXPECT_EQ(StringTable::BuiltIn().Text(MessageId::kBluetoothLibraryMissing),
            "libBlueToothIO.so is missing");
}

}  // namespace
}  // namespace nivarel
