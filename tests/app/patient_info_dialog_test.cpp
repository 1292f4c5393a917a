/*
 * Tests the patient information dialog. It shows g_Patient converted to the unit system set in the
 * settings file and checks a field's length or numeric range when focus leaves it. Save Info
 * writes the record to memory and to the patient file slot for its ID; Delete Info clears both
 * after a confirmation. The fixture shows patient 5 as female, aged 61. Open builds the dialog
 * with a callback that counts redraws, while EditPatientInfo runs it modally for WhenShown
 * drivers. Slot decodes a record straight from the file, so tests compare what was written with
 * memory.
 */
#include "app/patient_info_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_driver.h"
#include "recording_messages.h"
#include "store/file_io.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

// Builds texts of an exact length for the limit cases.
QString Repeated(const QString& text, int times) {
  QString result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

class PatientInfoDialog : public ::testing::Test {
 protected:
  PatientInfoDialog() {
    store.g_Patient.nId = 5;
    SetFieldText(store.g_Patient.szName, "Ann Smith");
    store.g_Patient.nGender = 1;
    store.g_Patient.nAge = 61;
  }

  void Redraw() { ++redraws; }
  std::unique_ptr<CPatientInfo> Open() {
    auto dialog = std::make_unique<CPatientInfo>(store, patients, settings, [this] { Redraw(); });
    dialog->show();
    return dialog;
  }
  // Reads the whole patient file and decodes the 288-byte record at (id - 1) * 288, so ID 5 starts
  // at byte 1152.
  PatientRecord Slot(int id) const {
    const auto bytes = ReadRegularFile(patients.path(), kPatientFileFullSize).value();
    PatientBytes slot{};
    std::copy_n(bytes.begin() + (id - 1) * 288, 288, slot.begin());
    return DecodePatient(slot);
  }
  // Buttons are found by their visible text; a missing label fails the test instead of silently
  // doing nothing.
  void Press(QWidget& dialog, const char* button) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
      if (b->text() == button) return b->click();
    }
    FAIL() << "no button " << button;
  }

  testing::TempDir dir;
  Settings settings{dir / "Nivarel.ini"};
  PatientFile patients{dir / "pationtrec.dat"};
  RecordingStore store;
  RecordingMessages messages;
  int redraws = 0;
};

TEST_F(PatientInfoDialog, ShowsTheRecordInTheUnitsInForce) {
  // Each case stores the record in one system and shows it in the other. For 70 in and 150 lb, 70
  // × 2.54 = 177.8 shows as 178 cm and 150 lb shows as 68 kg. For 180 cm, 180 / 2.54 = 70.9 shows
  // as 71 in.
  const struct {
    int recordSystem;
    float height, weight;
    int unitSetup;
    const char *shownHeight, *shownWeight, *heightUnit, *weightUnit;
  } cases[] = {
      {0, 70, 150, 1, "178", "68", "cm", "kg"},
      {1, 180, 80, 0, "71", "176", "in", "lb"},
  };
  for (const auto& c : cases) {
    store.g_Patient.nUnitSystem = c.recordSystem;
    store.g_Patient.fHeight = c.height;
    store.g_Patient.fWeight = c.weight;
    settings.Write(kUnitSetup, c.unitSetup);
    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Edit patient information");
    EXPECT_EQ(Control(*dialog, "edit1012").text(), c.shownHeight);
    EXPECT_EQ(Control(*dialog, "edit1013").text(), c.shownWeight);
    EXPECT_EQ(Control<QLabel>(*dialog, "static1041").text(), c.heightUnit);
    EXPECT_EQ(Control<QLabel>(*dialog, "static1042").text(), c.weightUnit);
    EXPECT_EQ(Control(*dialog, "edit1005").text(), "5");
    // The ID is shown but cannot be edited here.
    EXPECT_TRUE(Control(*dialog, "edit1005").isReadOnly());
    EXPECT_EQ(Control(*dialog, "edit1006").text(), "Ann Smith");
    EXPECT_EQ(Control(*dialog, "edit1008").text(), "61");
    EXPECT_EQ(Control<QComboBox>(*dialog, "combo1007").currentText(), "female");
  }
}

