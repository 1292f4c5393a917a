// The five C functions of the Bluetooth link library, over BlueZ.
#include "bluetooth/bluez.h"
#include "bluetooth/device_choice.h"
#include "bluetooth/link_service.h"
#include "store/settings.h"

namespace nivarel::bluetooth {
namespace {

// Long enough for any address form; a Bluetooth address has 17 characters.
constexpr std::size_t kAddressBuffer = 64;

std::string ConfiguredAddress() {
  return IniFile(kSettingsFileName)
      .ReadString(kSettingsSection, kBluetoothAddressKey, "", kAddressBuffer);
}

LinkService& Service() {
  static Bluez bluez;
  static LinkService service(bluez, ProcessInterface(), ConfiguredAddress);
  return service;
}

}  // namespace
}  // namespace nivarel::bluetooth

using nivarel::bluetooth::Service;

extern "C" {

int mydlldlg() {
  return Service().Choose();
}

// The link is connected by mydlldlg; here it is only confirmed.
int ConnectSocket() {
  return Service().IsConnected();
}

int WSABT_IsConnected() {
  return Service().IsConnected();
}

int WSABT_SendData(const unsigned char* bytes, int count) {
  return Service().Send(bytes, count);
}

int WSABT_RecvData(unsigned char* buffer, int atMost, int wait) {
  return Service().Receive(buffer, atMost, wait);
}
}
