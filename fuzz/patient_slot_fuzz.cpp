#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "store/patient_file.h"

// Loads every slot index from a patient file holding the input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz_pationtrec_" + std::to_string(getpid()));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const nivarel::PatientFile file(path);
  static nivarel::RecordingStore store;
  for (int index = -1; index <= nivarel::kIdCount; ++index) {
    store.g_Patient = {};
    file.LoadPatientSlot(store, index);
    const auto round = nivarel::DecodePatient(nivarel::EncodePatient(store.g_Patient));
    if (nivarel::EncodePatient(round) != nivarel::EncodePatient(store.g_Patient)) __builtin_trap();
  }
  return 0;
}
