#include "app/unit_setup_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"
#include "app/user_messages.h"

namespace nivarel::app {

CDlgUnitSetup::CDlgUnitSetup(const Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), units_(new QButtonGroup(this)) {
  setWindowTitle("Unit setup");
  auto* group = new QGroupBox("Unit setup", this);
  auto* radios = new QVBoxLayout(group);
  for (const auto& [id, caption, name] :
       {std::tuple{0, "The Britain System", "radio1039"}, {1, "The Metric System", "radio1040"}}) {
    auto* radio = new QRadioButton(caption, group);
    radio->setObjectName(name);
    units_->addButton(radio, id);
    radios->addWidget(radio);
  }

  QHBoxLayout* buttons = OkCancelRow(*this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  // A stored value other than 0 or 1 selects neither system.
  m_nUnit = settings_.Read(kUnitSetup);
  if (QAbstractButton* chosen = units_->button(m_nUnit)) chosen->setChecked(true);
}

void CDlgUnitSetup::accept() {
  m_nUnit = units_->checkedId();  // -1 when neither is chosen
  if (const WriteResult written = settings_.Write(kUnitSetup, m_nUnit); !written) {
    return ShowMessage(this, MessageText(Message(MessageId::kSettingsNotSaved, written.reason())));
  }
  QDialog::accept();
}

bool UnitSetupCommand::Run(QWidget* parent, const Settings& settings) {
  Remember(settings);
  CDlgUnitSetup dialog(settings, parent);
  dialog.exec();
  return Changed(settings);
}

void UnitSetupCommand::Remember(const Settings& settings) {
  if (!remembered_) remembered_ = settings.Read(kUnitSetup);
}

bool UnitSetupCommand::Changed(const Settings& settings) {
  const int now = settings.Read(kUnitSetup);
  if (remembered_ == now) return false;
  remembered_ = now;
  return true;
}

}  // namespace nivarel::app
