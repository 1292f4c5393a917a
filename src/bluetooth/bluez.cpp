#include "bluetooth/bluez.h"

#include <fcntl.h>
#include <strings.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace nivarel::bluetooth {
namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kProfilePath = "/org/nivarel/bluetooth/serial_port";
// bluetoothd gives up paging a device after a few seconds; this only bounds a stuck daemon.
constexpr std::chrono::seconds kConnectLimit{40};
// The longest the caller goes unserved while a connection is made.
constexpr std::chrono::milliseconds kResponsiveSlice{50};

constexpr const char* kNoSystemBus =
    "The system message bus cannot be reached, so Bluetooth cannot be used: is D-Bus running?";
constexpr const char* kNoBluetoothd =
    "The Bluetooth service (bluetoothd) is not running: start it (systemctl start bluetooth).";
constexpr const char* kRefused =
    "The system refused the Bluetooth request (access denied): this user may not use BlueZ.";
constexpr const char* kNoAdapter =
    "No Bluetooth adapter was found: plug in or switch on the Bluetooth radio.";
constexpr const char* kAdapterOff =
    "The Bluetooth adapter is switched off: switch Bluetooth on (bluetoothctl power on).";

struct BusError {
  sd_bus_error error{};  // the null error: no name, no message
  ~BusError() { sd_bus_error_free(&error); }
  bool Is(const char* name) const { return sd_bus_error_has_name(&error, name); }
  std::string Text() const { return error.message ? error.message : ""; }
};

struct Message {
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};

std::string Described(const SppDevice& device) {
  return device.name + " (" + device.address + ")";
}

// The message for a failed call to BlueZ that is not about one device.
std::string ServiceError(const BusError& e) {
  if (e.Is(SD_BUS_ERROR_SERVICE_UNKNOWN) || e.Is(SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
    return kNoBluetoothd;
  }
  if (e.Is(SD_BUS_ERROR_ACCESS_DENIED)) return kRefused;
  return "The Bluetooth service did not answer as expected: " + e.Text();
}

std::string ConnectError(const BusError& e, const SppDevice& device) {
  if (e.Is("org.bluez.Error.NotReady")) return kAdapterOff;
  if (e.Is("org.bluez.Error.Failed") || e.Is("org.bluez.Error.DoesNotExist") ||
      e.Is(SD_BUS_ERROR_NO_REPLY) || e.Is(SD_BUS_ERROR_TIMEOUT)) {
    return "The oximeter " + Described(device) +
           " did not answer: it is switched off, out of range or no longer paired (" + e.Text() +
           ").";
  }
  if (e.Is(SD_BUS_ERROR_SERVICE_UNKNOWN) || e.Is(SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
      e.Is(SD_BUS_ERROR_ACCESS_DENIED)) {
    return ServiceError(e);
  }
  return "The Bluetooth connection to " + Described(device) + " failed: " + e.Text();
}

// One object's properties of the two interfaces read here.
struct Properties {
  std::string address, name, alias, adapter;
  bool paired = false, powered = false, serialPort = false;
};

int ReadStringVariant(sd_bus_message* m, const char* type, std::string& out) {
  const char* text = nullptr;
  const int r = sd_bus_message_read(m, "v", type, &text);
  if (r >= 0 && text) out = text;
  return r;
}

int ReadBoolVariant(sd_bus_message* m, bool& out) {
  int value = 0;
  const int r = sd_bus_message_read(m, "v", "b", &value);
  out = value != 0;
  return r;
}

int ReadUuids(sd_bus_message* m, bool& serialPort) {
  int r = sd_bus_message_enter_container(m, 'v', "as");
  if (r < 0) return r;
  char** uuids = nullptr;
  r = sd_bus_message_read_strv(m, &uuids);
  for (char** u = uuids; u && *u; ++u) {
    if (::strcasecmp(*u, kSerialPortUuid) == 0) serialPort = true;
    std::free(*u);
  }
  std::free(uuids);
  return r < 0 ? r : sd_bus_message_exit_container(m);
}

int ReadProperty(sd_bus_message* m, const std::string& key, Properties& p) {
  if (key == "Address") return ReadStringVariant(m, "s", p.address);
  if (key == "Name") return ReadStringVariant(m, "s", p.name);
  if (key == "Alias") return ReadStringVariant(m, "s", p.alias);
  if (key == "Adapter") return ReadStringVariant(m, "o", p.adapter);
  if (key == "Paired") return ReadBoolVariant(m, p.paired);
  if (key == "Powered") return ReadBoolVariant(m, p.powered);
  if (key == "UUIDs") return ReadUuids(m, p.serialPort);
  return sd_bus_message_skip(m, "v");
}

// Reads a dictionary a{K V} entry by entry; `readValue` gets each key and reads its value.
template <typename ReadValue>
int ReadDictionary(sd_bus_message* m, char keyType, const std::string& valueType,
                   ReadValue readValue) {
  const std::string entry = keyType + valueType;
  int r = sd_bus_message_enter_container(m, 'a', ("{" + entry + "}").c_str());
  while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', entry.c_str())) > 0) {
    const char* key = nullptr;
    r = sd_bus_message_read_basic(m, keyType, &key);
    if (r >= 0) r = readValue(std::string(key));
    if (r >= 0) r = sd_bus_message_exit_container(m);
  }
  return r < 0 ? r : sd_bus_message_exit_container(m);
}

int ReadProperties(sd_bus_message* m, Properties& p) {
  return ReadDictionary(m, 's', "v",
                        [&](const std::string& key) { return ReadProperty(m, key, p); });
}

struct ManagedObjects {
  std::map<std::string, Properties> adapters, devices;
};

// Each object with its interfaces: Adapter1 and Device1 are read, the others skipped.
int ReadManagedObjects(sd_bus_message* m, ManagedObjects& objects) {
  return ReadDictionary(m, 'o', "a{sa{sv}}", [&](const std::string& path) {
    return ReadDictionary(m, 's', "a{sv}", [&](const std::string& interface) {
      if (interface == kAdapterInterface) return ReadProperties(m, objects.adapters[path]);
      if (interface == kDeviceInterface) return ReadProperties(m, objects.devices[path]);
      return sd_bus_message_skip(m, "a{sv}");
    });
  });
}

std::vector<SppDevice> SerialDevices(const ManagedObjects& objects) {
  std::vector<SppDevice> devices;
  for (const auto& [path, p] : objects.devices) {
    if (!p.paired || !p.serialPort) continue;
    const auto adapter = objects.adapters.find(p.adapter);
    devices.push_back({path, p.address, p.alias.empty() ? p.name : p.alias, p.adapter,
                       adapter != objects.adapters.end() && adapter->second.powered});
  }
  return devices;
}

}  // namespace

