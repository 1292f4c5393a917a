#pragma once

#include <cstdint>
#include <string>

namespace nivarel {

// The five functions of a Bluetooth link library, each with the library's own result.
class BluetoothApi {
 public:
  virtual ~BluetoothApi() = default;
  virtual int mydlldlg() = 0;
  virtual int ConnectSocket() = 0;
  virtual int WSABT_IsConnected() = 0;
  virtual int WSABT_SendData(const std::uint8_t* bytes, int count) = 0;
  virtual int WSABT_RecvData(std::uint8_t* buffer, int atMost, int wait) = 0;
};

// The outside Bluetooth link library, libBlueToothIO.so, with its five C functions. Loaded at
// start from the program folder, then from the standard library search path.
class BluetoothLibrary final : public BluetoothApi {
 public:
  BluetoothLibrary() = default;
  BluetoothLibrary(const BluetoothLibrary&) = delete;
  BluetoothLibrary& operator=(const BluetoothLibrary&) = delete;
  ~BluetoothLibrary() override;

  bool Load();
  bool IsLoaded() const { return m_hLibrary != nullptr; }

  int mydlldlg() override;
  int ConnectSocket() override;
  int WSABT_IsConnected() override;
  int WSABT_SendData(const std::uint8_t* bytes, int count) override;
  int WSABT_RecvData(std::uint8_t* buffer, int atMost, int wait) override;

 private:
  bool LoadFrom(const std::string& path);

  void* m_hLibrary = nullptr;
  int (*m_pDialog)() = nullptr;
  int (*m_pConnectSocket)() = nullptr;
  int (*m_pIsConnected)() = nullptr;
  int (*m_pSendData)(const unsigned char*, int) = nullptr;
  int (*m_pRecvData)(unsigned char*, int, int) = nullptr;
};

inline constexpr const char* kBluetoothLibraryName = "libBlueToothIO.so";

}  // namespace nivarel
