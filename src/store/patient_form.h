#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "store/records.h"

namespace nivarel {

// The values the patient editor shows and edits: texts as UTF-8, height and weight as whole
// numbers in the unit system of "UnitSetup".
struct PatientForm {
  std::string strId;  // the decimal ID, empty when the record has none in 1..127
  int nGender = 0;    // list position: 0 male, 1 female, -1 none
  unsigned nAge = 0;
  int nHeight = 0;
  int nWeight = 0;
  std::string strName;
  std::string strPhysician;
  std::string strNote1;
  std::string strNote2;
  std::string strComments;
};

// The editor's values for a record shown with `unitSetup` (0 British, otherwise metric); a height
// or weight stored in the other system is converted (1 in = 2.54 cm, 1 lb = 0.454 kg).
PatientForm FormFromPatient(const PatientRecord& patient, int unitSetup);

// The record "Save Info" stores: the values in the unit system in force, each text cut to its
// field's width at a character boundary.
PatientRecord PatientFromForm(const PatientForm& form, int unitSetup);

// Zeros with the ID of the form, as "Delete Info" writes it.
PatientRecord DeletedPatient(const PatientForm& form);

// A text of the editor: at most `characters` characters, and UTF-8 that fits `bytes`, the width
// of the record's field, so that what is stored is never cut.
struct TextLimit {
  int characters;
  std::size_t bytes;
};

inline constexpr TextLimit kNameLimit{30, std::tuple_size_v<decltype(PatientRecord::szName)>};
inline constexpr TextLimit kPhysicianLimit{30,
                                           std::tuple_size_v<decltype(PatientRecord::szPhysician)>};
inline constexpr TextLimit kNoteLimit{40, std::tuple_size_v<decltype(PatientRecord::szNote1)>};
inline constexpr TextLimit kCommentLimit{80,
                                         std::tuple_size_v<decltype(PatientRecord::szComments)>};

// The longest start of UTF-8 text within the limit, whole characters only; the text itself when
// it fits.
std::string_view FitText(std::string_view utf8, const TextLimit& limit);

// A number field of the editor: at most `maxCharacters` characters reading as 0..maxValue.
struct NumberLimit {
  int maxCharacters;
  int maxValue;
};

NumberLimit AgeLimit();
NumberLimit HeightLimit(int unitSetup);
NumberLimit WeightLimit(int unitSetup);

// Whether a field's text passes its limit when the user leaves it.
bool WithinLimit(std::string_view text, const NumberLimit& limit);

// The message of a number field out of range: "scope : 0 - <max>,Please ReInput".
std::string RangeMessage(const NumberLimit& limit);

// The message of a text over its limit: "Field must be <n> or less characters in length!".
std::string LengthMessage(int characters);

}  // namespace nivarel
