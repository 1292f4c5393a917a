/*
 * Tests RunDeviceDialog, which lists devices as "name  (address)", preselects the given row and
 * returns the picked index, or nothing on Cancel. Each test registers a WhenShown handler before
 * the call; the handler reads the list named "devices" and presses a button in the box named
 * "buttons".
 */
#include "bluetooth/device_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include "app/dialog_driver.h"
#include "fakes.h"

namespace nivarel::bluetooth {
namespace {

using app::Control;
using app::WhenShown;
using test::Oximeter;

void Click(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  Control<QDialogButtonBox>(dialog, "buttons").button(which)->click();
}

const std::vector<SppDevice> kTwo{Oximeter("00:11:22:33:44:55", "Finger A"),
                                  Oximeter("00:11:22:33:44:66", "Wrist B")};

TEST(DeviceDialog, ListsNameAndAddressWithTheSettingPreselectedAndReturnsThePick) {
  QStringList shown;
  int preselectedRow = -1;
  WhenShown<QDialog>([&](QDialog& dialog) {
    auto& list = Control<QListWidget>(dialog, "devices");
    for (int i = 0; i < list.count(); ++i) shown << list.item(i)->text();
    preselectedRow = list.currentRow();
    // Moving from the preselected row 1 to row 0 shows the result is the user's pick.
    list.setCurrentRow(0);
    Click(dialog, QDialogButtonBox::Ok);
  });
  EXPECT_EQ(RunDeviceDialog(kTwo, 1, nullptr), std::optional<std::size_t>(0));
  EXPECT_EQ(shown, (QStringList{"Finger A  (00:11:22:33:44:55)", "Wrist B  (00:11:22:33:44:66)"}));
  EXPECT_EQ(preselectedRow, 1);
}

// A name chosen by the device's owner cannot hide, reorder or break its line in the list.
TEST(DeviceDialog, HiddenCharactersInANameAreShown) {
  QStringList shown;
  WhenShown<QDialog>([&](QDialog& dialog) {
    auto& list = Control<QListWidget>(dialog, "devices");
    for (int i = 0; i < list.count(); ++i) shown << list.item(i)->text();
    Click(dialog, QDialogButtonBox::Cancel);
  });
  RunDeviceDialog({Oximeter("00:11:22:33:44:55", "Finger\u202E A\nB\x1B[2J")}, 0, nullptr);
  EXPECT_EQ(shown, QStringList{
                       QString::fromUtf8("Finger\\u202E A\u23CEB\\u001B[2J  (00:11:22:33:44:55)")});
}

TEST(DeviceDialog, CancelPicksNothing) {
  WhenShown<QDialog>([](QDialog& dialog) { Click(dialog, QDialogButtonBox::Cancel); });
  EXPECT_EQ(RunDeviceDialog(kTwo, 0, nullptr), std::nullopt);
}

}  // namespace
}  // namespace nivarel::bluetooth