TEST_F(PatientInfoDialog, ChecksAFieldWhenTheUserLeavesIt) {
  // The name limit is 30 bytes of UTF-8: 15 two-byte letters fit exactly, while 16 are cut back to
  // 15 with the message. The mixed-accent name is cut after "ál", which ends at byte 30. The
  // height bound depends on the unit setup: 400 in cm, 157 in inches, since 400 / 2.54 = 157.5.
  const struct {
    const char* field;
    QString typed;
    int unitSetup;
    QString after;
    QString message;  // empty: none
  } cases[] = {
      {"edit1006", Repeated("a", 30), 0, Repeated("a", 30), ""},
      {"edit1006", Repeated("b", 31), 0, Repeated("b", 30),
       "Field must be 30 or less characters in length!"},
      // The record holds UTF-8 bytes: a text that would be cut there gets the message too.
      {"edit1006", Repeated("\u00fc", 15), 0, Repeated("\u00fc", 15), ""},
      {"edit1006", Repeated("\u00fc", 16), 0, Repeated("\u00fc", 15),
       "Field must be 30 or less characters in length!"},
      {"edit1006", "Mar\u00eda Jos\u00e9 N\u00fanez-G\u00f3mez \u00e1lvarez", 0,
       "Mar\u00eda Jos\u00e9 N\u00fanez-G\u00f3mez \u00e1l",
       "Field must be 30 or less characters in length!"},
      {"edit1014", Repeated("\u674e", 13), 0, Repeated("\u674e", 13), ""},
      {"edit1014", Repeated("\u674e", 20), 0, Repeated("\u674e", 13),
       "Field must be 30 or less characters in length!"},
      {"edit1011", Repeated("\u00e9", 46), 0, Repeated("\u00e9", 45),
       "Field must be 80 or less characters in length!"},
      {"edit1014", Repeated("p", 31), 0, Repeated("p", 30),
       "Field must be 30 or less characters in length!"},
      {"edit1009", Repeated("n", 41), 0, Repeated("n", 40),
       "Field must be 40 or less characters in length!"},
      {"edit1010", Repeated("n", 40), 0, Repeated("n", 40), ""},
      {"edit1011", Repeated("c", 81), 0, Repeated("c", 80),
       "Field must be 80 or less characters in length!"},
      {"edit1008", "200", 0, "200", ""},
      {"edit1008", "201", 0, "0", "scope : 0 - 200,Please ReInput"},
      {"edit1008", "0012", 0, "0", "scope : 0 - 200,Please ReInput"},
      {"edit1012", "400", 1, "400", ""},
      {"edit1012", "401", 1, "0", "scope : 0 - 400,Please ReInput"},
      {"edit1012", "158", 0, "0", "scope : 0 - 157,Please ReInput"},
      {"edit1012", "00157", 0, "0", "scope : 0 - 157,Please ReInput"},
      {"edit1013", "1001", 1, "0", "scope : 0 - 1000,Please ReInput"},
      {"edit1013", "2203", 0, "2203", ""},
      {"edit1013", "2204", 0, "0", "scope : 0 - 2203,Please ReInput"},
  };
  // One dialog serves every case, and the unit setup is rewritten before each leave. This shows
  // the bound follows the settings at leave time, not at open.
  const auto dialog = Open();
  for (const auto& c : cases) {
    messages.shown.clear();
    // The unit system is the one in the settings file at the moment the field is left.
    settings.Write(kUnitSetup, c.unitSetup);
    QLineEdit& field = Control(*dialog, c.field);
    field.setText(c.typed);
    // Over-long text is cut back to the limit, while an out-of-range number is replaced by "0".
    Leave(field);
    EXPECT_EQ(field.text(), c.after) << c.field << " " << c.typed.toStdString();
    EXPECT_EQ(messages.shown,
              c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message})
        << c.field << " " << c.typed.toStdString();
  }
}

