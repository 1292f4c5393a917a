#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

namespace nivarel::views {

// Texts of the view pages, by their string number.
namespace text {
inline constexpr std::string_view kPulseRateTitle = "Pulse Rate (50 BPM per division)";  // 143
inline constexpr std::string_view kRecordDate = "RecordDate : ";                         // 150
inline constexpr std::string_view kRecordTime = "RecordTime : ";                         // 151
inline constexpr std::string_view kSpo2Title = "Spo2       (20% per division)";          // 152
inline constexpr std::string_view kItem = "Item";                                        // 153
inline constexpr std::string_view kDate = "Date";                                        // 174
inline constexpr std::string_view kTime = "Time";                                        // 175
inline constexpr std::string_view kPatientData = "PatientData";                          // 176
inline constexpr std::string_view kName = "Name :";                                      // 177
inline constexpr std::string_view kGender = "Gender : ";                                 // 178
inline constexpr std::string_view kAge = "Age : ";                                       // 179
inline constexpr std::string_view kHeight = "Height : ";                                 // 180
inline constexpr std::string_view kWeight = "Weight : ";                                 // 181
inline constexpr std::string_view kPhysician = "Physician : ";                           // 182
inline constexpr std::string_view kNote1 = "Note1 : ";                                   // 183
inline constexpr std::string_view kNote2 = "Note2 : ";                                   // 184
inline constexpr std::string_view kStartDate = "Start Date:";                            // 187
inline constexpr std::string_view kStartTime = "Start Time : ";                          // 188
inline constexpr std::string_view kEndDate = "End Date:";                                // 189
inline constexpr std::string_view kEndTime = "End Time : ";                              // 190
inline constexpr std::string_view kComments = "Comments:";                               // 191
inline constexpr std::string_view kEventData = "Event Data";                             // 192
inline constexpr std::string_view kTotalEvents = "Total Events.";                        // 193
inline constexpr std::string_view kTimeInEvents = "Time In Events.(Sec)";                // 194
inline constexpr std::string_view kAvgEventDur = "Avg.Event Dur.(Sec)";                  // 195
inline constexpr std::string_view kIndex = "Index.(1/hr)";                               // 196
inline constexpr std::string_view kAvgEventMax = "Avg.Event Max.";                       // 197
inline constexpr std::string_view kAvgEventMin = "Avg.Event Min.";                       // 198
inline constexpr std::string_view kMaxEventOffset = "Max.Event offset.";                 // 199
inline constexpr std::string_view kMaxTimeEvent = "Max Time.Event.(Sec)";                // 200
inline constexpr std::string_view kMaxDur = "Max Dur.";                                  // 201
inline constexpr std::string_view kMinDur = "Min Dur.";                                  // 202
inline constexpr std::string_view kAvgDur = "Avg Dur.";                                  // 203
inline constexpr std::string_view kDiagnose = "Diagnose:";                               // 204
inline constexpr std::string_view kTimes = "times";                                      // 205
inline constexpr std::string_view kDesatEventLead =
    "Desaturation Event:drop in Spo2 by at least";  // 206
inline constexpr std::string_view kDesatEventTail =
    "% for a minimum duration of 10 seconds.";  // 207
inline constexpr std::string_view kPulseEventLead =
    "Pulse Event Change in rate by at least";  // 208
inline constexpr std::string_view kPulseEventTail =
    "bpm for a minimum duration of 8 seconds.";                         // 209
inline constexpr std::string_view kGraphicSummary = "Graphic Summary";  // 212
inline constexpr std::string_view kEvent = "Event";                     // 213
inline constexpr std::string_view kId = "ID : ";
}  // namespace text

// "%d"
std::string IntText(int value);

}  // namespace nivarel::views
