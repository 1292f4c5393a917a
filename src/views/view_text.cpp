/*
 * Turns patient and recording records into the strings the view pages print. The patient's gender,
 * age, height and weight can be blanked where nothing was entered, and the recording's date and
 * time are read from its first and last samples.
 */
#include "views/view_text.h"

#include "formats/patient_text.h"
#include "store/sample_time_text.h"

namespace nivarel::views {

std::string IntText(int value) {
  return std::to_string(value);
}

namespace {

// True only when every field checked here is empty or zero; the gender text is blanked on this
// whole-record test rather than on a test of its own field.
bool NothingEntered(const PatientRecord& p) {
  return FieldText(p.szName).empty() && p.nAge == 0 && p.fHeight == 0 && p.fWeight == 0 &&
         FieldText(p.szPhysician).empty() && FieldText(p.szNote1).empty() &&
         FieldText(p.szNote2).empty() && FieldText(p.szComments).empty();
}

}  // namespace

PatientFigures PatientFigureTexts(const PatientRecord& patient, const PageSettings& settings) {
  const int unit = settings.unitSetup;
  PatientFigures texts{std::string(GenderText(patient, settings.Strings())), IntText(patient.nAge),
                       HeightText(patient, unit), WeightText(patient, unit)};
  // Without blankUnentered every text is returned as formatted, so an age of 0 still prints as
  // "0".
  if (!settings.blankUnentered) return texts;
  if (NothingEntered(patient)) texts.gender.clear();
  // Each number is blanked on its own zero: an age of 0 with a height of 172 clears the age text
  // but keeps the height.
  if (patient.nAge == 0) texts.age.clear();
  if (patient.fHeight == 0) texts.height.clear();
  if (patient.fWeight == 0) texts.weight.clear();
  return texts;
}

std::array<std::string, 4> RecordEndTexts(const RecordingStore& store) {
  const int count = store.g_nSampleCount;
  // With no samples, or a negative count, all four strings stay empty and g_Samples is never
  // indexed.
  if (count <= 0) return {};
  const SampleRecord& first = store.g_Samples[0];
  // With a single sample, first and last are the same record, so both date and time pairs match.
  const SampleRecord& last = store.g_Samples[count - 1];
  return {SampleDateText(first), SampleTimeText(first), SampleDateText(last), SampleTimeText(last)};
}

}  // namespace nivarel::views
