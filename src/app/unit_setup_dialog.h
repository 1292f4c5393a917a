#pragma once

#include <QDialog>
#include <optional>

#include "store/settings.h"

class QButtonGroup;

namespace nivarel::app {

// "Unit setup": British (inches, pounds) or metric (centimetres, kilograms) heights and weights.
// OK writes the choice to "UnitSetup": 0 British, 1 metric, -1 when neither is chosen.
class CDlgUnitSetup : public QDialog {
  Q_OBJECT

 public:
  explicit CDlgUnitSetup(const Settings& settings, QWidget* parent = nullptr);

  int m_nUnit = 0;

  void accept() override;

 private:
  const Settings& settings_;
  QButtonGroup* units_;
};

// The main frame's "Unit Setup" command. It keeps its own copy of "UnitSetup", read the first
// time the command runs, so that the view is redrawn only when the dialog changed the setting.
class UnitSetupCommand {
 public:
  // Runs the dialog; true when the view must be redrawn.
  bool Run(QWidget* parent, const Settings& settings);

  // The rule around the dialog. Before it: remember the setting on first use.
  void Remember(const Settings& settings);
  // After it, whatever its result: true when the setting now differs from the copy, which then
  // takes the new value.
  bool Changed(const Settings& settings);

 private:
  std::optional<int> remembered_;
};

}  // namespace nivarel::app
