/*
 * Drives the analysis setup dialog through its six fields and two arrow widgets, checking what it
 * shows, which range messages it raises and what reaches the settings file. Each test gets a
 * settings file in a fresh temporary folder and opens a dialog that reads it. The test then types,
 * tabs away, clicks arrows or calls accept or reject, and compares the field texts, the recorded
 * messages and the stored values. RecordingMessages collects messages instead of showing them, so
 * a check raised while typing does not block the test.
 */
#include "app/analysis_setup_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "dialog_driver.h"
#include "recording_messages.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// Saturation high and low, pulse-rate high and low, desaturation event and pulse event, the order
// Shown returns them in; the tests tie each name to its key through the values they write and
// read.
const char* const kEdits[] = {"edit1016", "edit1017", "edit1018",
                              "edit1019", "edit1020", "edit1021"};

class AnalysisSetupDialog : public ::testing::Test {
 protected:
  // Shown so its fields can take focus and key events; the dialog reads the settings when it is
  // built, so tests write values before opening it.
  std::unique_ptr<CAnalysisSetup> Open() {
    auto dialog = std::make_unique<CAnalysisSetup>(settings);
    dialog->show();
    return dialog;
  }
  std::vector<QString> Shown(const std::unique_ptr<CAnalysisSetup>& dialog) const {
    std::vector<QString> texts;
    for (const char* name : kEdits) texts.push_back(Control(*dialog, name).text());
    return texts;
  }
  // Select everything in the field and type over it, as a user does.
  static void TypeOver(QLineEdit& field, const QString& text) {
    // Focus first so the keys reach this field; select all so typing replaces the text, and Delete
    // on the selection empties it, which the dialog checks at once.
    field.setFocus();
    field.selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(&field, Qt::Key_Delete);
    } else {
      QTest::keyClicks(&field, text);
    }
  }
  // Fails the test when the spin widget has no tool button with this arrow.
  static void Arrow(QWidget& spin, Qt::ArrowType arrow) {
    for (QToolButton* button : spin.findChildren<QToolButton*>()) {
      if (button->arrowType() == arrow) return button->click();
    }
    FAIL() << "no arrow";
  }

  // Declared before settings, which is built from its path.
  testing::TempDir dir;
  Settings settings{dir / "Nivarel.ini"};
  RecordingMessages messages;
};

TEST_F(AnalysisSetupDialog, OpensWithTheStoredValuesOrTheDefaults) {
  settings.Write(kPrHigh, 170);
  const auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Analysis setup");
  // Only PR high was stored; the other five are defaults.
  EXPECT_EQ(Shown(dialog), (std::vector<QString>{"94", "88", "170", "60", "4", "6"}));
}

TEST_F(AnalysisSetupDialog, TypingZeroOrClearingAFieldRestoresItsStoredValue) {
  settings.Write(kPrLow, 55);
  const struct {
    const char* field;
    QString typed;
    QString restored;
    QString message;
  } cases[] = {
      {"edit1020", "0", "4", "Please input a num between 1 and 20 !"},
      {"edit1019", "", "55", "Please input a num between 15 and 300 !"},
      {"edit1016", "", "94", "Please input a num between 40 and 100 !"},
  };
  for (const auto& c : cases) {
    // Each case opens a fresh dialog and starts with an empty message list.
    messages.shown.clear();
    const auto dialog = Open();
    QLineEdit& field = Control(*dialog, c.field);
    TypeOver(field, c.typed);
    EXPECT_EQ(field.text(), c.restored) << c.field;
    EXPECT_EQ(messages.shown, std::vector<QString>{c.message}) << c.field;
  }
}

// A stored 0 is shown as it is, but clearing the field brings back the default 4 rather than 0,
// with one message only.
TEST_F(AnalysisSetupDialog, AStoredZeroIsRestoredAsTheDefaultAndTheCheckStops) {
  settings.Write(kDesaturationsEvent, 0);
  const auto dialog = Open();
  QLineEdit& field = Control(*dialog, "edit1020");
  EXPECT_EQ(field.text(), "0");
  TypeOver(field, "");
  EXPECT_EQ(field.text(), "4");
  EXPECT_EQ(messages.shown, std::vector<QString>{"Please input a num between 1 and 20 !"});
}

TEST_F(AnalysisSetupDialog, LeavingAFieldOutOfRangeRestoresItsStoredValue) {
  const struct {
    const char* field;
    QString typed;
    QString after;
    std::vector<QString> messages;
  } cases[] = {
      {"edit1019", "301", "60", {"Please input a num between 15 and 300 !"}},
      {"edit1019", "300", "300", {}},
      {"edit1017", "39", "88", {"Please input a num between 40 and 100 !"}},
      {"edit1017", "40", "40", {}},
      {"edit1021", "21", "6", {"Please input a num between 1 and 20 !"}},
  };
  // 300 and 40 are range ends and stay; 301, 39 and 21 bring back 60, 88 and 6. Partial texts
  // typed on the way, such as 3 or 30, raise no message, because the check comes when the field is
  // left.
  for (const auto& c : cases) {
    messages.shown.clear();
    const auto dialog = Open();
    QLineEdit& field = Control(*dialog, c.field);
    TypeOver(field, c.typed);
    Leave(field);
    EXPECT_EQ(field.text(), c.after) << c.field << " " << c.typed.toStdString();
    EXPECT_EQ(messages.shown, c.messages) << c.field << " " << c.typed.toStdString();
  }
}

