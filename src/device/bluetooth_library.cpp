/*
 * Loads the Bluetooth link library at run time and forwards the five calls to the functions found
 * in it. Load stops at the first place whose library exports all five symbols. Until a load
 * succeeds, every forwarder returns 0 without calling through.
 */
#include "device/bluetooth_library.h"

#include <dlfcn.h>

#include "store/file_io.h"

namespace nivarel {
namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& out) {
  // A missing symbol leaves the pointer null.
  out = reinterpret_cast<Function>(::dlsym(library, name));
  return out != nullptr;
}

}  // namespace

BluetoothLibrary::~BluetoothLibrary() {
  if (m_hLibrary) ::dlclose(m_hLibrary);
}

// Beside the program in a build, in the package's private library folder when installed, then
// wherever the library search path finds it.
bool BluetoothLibrary::Load() {
  // A library already loaded is kept, so a second Load opens nothing.
  const auto folder = ProgramFolder();
  return IsLoaded() || LoadFrom((folder / kBluetoothLibraryName).string()) ||
         LoadFrom((folder / ".." / "lib" / "nivarel" / kBluetoothLibraryName).string()) ||
         LoadFrom(kBluetoothLibraryName);
}

bool BluetoothLibrary::LoadFrom(const std::string& path) {
  // RTLD_NOW makes unresolved dependencies fail here, not at a later call.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  if (!Resolve(library, "mydlldlg", m_pDialog) ||
      !Resolve(library, "ConnectSocket", m_pConnectSocket) ||
      !Resolve(library, "WSABT_IsConnected", m_pIsConnected) ||
      !Resolve(library, "WSABT_SendData", m_pSendData) ||
      !Resolve(library, "WSABT_RecvData", m_pRecvData)) {
    ::dlclose(library);
    return false;
  }
  // The handle is set only once all five resolve, so the forwarders' null check covers a partial
  // resolve too.
  m_hLibrary = library;
  return true;
}

int BluetoothLibrary::mydlldlg() {
  return m_hLibrary ? m_pDialog() : 0;
}

int BluetoothLibrary::ConnectSocket() {
  return m_hLibrary ? m_pConnectSocket() : 0;
}

int BluetoothLibrary::WSABT_IsConnected() {
  return m_hLibrary ? m_pIsConnected() : 0;
}

int BluetoothLibrary::WSABT_SendData(const std::uint8_t* bytes, int count) {
  return m_hLibrary ? m_pSendData(bytes, count) : 0;
}

int BluetoothLibrary::WSABT_RecvData(std::uint8_t* buffer, int atMost, int wait) {
  return m_hLibrary ? m_pRecvData(buffer, atMost, wait) : 0;
}

}  // namespace nivarel
