#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "store/patient_file.h"
#include "store/patient_form.h"
#include "store/recording_store.h"
#include "store/settings.h"

class QComboBox;
class QLineEdit;

namespace nivarel::app {

// "Edit patient information": the patient record on display, with height and weight in the
// units of "UnitSetup". Each field is checked when the user leaves it; "Save Info" (also Enter)
// accepts, "Delete Info" clears the ID's slot in the patient file at once.
class CPatientInfo : public QDialog {
  Q_OBJECT

 public:
  CPatientInfo(RecordingStore& store, const PatientFile& patients, const Settings& settings,
               std::function<void()> redrawView, QWidget* parent = nullptr);

  int m_nGender = 0;
  QString m_strId;
  unsigned m_nAge = 0;
  int m_nHeight = 0;
  int m_nWeight = 0;
  QString m_strName;
  QString m_strPhysician;
  QString m_strNote1;
  QString m_strNote2;
  QString m_strComments;

  // The members as the record's form.
  PatientForm Form() const;

  void accept() override;
  void OnDeleteInfo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TextField {
    QLineEdit* edit;
    QString* member;
    TextLimit limit;
  };

  void AddControls(int unitSetup);
  // Controls to members (false, with the message, when a number does not read) or back.
  bool UpdateData(bool saveAndValidate);
  // The check of a field the user leaves; false when it had to correct the field.
  bool CheckLeftField(QObject* field);
  bool CheckText(const TextField& field);
  bool CheckNumber(QLineEdit* edit, const NumberLimit& limit);

  RecordingStore& store_;
  const PatientFile& patients_;
  const Settings& settings_;
  std::function<void()> redrawView_;

  QComboBox* m_comboGender;
  QLineEdit* m_editId;
  QLineEdit* m_editAge;
  QLineEdit* m_editHeight;
  QLineEdit* m_editWeight;
  std::vector<TextField> textFields_;
};

// The "Patient Info" command: edits the patient record on display; "Save Info" stores it in the
// ID's slot of the patient file. The view is redrawn afterwards, whatever the result.
void EditPatientInfo(QWidget* parent, RecordingStore& store, const PatientFile& patients,
                     const Settings& settings, const std::function<void()>& redrawView);

}  // namespace nivarel::app
