#include "device/port_list.h"

#include <libudev.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace nivarel {
namespace {

constexpr const char* kFallbackPrefixes[] = {"ttyUSB", "ttyACM", "rfcomm", "ttyS"};

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string Text(const char* value) {
  return value ? value : "";
}

std::string Describe(udev_device* device, const std::string& shortName) {
  if (StartsWith(shortName, "rfcomm")) return "Bluetooth serial port";
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
  if (usb) {
    const std::string product = Text(udev_device_get_sysattr_value(usb, "product"));
    if (!product.empty()) return product;
  }
  for (const char* key : {"ID_MODEL_FROM_DATABASE", "ID_MODEL"}) {
    const std::string model = Text(udev_device_get_property_value(device, key));
    if (!model.empty()) return model;
  }
  return "Serial port";
}

// A legacy serial port whose UART type is 0 has no hardware behind it; opening it only fails.
bool IsEmptyLegacyPort(const std::string& shortName,
                       const std::filesystem::path& ttyClassFolder = kTtyClassFolder) {
  if (!StartsWith(shortName, "ttyS")) return false;
  std::ifstream type(ttyClassFolder / shortName / "type");
  int value = -1;
  return type >> value && value == 0;
}

// The number at the end of a node name, for numeric order.
long TrailingNumber(const std::string& name, std::size_t prefixLength) {
  try {
    return std::stol(name.substr(prefixLength));
  } catch (...) {
    return -1;
  }
}

}  // namespace

void FilePort(PortLists& lists, const std::string& friendlyName) {
  if (friendlyName.find("CP210") != std::string::npos) {
    lists.m_arrCp210Ports.push_back(friendlyName);
  } else if (friendlyName.find("Bluetooth") != std::string::npos) {
    lists.m_arrBluetoothPorts.push_back(friendlyName);
  } else {
    lists.m_arrOtherPorts.push_back(friendlyName);
  }
}

std::string ShortPortName(const std::string& friendlyName) {
  const std::size_t close = friendlyName.find(')');
  if (close == std::string::npos) return {};
  const std::size_t open = friendlyName.find('(');
  const std::size_t start = open == std::string::npos ? 0 : open + 1;
  if (start > close) return {};
  return friendlyName.substr(start, close - start);
}

std::vector<std::string> EnumerateFriendlyNames() {
  std::vector<std::string> names;
  UdevPtr<udev> context(udev_new());
  if (!context) return names;
  UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return names;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    UdevPtr<udev_device> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    const std::string node = Text(udev_device_get_devnode(device.get()));
    if (!StartsWith(node, "/dev/")) continue;
    const std::string shortName = node.substr(5);
    const bool listed =
        udev_device_get_parent(device.get()) != nullptr || StartsWith(shortName, "rfcomm");
    if (!listed || IsEmptyLegacyPort(shortName)) continue;
    names.push_back(Describe(device.get(), shortName) + " (" + shortName + ")");
  }
  return names;
}

PortLists EnumeratePorts() {
  PortLists lists;
  for (const std::string& name : EnumerateFriendlyNames()) FilePort(lists, name);
  return lists;
}

std::vector<std::string> FallbackPortNames(const NodeFolders& folders) {
  std::vector<std::string> result;
  std::error_code error;
  for (const char* prefix : kFallbackPrefixes) {
    std::vector<std::pair<long, std::string>> nodes;
    for (const auto& entry : std::filesystem::directory_iterator(folders.dev, error)) {
      const std::string name = entry.path().filename().string();
      const std::size_t length = std::char_traits<char>::length(prefix);
      if (!StartsWith(name, prefix) || name.size() == length) continue;
      const long number = TrailingNumber(name, length);
      if (number < 0 || IsEmptyLegacyPort(name, folders.ttyClass)) continue;
      nodes.emplace_back(number, name);
    }
    std::sort(nodes.begin(), nodes.end());
    for (auto& node : nodes) result.push_back(std::move(node.second));
  }
  return result;
}

}  // namespace nivarel
