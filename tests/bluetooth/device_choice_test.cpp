/*
 * Tests ChooseDevice, which picks one of the paired serial-port devices from the configured
 * address, the device list and an interface that may offer a chooser. Without a chooser the
 * setting, matched regardless of letter case, wins even over an only device; a lone device is
 * taken when nothing is set, and otherwise an error text is returned. With a chooser, several
 * devices are offered with the setting preselected and the user's pick or cancel decides, while a
 * single device is taken without asking.
 */
#include "bluetooth/device_choice.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace nivarel::bluetooth {
namespace {

using test::Oximeter;
using test::RecordingInterface;

const std::vector<SppDevice> kOne{Oximeter("00:11:22:33:44:55", "A")};
const std::vector<SppDevice> kTwo{Oximeter("00:11:22:33:44:55", "A"),
                                  Oximeter("00:11:22:33:44:66", "B")};
const std::string kSeveral =
    "Several Bluetooth oximeters are paired (00:11:22:33:44:55, 00:11:22:33:44:66): set "
    "BluetoothAddress in Nivarel.ini to the one to use.";
const std::string kNotPaired =
    "The Bluetooth device 00:11:22:33:44:77 set as BluetoothAddress in Nivarel.ini is not paired "
    "as a serial port device: pair it first (bluetoothctl: scan on, pair, trust).";

struct Case {
  const char* what;
  std::vector<SppDevice> devices;
  std::string configured;
  std::string chosenAddress;  // empty: none chosen
  std::string error;
};

TEST(DeviceChoice, WithoutADialogTheAddressSettingElseTheOnlyDeviceDecides) {
  const std::vector<Case> cases{
      {"the only device", kOne, "", "00:11:22:33:44:55", ""},
      {"two without a setting", kTwo, "", "", kSeveral},
      {"two with a setting", kTwo, "00:11:22:33:44:66", "00:11:22:33:44:66", ""},
      {"a setting in small letters",
       {Oximeter("AA:BB:CC:DD:EE:FF")},
       "aa:bb:cc:dd:ee:ff",
       "AA:BB:CC:DD:EE:FF",
       ""},
      {"a setting that names no paired device", kTwo, "00:11:22:33:44:77", "", kNotPaired},
      {"a setting wins over the only device", kOne, "00:11:22:33:44:77", "", kNotPaired},
      {"no device", {}, "", "", kNoPairedDevice},
  };
  for (const Case& c : cases) {
    RecordingInterface ui;
    const DeviceChoice choice = ChooseDevice(c.devices, c.configured, ui);
    // With no device chosen the address compares as empty.
    EXPECT_EQ(choice.device ? choice.device->address : "", c.chosenAddress) << c.what;
    EXPECT_EQ(choice.error, c.error) << c.what;
    // No device is offered here because the chooser is not enabled.
    EXPECT_EQ(ui.offered, 0u) << c.what;
  }
}

TEST(DeviceChoice, WithADialogTheUserPicksAmongSeveralWithTheSettingPreselected) {
  RecordingInterface ui;
  ui.canChoose = true;
  ui.pick = 0;
  const DeviceChoice choice = ChooseDevice(kTwo, "00:11:22:33:44:66", ui);
  EXPECT_EQ(ui.offered, 2u);
  // 1 is the configured device's index in kTwo.
  EXPECT_EQ(ui.offeredPreselected, 1u);
  ASSERT_NE(choice.device, nullptr);
  EXPECT_EQ(choice.device->address, "00:11:22:33:44:55");  // the user's pick wins
}

TEST(DeviceChoice, CancelInTheDialogChoosesNothingAndSaysNothing) {
  RecordingInterface ui;
  ui.canChoose = true;
  // pick stays unset, which is the cancelled case.
  const DeviceChoice choice = ChooseDevice(kTwo, "", ui);
  EXPECT_EQ(choice.device, nullptr);
  EXPECT_EQ(choice.error, "");
}

TEST(DeviceChoice, TheOnlyDeviceNeedsNoDialog) {
  RecordingInterface ui;
  ui.canChoose = true;
  const DeviceChoice choice = ChooseDevice(kOne, "", ui);
  EXPECT_EQ(ui.offered, 0u);
  ASSERT_NE(choice.device, nullptr);
  EXPECT_EQ(choice.device->address, "00:11:22:33:44:55");
}

}  // namespace
}  // namespace nivarel::bluetooth
