#include "store/patient_form.h"

#include <gtest/gtest.h>

#include "store/text_encoding.h"

namespace nivarel {
namespace {

PatientRecord Measured(int unitSystem, float height, float weight) {
  PatientRecord p;
  p.nId = 3;
  p.nUnitSystem = unitSystem;
  p.fHeight = height;
  p.fWeight = weight;
  return p;
}

TEST(PatientForm, ShowsHeightAndWeightInTheUnitsInForce) {
  const struct {
    PatientRecord patient;
    int unitSetup;
    int height, weight;
  } cases[] = {
      {Measured(0, 70, 150), 1, 178, 68},  // 177.8 cm, 68.1 kg
      {Measured(1, 180, 80), 0, 71, 176},  // 70.87 in, 176.2 lb
      {Measured(1, 180, 80), 1, 180, 80},  // same system: as stored
      {Measured(0, 70, 150), 0, 70, 150},
      {Measured(-1, 180, 80), 1, 180, 80},  // -1 is metric as well: no conversion
      {Measured(1, 180.6f, 79.4f), 1, 181, 79},
  };
  for (const auto& c : cases) {
    const PatientForm form = FormFromPatient(c.patient, c.unitSetup);
    EXPECT_EQ(form.nHeight, c.height) << c.patient.fHeight << " shown with " << c.unitSetup;
    EXPECT_EQ(form.nWeight, c.weight) << c.patient.fWeight << " shown with " << c.unitSetup;
  }
}

TEST(PatientForm, ShowsAnIdOnlyFromOneTo127AndAnAgeOnlyFromOneTo200) {
  PatientRecord p;
  for (const auto& [id, shown] : {std::pair{1, "1"}, {127, "127"}, {128, ""}, {0, ""}}) {
    p.nId = id;
    EXPECT_EQ(FormFromPatient(p, 0).strId, shown);
  }
  for (const auto& [age, shown] : {std::pair{1, 1u}, {200, 200u}, {201, 0u}, {-3, 0u}}) {
    p.nAge = age;
    EXPECT_EQ(FormFromPatient(p, 0).nAge, shown);
  }
}

TEST(PatientForm, SavesWholeNumbersInTheSystemInForce) {
  PatientForm form;
  form.strId = "12";
  form.nGender = -1;
  form.nAge = 47;
  form.nHeight = 178;
  form.nWeight = 68;
  form.strName = "Ann Smith";
  form.strComments = "sleeps badly";
  const PatientRecord p = PatientFromForm(form, 1);
  EXPECT_EQ(p.nId, 12);
  EXPECT_EQ(p.nGender, -1);
  EXPECT_EQ(p.nAge, 47);
  EXPECT_EQ(p.fHeight, 178.0f);
  EXPECT_EQ(p.fWeight, 68.0f);
  EXPECT_EQ(p.nUnitSystem, 1);
  EXPECT_EQ(FieldText(p.szName), "Ann Smith");
  EXPECT_EQ(FieldText(p.szComments), "sleeps badly");
  EXPECT_EQ(FormFromPatient(p, 1).strName, "Ann Smith");
}

TEST(PatientForm, CutsTextsToTheirFieldsAtACharacterBoundary) {
  PatientForm form;
  form.strName = std::string(30, 'a');
  EXPECT_EQ(FieldText(PatientFromForm(form, 0).szName), std::string(30, 'a'));  // no NUL left

  // 14 letters of two bytes each and "ü" again: byte 30 would split the 16th in half.
  std::string umlauts;
  for (int i = 0; i < 15; ++i) umlauts += "\xC3\xBC";
  form.strName = "x" + umlauts;
  const std::string stored = FieldText(PatientFromForm(form, 0).szName);
  EXPECT_EQ(stored.size(), 29u);
  EXPECT_EQ(TextAsUtf8(stored), stored);  // still valid UTF-8, read back unchanged
  EXPECT_EQ(FormFromPatient(PatientFromForm(form, 0), 0).strName, stored);
}

TEST(PatientForm, DeletingKeepsOnlyTheId) {
  PatientForm form;
  form.strId = "7";
  form.strName = "Someone";
  form.nAge = 30;
  PatientRecord expected;
  expected.nId = 7;
  EXPECT_EQ(DeletedPatient(form), expected);
  form.strId.clear();
  EXPECT_EQ(DeletedPatient(form).nId, 0);
}

TEST(PatientForm, NumberLimitsFollowTheUnitSystem) {
  const struct {
    NumberLimit limit;
    const char* text;
    bool within;
  } cases[] = {
      {AgeLimit(), "200", true},        {AgeLimit(), "201", false},
      {AgeLimit(), "0099", false},      {AgeLimit(), "", true},
      {HeightLimit(1), "400", true},    {HeightLimit(1), "401", false},
      {HeightLimit(0), "157", true},    {HeightLimit(0), "158", false},
      {HeightLimit(0), "00157", false}, {HeightLimit(1), "-1", false},
      {WeightLimit(1), "1000", true},   {WeightLimit(1), "1001", false},
      {WeightLimit(0), "2203", true},   {WeightLimit(0), "2204", false},
      {WeightLimit(-1), "1000", true},  {WeightLimit(0), "002203", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithinLimit(c.text, c.limit), c.within)
        << "\"" << c.text << "\" against " << c.limit.maxValue;
  }
  EXPECT_EQ(RangeMessage(WeightLimit(0)), "scope : 0 - 2203,Please ReInput");
  EXPECT_EQ(RangeMessage(HeightLimit(1)), "scope : 0 - 400,Please ReInput");
  EXPECT_EQ(LengthMessage(kCommentLimit.characters),
            "Field must be 80 or less characters in length!");
}

std::string Repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// What the editor keeps of a text: never more characters than the field allows, never more
// UTF-8 bytes than the record's field holds, never half a character.
TEST(FitText, KeepsCharactersAndBytesWithinTheField) {
  const std::string accented =
      "Mar\xC3\xAD"
      "a Jos\xC3\xA9 N\xC3\xBAnez-G\xC3\xB3mez \xC3\xA1lvarez";
  const std::string cjk = "\xE6\x9D\x8E";  // one character, three bytes
  const struct {
    std::string text;
    TextLimit limit;
    std::string kept;
  } cases[] = {
      {Repeated("a", 30), kNameLimit, Repeated("a", 30)},
      {Repeated("a", 31), kNameLimit, Repeated("a", 30)},
      {Repeated("p", 35), kPhysicianLimit, Repeated("p", 30)},
      {accented, kNameLimit,
       "Mar\xC3\xAD"
       "a Jos\xC3\xA9 N\xC3\xBAnez-G\xC3\xB3mez \xC3\xA1l"},
      {Repeated(cjk, 20), kPhysicianLimit, Repeated(cjk, 13)},
      {Repeated(cjk, 13), kPhysicianLimit, Repeated(cjk, 13)},
      {Repeated("\xC3\xBC", 25), kNoteLimit, Repeated("\xC3\xBC", 25)},
      {Repeated("\xC3\xBC", 26), kNoteLimit, Repeated("\xC3\xBC", 25)},
      {Repeated("c", 85), kCommentLimit, Repeated("c", 80)},
  };
  for (const auto& c : cases) EXPECT_EQ(FitText(c.text, c.limit), c.kept) << c.text;
}

TEST(Utf8Prefix, NeverEndsInsideACharacter) {
  const std::string text =
      "a\xE2\x82\xAC"
      "b";  // a, euro sign (3 bytes), b
  const std::pair<std::size_t, std::string> cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a"}, {4, "a\xE2\x82\xAC"}, {9, text}};
  for (const auto& [bytes, prefix] : cases) EXPECT_EQ(Utf8Prefix(text, bytes), prefix) << bytes;
}

}  // namespace
}  // namespace nivarel
