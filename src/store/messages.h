#pragma once

#include <string_view>

namespace nivarel {

// Every text the program shows in a message box, by its string number.
enum class MessageId : int {
  kNoConnection = 134,
  kReadTimeout = 135,
  kReadComFailed = 137,
  kReadOutOfBuffer = 138,
  kSynchronizationError = 141,
  kSelectPatientIdCapture = 142,
  kNoData = 144,
  kCreateEventFailed = 145,
  kCreateExcelFailed = 154,
  kCantOpenFile = 156,
  kConfirmDeletePatient = 157,
  kPatientIdInvalidDelete = 158,
  kSelectPatientId = 164,
  kCantOpenPatientFile = 166,
  kAlreadyRunning = 167,
  kPatientIdInvalid = 169,
  kCantCreateFile = 170,
  kFemale = 185,
  kMale = 186,
  kNoComOrPowerOff = 211,
  kSetClockSucceeded = 216,
  kSetClockError = 217,
  kDeviceDataCleared = 220,
  kDeleteDataError = 221,
  kCouldNotStartPrintJob = 61702,
};

// The built-in text of a message; the viewer may override texts by number.
std::string_view DefaultMessageText(MessageId id);

}  // namespace nivarel
