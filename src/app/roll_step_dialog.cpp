#include "app/roll_step_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/user_messages.h"
#include "store/messages.h"
#include "views/paging.h"

namespace nivarel::app {
namespace {

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CSetRollStep::CSetRollStep(int step, int maxStep, QWidget* parent)
    : QDialog(parent), m_nStep(step), m_nMaxStep(maxStep), m_editStep(new QLineEdit(this)) {
  setWindowTitle("Setup Step");
  m_editStep->setObjectName("edit1016");
  m_editStep->setText(QString::number(m_nStep));
  m_editStep->installEventFilter(this);

  auto* up = ArrowButton(Qt::UpArrow, this);
  auto* down = ArrowButton(Qt::DownArrow, this);
  connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSetRollStep::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSetRollStep::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Roll Step", this), 0, 0);
  layout->addWidget(m_editStep, 0, 1);
  layout->addLayout(arrows, 0, 2);
  layout->addWidget(buttons, 1, 0, 1, 3);
}

// The arrows move within 1 .. the page count from the number the edit shows.
void CSetRollStep::StepBy(int delta) {
  bool ok = false;
  const int shown = m_editStep->text().trimmed().toInt(&ok);
  const int next = std::clamp((ok ? shown : 1) + delta, 1, std::max(m_nMaxStep, 1));
  m_editStep->setText(QString::number(next));
}

bool CSetRollStep::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editStep && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      StepBy(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  if (watched == m_editStep && event->type() == QEvent::FocusOut && m_editStep->text().isEmpty()) {
    m_nStep = 0;
    m_editStep->setText("0");
    ShowMessage(this, "Please input a number !");
  }
  return QDialog::eventFilter(watched, event);
}

void CSetRollStep::accept() {
  bool ok = false;
  const int value = m_editStep->text().trimmed().toInt(&ok);
  if (!ok) {
    ShowMessage(this, MessageText(MessageId::kEnterInteger));
    m_editStep->setFocus();
    return;
  }
  m_nStep = value;
  QDialog::accept();
}

std::optional<int> AskRollStep(QWidget* parent, int current, int pageCount) {
  CSetRollStep dialog(current, pageCount, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (!views::IsValidRollStep(dialog.m_nStep, dialog.m_nMaxStep)) {
    ShowMessage(parent, MessageText(MessageId::kRollStepOutOfRange) +
                            QString(" %1").arg(dialog.m_nMaxStep));
    return std::nullopt;
  }
  return dialog.m_nStep;
}

}  // namespace nivarel::app