// The open bus, the registered profile and the state of one connection attempt.
struct Bluez::Bus {
  sd_bus* bus = nullptr;
  sd_bus_slot* profileSlot = nullptr;
  bool profileRegistered = false;
  std::string serviceOwner;  // unique name of bluetoothd, the only peer trusted with a socket
  std::string awaitedDevice;
  int receivedFd = -1;
  bool replied = false;
  sd_bus_error replyError{};

  void Forget() {
    if (receivedFd >= 0) ::close(receivedFd);
    receivedFd = -1;
    replied = false;
    sd_bus_error_free(&replyError);
  }
  ~Bus() {
    Forget();
    sd_bus_slot_unref(profileSlot);
    sd_bus_flush_close_unref(bus);
  }
};

namespace {

int OnRelease(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "");
}

int OnRequestDisconnection(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "");
}

int OnNewConnection(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto& bus = *static_cast<Bluez::Bus*>(userdata);
  const char* device = nullptr;
  int fd = -1;
  const int r = sd_bus_message_read(m, "oh", &device, &fd);
  if (r < 0) return r;
  const char* sender = sd_bus_message_get_sender(m);
  if (!sender || bus.serviceOwner != sender || bus.awaitedDevice != device) {
    return sd_bus_error_set(error, "org.bluez.Error.Rejected", "Connection not requested");
  }
  if (bus.receivedFd >= 0) ::close(bus.receivedFd);
  // The message owns its descriptor; keep a copy of our own.
  bus.receivedFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kProfileVtable[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Release", "", "", OnRelease, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("NewConnection", "oha{sv}", "", OnNewConnection, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RequestDisconnection", "o", "", OnRequestDisconnection,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

int OnConnectReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto& bus = *static_cast<Bluez::Bus*>(userdata);
  bus.replied = true;
  if (const sd_bus_error* e = sd_bus_message_get_error(reply)) {
    sd_bus_error_copy(&bus.replyError, e);
  }
  return 0;
}

}  // namespace

Bluez::Bluez() = default;
Bluez::~Bluez() = default;

std::string Bluez::OpenBus() {
  if (m_bus && sd_bus_is_open(m_bus->bus) > 0) return {};
  m_bus.reset();  // a bus that closed (bluetoothd or D-Bus restarted) is opened afresh
  auto bus = std::make_unique<Bus>();
  if (sd_bus_open_system(&bus->bus) < 0) return kNoSystemBus;
  m_bus = std::move(bus);
  return {};
}

