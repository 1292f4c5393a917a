/*
 * Holds the built-in text for each message number, and joins a message's text to the reason
 * something failed. DefaultMessageText maps an id to fixed English text through one switch.
 * ReasonNote picks the separator from how the text ends, and WithReason appends that note to the
 * text.
 */
#include "store/messages.h"

namespace nivarel {

std::string_view DefaultMessageText(MessageId id) {
  // The switch has no default, so compilers that warn about unhandled enumerators flag a MessageId
  // that is left out here; a value that matches no enumerator falls through to the empty return.
  switch (id) {
    case MessageId::kDone:
      return "Done";
    case MessageId::kNewMemoryError:
      return "new memory err!";
    case MessageId::kWriteComFailed:
      return "write com command failed!";
    case MessageId::kNoConnection:
      return "No Connected, please connect device!";
    case MessageId::kReadTimeout:
      return "Read data timeout,please retry";
    case MessageId::kReadComFailed:
      return "read com failed!";
    case MessageId::kReadOutOfBuffer:
      return "read data out of buffer!";
    case MessageId::kConnectSucceedTotal:
      return "Connect succeed! Total";
    case MessageId::kFrames:
      return "Frames!";
    case MessageId::kSynchronizationError:
      return "Synchronization error!";
    case MessageId::kSelectPatientIdCapture:
      return "Please select patient ID";
    case MessageId::kNoData:
      return "no data!";
    case MessageId::kCreateEventFailed:
      return "Create Event Failed";
    case MessageId::kTotal:
      return "total";
    case MessageId::kGroups:
      return "Groups";
    case MessageId::kCreateExcelFailed:
      return "Create Excel service failed !";
    case MessageId::kCantOpenFile:
      return "can't open the file";
    case MessageId::kConfirmDeletePatient:
      return "Are you sure to delete the patient info?";
    case MessageId::kPatientIdInvalidDelete:
      return "Patient ID invalidate";
    case MessageId::kSelectPatientId:
      return "Please select patient ID";
    case MessageId::kTitleTooLong:
      return "Field must be 60 or less characters in length!";
    case MessageId::kCantOpenPatientFile:
      return "Can't open pationtrec.dat file";
    case MessageId::kAlreadyRunning:
      return "You have Run one";
    case MessageId::kConnectSucceed:
      return "CONNECT SUCCEED";
    case MessageId::kPatientIdInvalid:
      return "Patient ID invalidate";
    case MessageId::kCantCreateFile:
      return "Can't create the file";
    case MessageId::kFemale:
      return "female";
    case MessageId::kMale:
      return "male";
    case MessageId::kNoComOrPowerOff:
      return "Can't find right COM or the device is power off !";
    case MessageId::kSetClockSucceeded:
      return "Set Date and Time Succeed !";
    case MessageId::kSetClockError:
      return "Set Date and Time Error !";
    case MessageId::kDeviceDataCleared:
      return "Device data cleared !";
    case MessageId::kDeleteDataError:
      return "Delete Data Error !";
    // Ends with a colon because, as the enum notes, the port and the data rate follow this text.
    case MessageId::kRateRefused:
      return "The device answered, but its port cannot be set to the data rate the device asks "
             "for:";
    case MessageId::kBluetoothLibraryMissing:
      return "libBlueToothIO.so is missing";
    case MessageId::kReplaceUnsavedDownload:
      return "The downloaded recording has not been saved. Continue without saving it?";
    case MessageId::kSaturationRange:
      return "Please input a num between 40 and 100 !";
    case MessageId::kPulseRateRange:
      return "Please input a num between 15 and 300 !";
    case MessageId::kEventRange:
      return "Please input a num between 1 and 20 !";
    // Ends in "and" because the page count follows it, as the enum notes.
    case MessageId::kRollStepOutOfRange:
      return "Please input a num which is between 0 and";
    case MessageId::kSpo2PairInverted:
      return "Error ! The SPO2 high value must large than low value !";
    case MessageId::kPrPairInverted:
      return "Error ! The PR high value must large than low value !";
    case MessageId::kCouldNotStartPrintJob:
      return "Could not start print job.";
    case MessageId::kEnterInteger:
      return "Enter an integer.";
    case MessageId::kEnterPositiveInteger:
      return "Enter a positive integer.";
    case MessageId::kEdfNoSamples:
      return "Can't create the file: the recording has no samples, and an EDF+ file needs at "
             "least one.";
    case MessageId::kEdfStartDateNotHeld:
      return "Can't create the file: the recording starts on a date an EDF+ file cannot hold "
             "(a real date from 1985 to 2084).";
    // This text ends a sentence, so ReasonNote adds the reason as a separate "Reason: ..."
    // sentence rather than after a colon.
    case MessageId::kSettingsNotSaved:
      return "Can't save the settings: Nivarel.ini could not be written (the disk may be full, "
             "or the folder not writable). The settings saved before stay in effect.";
  }
  // Reached only by a number cast into MessageId that names no enumerator; the caller then gets an
  // empty view.
  return {};
}

std::string ReasonNote(std::string_view text, std::string_view reason) {
  // An empty reason adds nothing, so WithReason returns the text unchanged.
  if (reason.empty()) return {};
  // After a text ending in '.' or '!' the reason becomes its own sentence: "Delete Data Error !"
  // with "the disk is full" gives "Delete Data Error ! Reason: the disk is full.". Any other
  // ending, including '?', takes a colon: "Can't create the file: the disk is full".
  if (text.ends_with('.') || text.ends_with('!')) return " Reason: " + std::string(reason) + ".";
  return ": " + std::string(reason);
}

// Builds on ReasonNote, so a note shown separately and the joined text use the same separator.
std::string WithReason(std::string_view text, std::string_view reason) {
  return std::string(text) + ReasonNote(text, reason);
}

}  // namespace nivarel