TEST_F(PatientInfoDialog, SaveInfoStoresTheRecordInTheUnitsInForce) {
  // With setup 1 the typed 178 and 68 are stored unconverted, with nUnitSystem 1. Saving also
  // writes slot 5 to match memory, sets the stored flag at index 4 and redraws once.
  settings.Write(kUnitSetup, 1);
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) {
    Control<QComboBox>(dialog, "combo1007").setCurrentIndex(0);
    Control(dialog, "edit1012").setText("178");
    Control(dialog, "edit1013").setText("68");
    Control(dialog, "edit1014").setText("Dr. Who");
    // Fifteen letters of two bytes each fill the name field exactly.
    QLineEdit& name = Control(dialog, "edit1006");
    name.setText(Repeated("\u00e9", 15));
    name.setFocus();
    QTest::keyClick(&name, Qt::Key_Return);  // Enter acts as "Save Info"
  });
  EditPatientInfo(nullptr, store, patients, settings, [this] { Redraw(); });

  const PatientRecord& p = store.g_Patient;
  EXPECT_EQ(p.nId, 5);
  EXPECT_EQ(p.nGender, 0);
  EXPECT_EQ(p.nAge, 61);
  EXPECT_EQ(p.fHeight, 178.0f);
  EXPECT_EQ(p.fWeight, 68.0f);
  EXPECT_EQ(p.nUnitSystem, 1);
  EXPECT_EQ(FieldText(p.szName), Repeated("\u00e9", 15).toStdString());
  EXPECT_EQ(FieldText(p.szPhysician), "Dr. Who");
  EXPECT_EQ(Slot(5), p);
  EXPECT_EQ(store.g_IdState[4].bPatientStored, 1);
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(messages.shown.empty());
}

// Enter first runs the leave check on the field being typed. An out-of-range age shows the
// message, resets the field to 0 and keeps the dialog open, and the second Enter then saves age 0.
TEST_F(PatientInfoDialog, EnterChecksTheFieldBeingTypedBeforeSaving) {
  const auto dialog = Open();
  QLineEdit& age = Control(*dialog, "edit1008");
  age.setText("250");
  age.setFocus();
  QTest::keyClick(&age, Qt::Key_Return);
  EXPECT_EQ(messages.shown, std::vector<QString>{"scope : 0 - 200,Please ReInput"});
  EXPECT_EQ(age.text(), "0");
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClick(&age, Qt::Key_Return);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->m_nAge, 0u);
}

// A fresh dialog for each case. An empty age asks for a positive integer, an empty height or
// weight for an integer, and the dialog stays open.
TEST_F(PatientInfoDialog, SaveInfoRefusesANumberFieldThatIsNotANumber) {
  const struct {
    const char* field;
    const char* message;
  } cases[] = {{"edit1008", "Enter a positive integer."},
               {"edit1012", "Enter an integer."},
               {"edit1013", "Enter an integer."}};
  for (const auto& c : cases) {
    messages.shown.clear();
    const auto dialog = Open();
    Control(*dialog, c.field).clear();
    Press(*dialog, "Save Info");
    EXPECT_EQ(messages.shown, std::vector<QString>{c.message}) << c.field;
    EXPECT_TRUE(dialog->isVisible()) << c.field;
  }
}

// With ID 0 nothing is written and the file is never created, yet the redraw callback still runs
// once.
TEST_F(PatientInfoDialog, SaveInfoWithoutAValidIdKeepsTheRecordInMemoryOnly) {
  store.g_Patient.nId = 0;
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) { dialog.accept(); });
  EditPatientInfo(nullptr, store, patients, settings, [this] { Redraw(); });
  EXPECT_EQ(messages.shown, std::vector<QString>{"Patient ID invalidate"});
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Ann Smith");
  EXPECT_FALSE(std::filesystem::exists(patients.path()));
  EXPECT_EQ(redraws, 1);
}

