/*
 * Checks the dialog that edits the report title through real key presses and buttons. The title
 * may hold at most 60 characters: typing a 61st, or opening with a longer title, empties the field
 * and shows one message. RecordingMessages collects those messages instead of showing a box.
 * WhenShown registers a handler before EditReportTitle opens the modal dialog, and that handler
 * fills the field and clicks a button; the title reaches the store only on OK.
 */
#include "app/modify_title_dialog.h"

#include <gtest/gtest.h>

#include <QTest>

#include "dialog_driver.h"
#include "recording_messages.h"

namespace nivarel::app {
namespace {

const QString kTooLong = "Field must be 60 or less characters in length!";

TEST(ModifyTitleDialog, TheSixtyFirstCharacterEmptiesTheField) {
  RecordingMessages messages;
  CModifyTitle dialog("ReportTitle");
  EXPECT_EQ(dialog.windowTitle(), "Modify Title");
  QLineEdit& edit = Control(dialog, "edit1016");
  EXPECT_EQ(edit.text(), "ReportTitle");
  edit.clear();
  // Sixty characters are exactly at the limit, so they are kept and no message appears yet.
  QTest::keyClicks(&edit, QString(60, 'x'));
  EXPECT_EQ(edit.text(), QString(60, 'x'));
  EXPECT_TRUE(messages.shown.empty());
  // The 61st key press empties the whole field rather than dropping only the extra character.
  QTest::keyClicks(&edit, "y");
  EXPECT_EQ(edit.text(), "");
  EXPECT_EQ(messages.shown, std::vector<QString>{kTooLong});
}

TEST(ModifyTitleDialog, CountsCharactersNotCodeUnits) {
  RecordingMessages messages;
  QString sixty;
  // Each emoji lies outside the 16-bit range, so QString holds it as two code units: the title has
  // 120 code units but 60 characters, and it must open with no message.
  for (int i = 0; i < 60; ++i) sixty += QString::fromUcs4(U"\U0001F600", 1);
  CModifyTitle dialog(sixty);
  EXPECT_EQ(Control(dialog, "edit1016").text(), sixty);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(ModifyTitleDialog, ALongerTitleFromAFileOpensEmpty) {
  RecordingMessages messages;
  // A title read from a file gets the same limit when the dialog opens, before any key is pressed.
  CModifyTitle dialog(QString(300, 't'));
  EXPECT_EQ(Control(dialog, "edit1016").text(), "");
  EXPECT_EQ(messages.shown, std::vector<QString>{kTooLong});
}

TEST(ModifyTitleDialog, OkStoresTheTitleAndCancelKeepsIt) {
  RecordingStore store;
  // The handler has to be registered before the call, because EditReportTitle blocks until the
  // modal dialog closes.
  WhenShown<CModifyTitle>([](CModifyTitle& dialog) {
    Control(dialog, "edit1016").setText("Night of 3 May \u00e0 Lyon");
    ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(EditReportTitle(nullptr, store));
  EXPECT_EQ(store.g_strReportTitle, "Night of 3 May \u00e0 Lyon");

  WhenShown<CModifyTitle>([](CModifyTitle& dialog) {
    Control(dialog, "edit1016").setText("Other");
    ClickButton(dialog, "Cancel");
  });
  // Cancel returns false and leaves the stored title from the OK above as it was.
  EXPECT_FALSE(EditReportTitle(nullptr, store));
  EXPECT_EQ(store.g_strReportTitle, "Night of 3 May \u00e0 Lyon");
}

}  // namespace
}  // namespace nivarel::app
