#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "store/recording_store.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace nivarel::app {

// "Set Date And Time": a date picker and three time fields, each field checked on every change
// and when it loses the focus empty.
class CDateAndTimeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDateAndTimeDlg(QWidget* parent = nullptr);

  // The clock word of the chosen date and the time fields.
  std::uint32_t ClockWord() const;

  QDateEdit* datePicker() const { return m_datePicker; }
  QLineEdit* edit(int id) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CheckField(QLineEdit* field, int limit);

  QDateEdit* m_datePicker = nullptr;
  QLineEdit* m_editHour = nullptr;
  QLineEdit* m_editMinute = nullptr;
  QLineEdit* m_editSecond = nullptr;
};

// "Delete Data": which ID ("All" or one downloaded in this run) and which data type.
class CDelDataDlg : public QDialog {
  Q_OBJECT

 public:
  CDelDataDlg(const RecordingStore& store, QWidget* parent = nullptr);

  // The ID to delete: the number at the start of m_strId, 0 for "All".
  int Id() const;

  QComboBox* comboId() const { return m_comboId; }
  QComboBox* comboType() const { return m_comboType; }

  QString m_strId = "All";
  int m_nDataType = 0;  // 0 all data types, 1 SpO2 and pulse rate

 private:
  void OnIdChange();
  void OnTypeChange();

  QComboBox* m_comboId = nullptr;
  QComboBox* m_comboType = nullptr;
};

// The digits-only and range test of one time field: the message number to show, or 0 when the
// text passes ("" passes here; an empty field is caught when it loses the focus).
int TimeFieldProblem(const QString& text, int limit);

}  // namespace nivarel::app
