#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nivarel {

// The serial ports known when a capture begins, by kind, each entry a friendly name that ends
// with the short port name in parentheses ("CP2102 USB to UART Bridge Controller (ttyUSB0)").
struct PortLists {
  std::vector<std::string> m_arrCp210Ports;
  std::vector<std::string> m_arrBluetoothPorts;
  std::vector<std::string> m_arrOtherPorts;
};

inline constexpr const char* kTtyClassFolder = "/sys/class/tty";

// Files a friendly name: "CP210" first, then "Bluetooth", else the other ports.
void FilePort(PortLists& lists, const std::string& friendlyName);

// The text between the first "(" and the first ")"; from the start when there is no "(", empty
// when there is no ")".
std::string ShortPortName(const std::string& friendlyName);

// Friendly names of the tty devices udev knows: those with a parent device and every rfcomm
// node; the description is the USB product string or the udev model name.
std::vector<std::string> EnumerateFriendlyNames();

PortLists EnumeratePorts();

// The device nodes and their sysfs class entries.
struct NodeFolders {
  std::filesystem::path dev = "/dev";
  std::filesystem::path ttyClass = kTtyClassFolder;
};

// Every existing ttyUSB*, ttyACM*, rfcomm*, ttyS* node, in that order and in numeric order, as
// short names. ttyS ports whose UART type is 0 have no hardware behind them and are left out.
std::vector<std::string> FallbackPortNames(const NodeFolders& folders = {});

}  // namespace nivarel
