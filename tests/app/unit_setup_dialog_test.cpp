/*
 * Tests the unit-system setup dialog and its command against an INI settings file in a fresh
 * temporary directory. A stored 0 checks the Britain radio, 1 the Metric radio and any other value
 * neither, while an unset value follows the locale's measurement system. RunChoosing registers a
 * WhenShown handler before calling command.Run, so the dialog is answered when Run shows it, and
 * Run's result tells whether the system changed.
 */
#include "app/unit_setup_dialog.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "dialog_driver.h"
#include "recording_messages.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/measurement_locale_env.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

class UnitSetupDialog : public ::testing::Test {
 protected:
  // Runs the command with the user choosing `radio` (nullptr: choosing nothing) and OK.
  bool RunChoosing(const char* radio, bool ok = true) {
    // Registered before Run so it is in place when Run shows the dialog; the radio is clicked
    // first so that OK submits that choice.
    WhenShown<CDlgUnitSetup>([radio, ok](CDlgUnitSetup& dialog) {
      if (radio) Control<QRadioButton>(dialog, radio).click();
      ClickButton(dialog, ok ? "OK" : "Cancel");
    });
    return command.Run(nullptr, settings);
  }

  // Declared before settings, since members are built in declaration order and settings' path
  // comes from dir.
  testing::TempDir dir;
  Settings settings{dir / "Nivarel.ini"};
  UnitSetupCommand command;
};

TEST_F(UnitSetupDialog, ShowsTheStoredSystem) {
  const struct {
    int stored;
    bool britain, metric;
  } cases[] = {{0, true, false}, {1, false, true}, {5, false, false}};
  for (const auto& c : cases) {
    settings.Write(kUnitSetup, c.stored);
    CDlgUnitSetup dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), "Unit setup");
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1039").text(), "The Britain System");
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1040").text(), "The Metric System");
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1039").isChecked(), c.britain) << c.stored;
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1040").isChecked(), c.metric) << c.stored;
  }
}

TEST_F(UnitSetupDialog, NeverChosenTheLocalesSystemIsShownAndKeptOnOk) {
  // A German locale measures in metric and a US one does not; each round uses a fresh file with no
  // stored value.
  for (const auto& [lang, metric] : {std::pair{"de_DE.UTF-8", true}, std::pair{"en_US", false}}) {
    const testing::MeasurementLocaleEnv locale(lang);
    testing::TempDir fresh;
    const Settings unset(fresh / "Nivarel.ini");
    CDlgUnitSetup dialog(unset);
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1039").isChecked(), !metric) << lang;
    EXPECT_EQ(Control<QRadioButton>(dialog, "radio1040").isChecked(), metric) << lang;
    // Accepting writes the preselected locale choice, so the file then holds one [setup] entry: 1
    // for de_DE, 0 for en_US.
    dialog.accept();
    EXPECT_EQ(testing::FileText(unset.path()),
              std::string("[setup]\nUnitSetup=") + (metric ? "1" : "0") + "\n");
  }
  // Once chosen, the choice stays whatever the locale.
  const testing::MeasurementLocaleEnv german("de_DE.UTF-8");
  // With 0 stored, the German locale does not change the choice, and cancelling reports no change
  // and leaves 0.
  settings.Write(kUnitSetup, 0);
  EXPECT_FALSE(RunChoosing(nullptr, false));
  EXPECT_EQ(settings.Read(kUnitSetup), 0);
}

TEST_F(UnitSetupDialog, TheViewIsRedrawnOnlyWhenTheSystemChanged) {
  // Trace: from 1, choosing Britain stores 0 and reports a change; Britain again, or Metric with
  // Cancel, reports none; Metric with OK stores 1.
  settings.Write(kUnitSetup, 1);
  EXPECT_TRUE(RunChoosing("radio1039"));
  EXPECT_EQ(settings.Read(kUnitSetup), 0);
  EXPECT_FALSE(RunChoosing("radio1039"));         // the same system again
  EXPECT_FALSE(RunChoosing("radio1040", false));  // cancelled
  EXPECT_EQ(settings.Read(kUnitSetup), 0);
  EXPECT_TRUE(RunChoosing("radio1040"));
  EXPECT_EQ(settings.Read(kUnitSetup), 1);
}

TEST_F(UnitSetupDialog, OkWithNeitherSystemChosenWritesMinusOne) {
  settings.Write(kUnitSetup, 5);
  // With 5 stored neither radio is checked, so OK stores -1, which differs from 5 and counts as a
  // change.
  EXPECT_TRUE(RunChoosing(nullptr));
  EXPECT_EQ(settings.Read(kUnitSetup), -1);
}

TEST_F(UnitSetupDialog, TheCommandReadsItsCopyOnlyOnFirstUse) {
  settings.Write(kUnitSetup, 0);
  // The first Remember copies 0; the second keeps it, so Changed compares 0 with the stored 1,
  // reports true and updates the copy.
  command.Remember(settings);
  settings.Write(kUnitSetup, 1);
  command.Remember(settings);  // keeps 0
  EXPECT_TRUE(command.Changed(settings));
  EXPECT_FALSE(command.Changed(settings));  // the copy followed the setting
}

TEST_F(UnitSetupDialog, OkOnAFullDiskSaysSoAndKeepsTheDialogOpen) {
  testing::FullDisk disk;
  const Settings onDisk(disk / "Nivarel.ini");
  ASSERT_TRUE(onDisk.Write(kUnitSetup, 1));
  const std::string before = testing::FileText(onDisk.path());
  ASSERT_TRUE(disk.Fill());
  RecordingMessages messages;
  CDlgUnitSetup dialog(onDisk);
  // Shown so that isVisible afterwards tells whether accept closed the dialog.
  dialog.show();
  Control<QRadioButton>(dialog, "radio1039").click();
  dialog.accept();
  EXPECT_EQ(messages.shown, std::vector<QString>{MessageText(MessageId::kSettingsNotSaved) +
                                                 " Reason: " + disk.fullReason() + "."});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(testing::FileText(onDisk.path()), before);
}

}  // namespace
}  // namespace nivarel::app