TEST_F(AnalysisSetupDialog, ArrowsStepWithinTheRange) {
  const auto dialog = Open();
  QLineEdit& high = Control(*dialog, "edit1016");
  QWidget& spin = Control<QWidget>(*dialog, "spin1023");
  // setText bypasses typing, so no message comes: 99 up gives 100, a second up stays at 100, and
  // 41 down twice stops at 40.
  high.setText("99");
  Arrow(spin, Qt::UpArrow);
  EXPECT_EQ(high.text(), "100");
  Arrow(spin, Qt::UpArrow);
  EXPECT_EQ(high.text(), "100");
  high.setText("41");
  Arrow(spin, Qt::DownArrow);
  Arrow(spin, Qt::DownArrow);
  EXPECT_EQ(high.text(), "40");

  // The saturations-low arrows also answer the arrow keys.
  QWidget& lowSpin = Control<QWidget>(*dialog, "spin1024");
  QTest::keyClick(&lowSpin, Qt::Key_Up);
  EXPECT_EQ(Control(*dialog, "edit1017").text(), "89");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AnalysisSetupDialog, OkKeepsTheStoredPairWhenAPairIsInvertedAndSavesTheRest) {
  settings.Write(kSaturationsHigh, 96);
  settings.Write(kSaturationsLow, 85);
  const auto dialog = Open();
  // Equal values count as inverted, so only the saturation pair keeps 96 and 85; PR high 140,
  // desaturation event 3 and the untouched pulse event 6 are saved, and the dialog is still
  // accepted.
  Control(*dialog, "edit1016").setText("90");
  Control(*dialog, "edit1017").setText("90");
  Control(*dialog, "edit1018").setText("140");
  Control(*dialog, "edit1020").setText("3");
  dialog->accept();
  EXPECT_EQ(messages.shown,
            std::vector<QString>{"Error ! The SPO2 high value must large than low value !"});
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(settings.Read(kSaturationsHigh), 96);
  EXPECT_EQ(settings.Read(kSaturationsLow), 85);
  EXPECT_EQ(settings.Read(kPrHigh), 140);
  EXPECT_EQ(settings.Read(kDesaturationsEvent), 3);
  EXPECT_EQ(settings.Read(kPulseEvent), 6);
}

TEST_F(AnalysisSetupDialog, AnInvertedPulsePairIsRefusedToo) {
  const auto dialog = Open();
  // This equals the default PR low of 60, so the pair is refused and PR high reads back as 150 in
  // both the field and the settings.
  Control(*dialog, "edit1018").setText("60");
  dialog->accept();
  EXPECT_EQ(messages.shown,
            std::vector<QString>{"Error ! The PR high value must large than low value !"});
  EXPECT_EQ(settings.Read(kPrHigh), 150);
  EXPECT_EQ(Control(*dialog, "edit1018").text(), "150");
}

TEST_F(AnalysisSetupDialog, EnterChecksTheFieldBeingTypedBeforeSaving) {
  const auto dialog = Open();
  QLineEdit& field = Control(*dialog, "edit1018");
  TypeOver(field, "999");
  // Return checks the field before saving: 999 is refused, the field returns to 150, the dialog
  // stays open and no settings file appears.
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(messages.shown, std::vector<QString>{"Please input a num between 15 and 300 !"});
  EXPECT_EQ(field.text(), "150");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(std::filesystem::exists(settings.path()));
}

TEST_F(AnalysisSetupDialog, CancelWritesNothing) {
  // Queued before RunAnalysisSetup, whose modal loop blocks until the dialog closes.
  WhenShown<CAnalysisSetup>([](CAnalysisSetup& dialog) {
    Control(dialog, "edit1016").setText("97");
    dialog.reject();
  });
  EXPECT_FALSE(RunAnalysisSetup(nullptr, settings));
  EXPECT_FALSE(std::filesystem::exists(settings.path()));

  WhenShown<CAnalysisSetup>([](CAnalysisSetup& dialog) {
    Control(dialog, "edit1016").setText("97");
    dialog.accept();
  });
  EXPECT_TRUE(RunAnalysisSetup(nullptr, settings));
  EXPECT_EQ(settings.Read(kSaturationsHigh), 97);
}

// On a full disk OK says the values were not saved, leaves the file as it was and keeps the
// dialog open, so the user can try again or cancel.
TEST_F(AnalysisSetupDialog, OkOnAFullDiskSaysSoAndKeepsTheDialogOpen) {
  testing::FullDisk disk;
  const Settings onDisk(disk / "Nivarel.ini");
  // Written before the disk fills, so the file's text and the folder's names can be compared after
  // OK.
  ASSERT_TRUE(onDisk.Write(kPrHigh, 170));
  const std::string before = testing::FileText(onDisk.path());
  ASSERT_TRUE(disk.Fill());
  const auto namesBefore = disk.Names();

  auto dialog = std::make_unique<CAnalysisSetup>(onDisk);
  dialog->show();
  Control(*dialog, "edit1016").setText("97");
  dialog->accept();
  EXPECT_EQ(messages.shown, std::vector<QString>{MessageText(MessageId::kSettingsNotSaved) +
                                                 " Reason: " + disk.fullReason() + "."});
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(testing::FileText(onDisk.path()), before);
  EXPECT_EQ(disk.Names(), namesBefore) << "a temporary file was left";
  // The 97 never reached the file, so the default 94 comes back.
  EXPECT_EQ(onDisk.Read(kSaturationsHigh), 94);
}

}  // namespace
}  // namespace nivarel::app