Outcome<std::vector<SppDevice>> Bluez::PairedSerialDevices() {
  if (std::string error = OpenBus(); !error.empty()) return {{}, error};
  BusError e;
  Message reply;
  if (sd_bus_call_method(m_bus->bus, kService, "/", "org.freedesktop.DBus.ObjectManager",
                         "GetManagedObjects", &e.error, &reply.m, "") < 0) {
    return {{}, ServiceError(e)};
  }
  ManagedObjects objects;
  if (ReadManagedObjects(reply.m, objects) < 0) {
    return {{}, "The Bluetooth service sent a list of devices that cannot be read."};
  }
  if (objects.adapters.empty()) return {{}, kNoAdapter};
  std::vector<SppDevice> devices = SerialDevices(objects);
  if (devices.empty()) return {{}, kNoPairedDevice};
  return {devices, {}};
}

Outcome<int> Bluez::Connect(const SppDevice& device, const std::function<void()>& keepResponsive) {
  if (std::string error = OpenBus(); !error.empty()) return {-1, error};
  if (!device.adapterPowered) return {-1, kAdapterOff};
  Bus& bus = *m_bus;
  BusError e;
  Message owner;
  const char* unique = nullptr;
  if (sd_bus_call_method(bus.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetNameOwner", &e.error, &owner.m, "s",
                         kService) < 0 ||
      sd_bus_message_read(owner.m, "s", &unique) < 0) {
    return {-1, ServiceError(e)};
  }
  bus.serviceOwner = unique;
  if (std::string error = RegisterProfile(); !error.empty()) return {-1, error};
  Outcome<int> connection = AwaitConnection(device, keepResponsive);
  if (connection.ok() ||
      !sd_bus_error_has_name(&bus.replyError, "org.bluez.Error.AlreadyConnected")) {
    return connection;
  }
  // bluetoothd still holds an earlier connection of this profile: end it and connect afresh.
  sd_bus_call_method(bus.bus, kService, device.path.c_str(), kDeviceInterface, "DisconnectProfile",
                     nullptr, nullptr, "s", kSerialPortUuid);
  return AwaitConnection(device, keepResponsive);
}

std::string Bluez::RegisterProfile() {
  Bus& bus = *m_bus;
  if (bus.profileRegistered) return {};
  if (!bus.profileSlot &&
      sd_bus_add_object_vtable(bus.bus, &bus.profileSlot, kProfilePath, "org.bluez.Profile1",
                               kProfileVtable, &bus) < 0) {
    return "The Bluetooth serial port profile could not be set up.";
  }
  BusError e;
  if (sd_bus_call_method(bus.bus, kService, "/org/bluez", "org.bluez.ProfileManager1",
                         "RegisterProfile", &e.error, nullptr, "osa{sv}", kProfilePath,
                         kSerialPortUuid, 3, "Name", "s", "Nivarel oximeter link", "Role", "s",
                         "client", "AutoConnect", "b", 0) < 0 &&
      !e.Is("org.bluez.Error.AlreadyExists")) {
    return ServiceError(e);
  }
  bus.profileRegistered = true;
  return {};
}

// Asks bluetoothd to connect the device's serial port and waits, serving the bus, until it hands
// over the socket or says why not.
Outcome<int> Bluez::AwaitConnection(const SppDevice& device,
                                    const std::function<void()>& keepResponsive) {
  Bus& bus = *m_bus;
  bus.Forget();
  bus.awaitedDevice = device.path;
  sd_bus_slot* call = nullptr;
  int r = sd_bus_call_method_async(bus.bus, &call, kService, device.path.c_str(), kDeviceInterface,
                                   "ConnectProfile", OnConnectReply, &bus, "s", kSerialPortUuid);
  const auto deadline = std::chrono::steady_clock::now() + kConnectLimit;
  while (r >= 0 &&
         !(bus.replied && (bus.receivedFd >= 0 || sd_bus_error_is_set(&bus.replyError)))) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= decltype(left)::zero()) break;
    r = sd_bus_process(bus.bus, nullptr);
    if (r == 0) {
      const auto slice = std::min<std::chrono::steady_clock::duration>(left, kResponsiveSlice);
      r = sd_bus_wait(bus.bus,
                      static_cast<std::uint64_t>(
                          std::chrono::duration_cast<std::chrono::microseconds>(slice).count()));
      keepResponsive();
    }
  }
  sd_bus_slot_unref(call);
  bus.awaitedDevice.clear();
  if (sd_bus_error_is_set(&bus.replyError)) {
    BusError e;
    sd_bus_error_copy(&e.error, &bus.replyError);
    return {-1, ConnectError(e, device)};
  }
  if (r < 0) return {-1, "The connection to the Bluetooth service was lost."};
  if (bus.receivedFd < 0) {
    return {-1, "The oximeter " + Described(device) + " did not answer in time."};
  }
  const int fd = bus.receivedFd;
  bus.receivedFd = -1;
  return {fd, {}};
}

}  // namespace nivarel::bluetooth
