/*
 * Gives the view pages their numbered texts, each pairing a string number with a text so that a
 * page can ask its string table for it. It also declares the helpers that format the patient's
 * figures and the recording's first and last sample times, which the matching source file
 * implements.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/recording_store.h"
#include "store/records.h"
#include "store/string_table.h"
#include "views/page_settings.h"

namespace nivarel::views {

// Texts of the view pages, by their string number; the page asks its string table for them.
namespace text {
// The numbers skip ranges (143, 150 to 153, 174 to 184, 187 to 209, 212 and 213), so a new entry's
// number has to be checked against the whole string table, not only against this list.
inline constexpr NumberedText kPulseRateTitle{143, "Pulse Rate (50 BPM per division)"};
inline constexpr NumberedText kRecordDate{150, "RecordDate : "};
inline constexpr NumberedText kRecordTime{151, "RecordTime : "};
// The run of spaces is part of the text as printed.
inline constexpr NumberedText kSpo2Title{152, "Spo2       (20% per division)"};
inline constexpr NumberedText kItem{153, "Item"};
inline constexpr NumberedText kDate{174, "Date"};
inline constexpr NumberedText kTime{175, "Time"};
inline constexpr NumberedText kPatientData{176, "PatientData"};
inline constexpr NumberedText kName{177, "Name :"};
inline constexpr NumberedText kGender{178, "Gender : "};
inline constexpr NumberedText kAge{179, "Age : "};
inline constexpr NumberedText kHeight{180, "Height : "};
inline constexpr NumberedText kWeight{181, "Weight : "};
inline constexpr NumberedText kPhysician{182, "Physician : "};
inline constexpr NumberedText kNote1{183, "Note1 : "};
inline constexpr NumberedText kNote2{184, "Note2 : "};
inline constexpr NumberedText kStartDate{187, "Start Date:"};
inline constexpr NumberedText kStartTime{188, "Start Time : "};
inline constexpr NumberedText kEndDate{189, "End Date:"};
inline constexpr NumberedText kEndTime{190, "End Time : "};
inline constexpr NumberedText kComments{191, "Comments:"};
inline constexpr NumberedText kEventData{192, "Event Data"};
inline constexpr NumberedText kTotalEvents{193, "Total Events."};
inline constexpr NumberedText kTimeInEvents{194, "Time In Events.(Sec)"};
inline constexpr NumberedText kAvgEventDur{195, "Avg.Event Dur.(Sec)"};
inline constexpr NumberedText kIndex{196, "Index.(1/hr)"};
inline constexpr NumberedText kAvgEventMax{197, "Avg.Event Max."};
inline constexpr NumberedText kAvgEventMin{198, "Avg.Event Min."};
inline constexpr NumberedText kMaxEventOffset{199, "Max.Event offset."};
inline constexpr NumberedText kMaxTimeEvent{200, "Max Time.Event.(Sec)"};
inline constexpr NumberedText kMaxDur{201, "Max Dur."};
inline constexpr NumberedText kMinDur{202, "Min Dur."};
inline constexpr NumberedText kAvgDur{203, "Avg Dur."};
inline constexpr NumberedText kDiagnose{204, "Diagnose:"};
inline constexpr NumberedText kTimes{205, "times"};
// Each lead text is followed by its tail text (206 with 207, 208 with 209), and the two read as
// one sentence with something placed between them.
inline constexpr NumberedText kDesatEventLead{206, "Desaturation Event:drop in Spo2 by at least"};
inline constexpr NumberedText kDesatEventTail{207, "% for a minimum duration of 10 seconds."};
inline constexpr NumberedText kPulseEventLead{208, "Pulse Event Change in rate by at least"};
inline constexpr NumberedText kPulseEventTail{209, "bpm for a minimum duration of 8 seconds."};
inline constexpr NumberedText kGraphicSummary{212, "Graphic Summary"};
inline constexpr NumberedText kEvent{213, "Event"};
// kId carries no string number: it is a plain string_view and is never looked up in the string
// table.
inline constexpr std::string_view kId = "ID : ";
}  // namespace text

// "%d"
std::string IntText(int value);

// The patient's gender, age, height and weight as a page prints them.
struct PatientFigures {
  // When settings.blankUnentered is set, a field is left empty where its value was not entered;
  // PatientFigureTexts applies the test to each field.
  std::string gender;
  std::string age;
  std::string height;
  std::string weight;
};
// Gender comes from the settings' strings, height and weight are formatted in settings.unitSetup,
// and the age is IntText of nAge.
PatientFigures PatientFigureTexts(const PatientRecord& patient, const PageSettings& settings);

// The date ("20%02d/%02d/%02d") and time of the recording's first sample, then of its last; all
// empty without samples.
std::array<std::string, 4> RecordEndTexts(const RecordingStore& store);

}  // namespace nivarel::views
