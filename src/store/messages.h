#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace nivarel {

// Every text the program shows in a message box, by its string number.
enum class MessageId : int {
  kDone = 131,
  kNewMemoryError = 132,
  kWriteComFailed = 133,
  kNoConnection = 134,
  kReadTimeout = 135,
  kReadComFailed = 137,
  kReadOutOfBuffer = 138,
  kConnectSucceedTotal = 139,
  kFrames = 140,
  kSynchronizationError = 141,
  kSelectPatientIdCapture = 142,
  kNoData = 144,
  kCreateEventFailed = 145,
  kTotal = 146,
  kGroups = 147,
  kCreateExcelFailed = 154,
  kCantOpenFile = 156,
  kConfirmDeletePatient = 157,
  kPatientIdInvalidDelete = 158,
  kSelectPatientId = 164,
  kTitleTooLong = 165,
  kCantOpenPatientFile = 166,
  kAlreadyRunning = 167,
  kConnectSucceed = 168,
  kPatientIdInvalid = 169,
  kCantCreateFile = 170,
  kFemale = 185,
  kMale = 186,
  kNoComOrPowerOff = 211,
  kSetClockSucceeded = 216,
  kSetClockError = 217,
  kDeviceDataCleared = 220,
  kDeleteDataError = 221,
  kRateRefused = 226,  // followed by " <port>, <rate> baud"
  kBluetoothLibraryMissing = 250,
  kReplaceUnsavedDownload = 251,
  kSaturationRange = 59141,
  kPulseRateRange = 59142,
  kEventRange = 59143,
  kRollStepOutOfRange = 59144,  // followed by " %d" of the page count
  kSpo2PairInverted = 59147,
  kPrPairInverted = 59148,
  kCouldNotStartPrintJob = 61702,
  kEnterInteger = 61712,
  kEnterPositiveInteger = 61713,
  // Why an EDF+ file cannot be made of a recording.
  kEdfNoSamples = 62001,
  kEdfStartDateNotHeld = 62002,
  // A settings file that could not be written.
  kSettingsNotSaved = 62101,
};

// The built-in text of a message; the viewer may override texts by number.
std::string_view DefaultMessageText(MessageId id);

// A message to show and, for a file that could not be written, why: "the disk is full".
struct Message {
  // Not explicit: a message without a reason is its number alone.
  Message(MessageId messageId, std::string why = {}) : id(messageId), reason(std::move(why)) {}
  MessageId id;
  std::string reason;
  friend bool operator==(const Message&, const Message&) = default;
};

// A message's text followed by the reason: "Can't create the file: the disk is full", or, after
// a text that ends a sentence, "... Reason: the disk is full."; the text alone without a reason.
std::string WithReason(std::string_view text, std::string_view reason);
// What WithReason puts after `text`.
std::string ReasonNote(std::string_view text, std::string_view reason);

}  // namespace nivarel