// Text typed before Cancel is discarded, but the view is still redrawn once.
TEST_F(PatientInfoDialog, CancelLeavesTheRecordAndRedrawsTheView) {
  const PatientRecord before = store.g_Patient;
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) {
    Control(dialog, "edit1006").setText("Changed");
    dialog.reject();
  });
  EditPatientInfo(nullptr, store, patients, settings, [this] { Redraw(); });
  EXPECT_EQ(store.g_Patient, before);
  EXPECT_FALSE(std::filesystem::exists(patients.path()));
  EXPECT_EQ(redraws, 1);
}

// The slot is written with the stored flag set, then the flag is cleared, so the later check shows
// that deleting leaves it at 0.
TEST_F(PatientInfoDialog, DeleteInfoAsksThenClearsTheSlotAndTheFields) {
  store.g_Patient.fHeight = 70;
  store.g_IdState[4].bPatientStored = 1;
  ASSERT_TRUE(patients.StorePatientSlot(store, 5));
  store.g_IdState[4].bPatientStored = 0;
  const auto dialog = Open();

  // The first confirmation is answered No: the slot keeps the name and nothing is redrawn.
  messages.answers = {false};
  Press(*dialog, "Delete Info");
  EXPECT_EQ(messages.asked, std::vector<QString>{"Are you sure to delete the patient info?"});
  EXPECT_EQ(FieldText(Slot(5).szName), "Ann Smith");
  EXPECT_EQ(redraws, 0);

  Press(*dialog, "Delete Info");  // OK this time
  PatientRecord cleared;
  cleared.nId = 5;
  // After deleting, both the slot and memory hold a default record that keeps only ID 5. Text
  // fields become empty and number fields "0", while the gender box keeps its selection.
  EXPECT_EQ(Slot(5), cleared);
  EXPECT_EQ(store.g_Patient, cleared);
  EXPECT_EQ(store.g_IdState[4].bPatientStored, 0);
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(dialog->isVisible());
  for (const char* name : {"edit1006", "edit1014", "edit1009", "edit1010", "edit1011"}) {
    EXPECT_EQ(Control(*dialog, name).text(), "") << name;
  }
  for (const char* name : {"edit1008", "edit1012", "edit1013"}) {
    EXPECT_EQ(Control(*dialog, name).text(), "0") << name;
  }
  EXPECT_EQ(Control(*dialog, "edit1005").text(), "5");
  EXPECT_EQ(Control<QComboBox>(*dialog, "combo1007").currentText(), "female");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PatientInfoDialog, DeleteInfoWithoutAValidIdOnlyClearsTheRecordInMemory) {
  // Deleting with an invalid ID resets the whole record in memory, ID included, writes no file and
  // leaves the dialog's fields as they were.
  store.g_Patient.nId = 128;  // shown without an ID
  const auto dialog = Open();
  Press(*dialog, "Delete Info");
  EXPECT_EQ(messages.shown, std::vector<QString>{"Patient ID invalidate"});
  EXPECT_EQ(store.g_Patient, PatientRecord{});
  EXPECT_FALSE(std::filesystem::exists(patients.path()));
  EXPECT_EQ(Control(*dialog, "edit1006").text(), "Ann Smith");
}

// Gender 7 has no list entry, so the box shows no selection and the saved form holds -1.
TEST_F(PatientInfoDialog, AGenderOutsideTheListShowsNoneAndSavesMinusOne) {
  store.g_Patient.nGender = 7;
  const auto dialog = Open();
  EXPECT_EQ(Control<QComboBox>(*dialog, "combo1007").currentIndex(), -1);
  Press(*dialog, "Save Info");
  EXPECT_EQ(dialog->Form().nGender, -1);
}

}  // namespace
}  // namespace nivarel::app
