/*
 * Tests the dialog that lists each downloaded ID with its sample count and loads the chosen ID's
 * samples into the store. The store's patient becomes the stored record for that ID, or a record
 * holding only the ID. The fixture appends 12345 samples for ID 7 and then 3 for ID 2, and shows
 * patient 2 by name, so tests can observe list order, counts and whether the shown patient
 * changed. OpenOtherIdData runs the dialog modally and returns the chosen ID, or nullopt on
 * cancel.
 */
#include "app/other_id_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include "dialog_driver.h"
#include "recording_messages.h"
#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

class OtherIdDialog : public ::testing::Test {
 protected:
  OtherIdDialog() {
    // ID 7 is appended first, so the list showing ID 2 first proves it is ordered by ID, not by
    // arrival. These appends leave g_nSampleCount at 0 until an ID is chosen.
    for (const auto& [id, count] : {std::pair{7, 12345}, {2, 3}}) {
      SampleRecord sample;
      sample.byId = static_cast<std::uint8_t>(id);
      sample.bySpo2 = 97;
      for (int i = 0; i < count; ++i) store.AppendIdSample(sample);
    }
    store.g_Patient.nId = 2;
    SetFieldText(store.g_Patient.szName, "Shown now");
  }

  testing::TempDir dir;
  PatientFile patients{dir / "pationtrec.dat"};
  RecordingStore store;
  RecordingMessages messages;
};

TEST_F(OtherIdDialog, ListsTheDownloadedIdsInOrder) {
  COtherIDSelect dialog(store, patients);
  EXPECT_EQ(dialog.windowTitle(), "Open other ID data");
  const QListWidget& list = Control<QListWidget>(dialog, "list1013");
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(0)->text(), "ID   2     total          3 Groups");
  EXPECT_EQ(list.item(1)->text(), "ID   7     total      12345 Groups");
}

TEST_F(OtherIdDialog, TheLinesSpeakTheStringsFileAndStillChooseTheirId) {
  // Strings 146 and 147 replace "total" and "Groups". Clearing the table right after construction
  // shows the lines are built once, in the constructor.
  const StringTable german = StringTable::Parse("146=gesamt\n147=Gruppen\n");
  SetStrings(&german);
  COtherIDSelect dialog(store, patients);
  SetStrings(nullptr);
  QListWidget& list = Control<QListWidget>(dialog, "list1013");
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(1)->text(), "ID   7     gesamt      12345 Gruppen");
  list.setCurrentRow(1);
  dialog.accept();
  // Row 1 is ID 7, so accepting loads its 12345 samples.
  EXPECT_EQ(dialog.m_nChosenId, 7);
  EXPECT_EQ(store.g_nSampleCount, 12345);
}

TEST_F(OtherIdDialog, DoneWithoutAChoiceAsksForOne) {
  COtherIDSelect dialog(store, patients);
  dialog.show();
  dialog.accept();
  // With no row selected, accepting shows a prompt and keeps the dialog open with the patient
  // unchanged.
  EXPECT_EQ(messages.shown, std::vector<QString>{"Please select patient ID"});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Shown now");
}

TEST_F(OtherIdDialog, DoneShowsTheChosenIdWithItsStoredPatient) {
  PatientRecord seven;
  seven.nId = 7;
  SetFieldText(seven.szName, "Seven");
  ASSERT_TRUE(patients.WriteSlot(seven, 7));
  // The flag index is ID minus one, so index 6 marks ID 7 as having the slot written above.
  store.g_IdState[6].bPatientStored = 1;

  WhenShown<COtherIDSelect>([](COtherIDSelect& dialog) {
    Control<QListWidget>(dialog, "list1013").setCurrentRow(1);
    dialog.accept();
  });
  EXPECT_EQ(OpenOtherIdData(nullptr, store, patients), 7);
  EXPECT_EQ(store.g_nSampleCount, 12345);
  EXPECT_EQ(store.g_Samples[0].byId, 7);
  EXPECT_EQ(store.g_Patient, seven);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OtherIdDialog, AnIdWithoutAStoredPatientShowsOnlyItsId) {
  WhenShown<COtherIDSelect>([](COtherIDSelect& dialog) {
    Control<QListWidget>(dialog, "list1013").setCurrentRow(0);
    dialog.accept();
  });
  // ID 2 has no stored flag, so the shown patient becomes a default record with only nId set.
  EXPECT_EQ(OpenOtherIdData(nullptr, store, patients), 2);
  PatientRecord onlyId;
  onlyId.nId = 2;
  EXPECT_EQ(store.g_Patient, onlyId);
  EXPECT_EQ(store.g_nSampleCount, 3);
}

TEST_F(OtherIdDialog, CancelChangesNothing) {
  WhenShown<COtherIDSelect>([](COtherIDSelect& dialog) {
    Control<QListWidget>(dialog, "list1013").setCurrentRow(0);
    dialog.reject();
  });
  // Cancel loads nothing, even with a row selected.
  EXPECT_EQ(OpenOtherIdData(nullptr, store, patients), std::nullopt);
  EXPECT_EQ(store.g_nSampleCount, 0);
  EXPECT_EQ(FieldText(store.g_Patient.szName), "Shown now");
}

}  // namespace
}  // namespace nivarel::app
