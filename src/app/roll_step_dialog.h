#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace nivarel::app {

// "Setup Step": asks for the number of pages one Page Up / Page Down turns. The arrows step the
// edit through 1 .. the page count; the edit itself takes any integer, and the caller checks the
// range after OK.
class CSetRollStep : public QDialog {
  Q_OBJECT

 public:
  CSetRollStep(int step, int maxStep, QWidget* parent = nullptr);

  int m_nStep = 0;
  int m_nMaxStep = 0;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StepBy(int delta);

  QLineEdit* m_editStep;
};

// Runs the dialog for a view: the accepted roll step, or nullopt when cancelled or refused (the
// refusal is shown to the user).
std::optional<int> AskRollStep(QWidget* parent, int current, int pageCount);

}  // namespace nivarel::app
