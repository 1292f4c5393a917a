#pragma once

namespace nivarel::app {

// The viewer's commands by their numbers; the strings file keys each command's prompt and
// tooltip by the same number.
enum CommandId : int {
  ID_PAGE_UP = 32773,
  ID_PAGE_DOWN = 32774,
  ID_OPEN_OTHER_ID = 32775,
  ID_MODE_TREND = 32776,
  ID_MODE_TABLE = 32777,
  ID_FILE_CLOSE_RECORDING = 32779,
  ID_PATIENT_INFO = 32784,
  ID_PATIENT_TITLE = 32785,
  ID_OPEN_SAVED_DATA = 32786,
  ID_ROLL_STEP = 32801,
  ID_SAVE_DATA = 32803,
  ID_MODE_ANALYSIS = 32810,
  ID_ANALYSIS_SETUP = 32811,
  ID_FIND_BLUETOOTH = 32813,
  ID_UNIT_SETUP = 32817,
  ID_EVENT_TIME_REPORT = 32818,
  ID_EXPORT_NIGHT_REPORT = 32830,
  ID_MODE_REVIEW = 32831,
  ID_REPORT_DETAILS = 32832,
  ID_MODE_NIGHTS = 32833,
  ID_ADD_TO_PATIENT = 32840,
  ID_ADD_FOLDER = 32841,
  ID_EXPORT_PATIENT_REPORT = 32842,
  ID_REBUILD_LIBRARY = 32843,
  ID_FILE_NEW = 57600,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
};

// The display modes of the main frame (`m_nMode`).
inline constexpr int kNoMode = 0;
inline constexpr int kTrendMode = 1;
inline constexpr int kReviewMode = 4;  // ours: after the Table (2) and Analysis (3) modes
inline constexpr int kNightsMode = 5;  // a patient's nights from the library

}  // namespace nivarel::app
