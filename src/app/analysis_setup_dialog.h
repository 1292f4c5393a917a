#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "store/settings.h"

class QLineEdit;

namespace nivarel::app {

// "Analysis setup": the six thresholds of the analysis. Each field is checked while it is typed
// and when it is left; a rejected value is replaced by the stored one. OK keeps the SpO2 and
// pulse pairs ordered and writes all six to the settings file.
class CAnalysisSetup : public QDialog {
  Q_OBJECT

 public:
  enum Field { kSatHigh, kSatLow, kPrHigh, kPrLow, kDesatEvent, kPulseEvent, kFieldCount };

  explicit CAnalysisSetup(const Settings& settings, QWidget* parent = nullptr);

  // One value per field, in the order of the fields.
  std::array<std::uint32_t, kFieldCount> m_nValues;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Edits to values (false, with the message, when one does not read as a number) or back.
  bool UpdateData(bool saveAndValidate);
  void OnSpin(int field, int delta);
  // False when the field's value was rejected and restored.
  bool OnFieldLeft(int field);
  void OnFieldChanged(int field);
  // The stored value of a field, or its default when the stored one lies outside the field's
  // range (a stored 0 would otherwise be restored and rejected again without end).
  std::uint32_t Restored(int field) const;
  void Reject(int field);

  const Settings& settings_;
  std::array<QLineEdit*, kFieldCount> edits_;
};

// The "Analysis Setup" command's dialog: true when it was confirmed with OK.
bool RunAnalysisSetup(QWidget* parent, const Settings& settings);

}  // namespace nivarel::app
