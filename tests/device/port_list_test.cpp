#include "device/port_list.h"

#include <gtest/gtest.h>

#include <fstream>

namespace nivarel {
namespace {

TEST(PortList, FilesFriendlyNamesByKindInEnumerationOrder) {
  PortLists lists;
  for (const char* name :
       {"Silicon Labs CP210x USB to UART Bridge (COM3)",
        "Standard Serial over Bluetooth link (COM8)", "Communications Port (COM1)",
        "CP210 over Bluetooth (COM9)", "CP2102 USB to UART Bridge Controller (ttyUSB0)",
        "Bluetooth serial port (rfcomm0)"}) {
    FilePort(lists, name);
  }
  EXPECT_EQ(lists.m_arrCp210Ports,
            (std::vector<std::string>{"Silicon Labs CP210x USB to UART Bridge (COM3)",
                                      "CP210 over Bluetooth (COM9)",
                                      "CP2102 USB to UART Bridge Controller (ttyUSB0)"}));
  EXPECT_EQ(lists.m_arrBluetoothPorts.size(), 2u);
  EXPECT_EQ(lists.m_arrOtherPorts, std::vector<std::string>{"Communications Port (COM1)"});
}

TEST(PortList, ShortNameIsBetweenTheFirstParentheses) {
  const std::pair<const char*, const char*> cases[] = {
      {"CP2102 USB to UART Bridge Controller (ttyUSB0)", "ttyUSB0"},
      {"Port (pts/4) (x)", "pts/4"},
      {"COM7)", "COM7"},
      {"no parentheses", ""},
      {"open only (ttyS0", ""},
      {"reversed )x(", ""},
  };
  for (const auto& [friendly, shortName] : cases) {
    EXPECT_EQ(ShortPortName(friendly), shortName) << friendly;
  }
}

TEST(PortList, FallbackNodesComeByKindInNumericOrder) {
  const auto root = std::filesystem::temp_directory_path() / "nivarel-port-list-test";
  const auto dev = root / "dev";
  const auto ttyClass = root / "tty";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(dev);
  for (const char* node : {"ttyS10", "ttyS2", "ttyS3", "ttyUSB1", "ttyACM0", "rfcomm3", "ttyUSB0",
                           "tty0", "ttyUSBx", "console"}) {
    std::ofstream(dev / node).put('\n');
  }
  for (const auto& [node, type] : {std::pair{"ttyS2", "4"}, {"ttyS3", "0"}, {"ttyS10", "4"}}) {
    std::filesystem::create_directories(ttyClass / node);
    std::ofstream(ttyClass / node / "type") << type << '\n';
  }
  EXPECT_EQ(
      FallbackPortNames({dev, ttyClass}),
      (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyACM0", "rfcomm3", "ttyS2", "ttyS10"}));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace nivarel
