#include "app/analysis_setup_dialog.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

#include "app/field_focus.h"
#include "app/user_messages.h"

namespace nivarel::app {
namespace {

struct FieldRule {
  const IntSettingKey& key;
  const char* label;
  int minimum;
  int maximum;
  MessageId rangeMessage;
  const char* editName;
  const char* spinName;
  bool arrowKeys;  // the spin steps with the arrow keys while it has the focus
};

const std::array<FieldRule, CAnalysisSetup::kFieldCount> kRules{{
    {kSaturationsHigh, "Times with saturations high", 40, 100, MessageId::kSaturationRange,
     "edit1016", "spin1023", false},
    {kSaturationsLow, "Times with saturations low", 40, 100, MessageId::kSaturationRange,
     "edit1017", "spin1024", true},
    {kPrHigh, "Times with pr high", 15, 300, MessageId::kPulseRateRange, "edit1018", "spin1025",
     true},
    {kPrLow, "Times with pr low", 15, 300, MessageId::kPulseRateRange, "edit1019", "spin1026",
     false},
    {kDesaturationsEvent, "Desaturation Event", 1, 20, MessageId::kEventRange, "edit1020",
     "spin1027", false},
    {kPulseEvent, "Pulse Event", 1, 20, MessageId::kEventRange, "edit1021", "spin1028", false},
}};

// The text read as a signed decimal number: leading blanks, a sign and digits; nullopt when it
// holds no number. Saturates instead of overflowing.
std::optional<long long> ReadNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype pos = 0;
  const bool negative = trimmed.startsWith('-');
  if (negative || trimmed.startsWith('+')) pos = 1;
  long long value = 0;
  bool digits = false;
  for (; pos < trimmed.size() && trimmed[pos].isDigit(); ++pos, digits = true) {
    value = std::min(value * 10 + trimmed[pos].digitValue(), 1'000'000'000'000LL);
  }
  if (!digits) return std::nullopt;
  return negative ? -value : value;
}

// An up-down pair of arrows beside a field, not attached to it.
class SpinArrows : public QWidget {
 public:
  SpinArrows(const FieldRule& rule, std::function<void(int)> step, QWidget* parent)
      : QWidget(parent), step_(std::move(step)) {
    setObjectName(rule.spinName);
    setFocusPolicy(rule.arrowKeys ? Qt::TabFocus : Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, {Qt::DownArrow, -1}}) {
      auto* button = new QToolButton(this);
      button->setArrowType(arrow);
      button->setAutoRepeat(true);
      button->setFocusPolicy(Qt::NoFocus);
      button->setFixedSize(16, 11);
      connect(button, &QToolButton::clicked, this, [this, delta] { step_(delta); });
      layout->addWidget(button);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
      step_(event->key() == Qt::Key_Up ? 1 : -1);
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void(int)> step_;
};

}  // namespace

CAnalysisSetup::CAnalysisSetup(const Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle("Analysis setup");
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  for (int field = 0; field < kFieldCount; ++field) {
    const FieldRule& rule = kRules[field];
    auto* edit = new QLineEdit(this);
    edit->setObjectName(rule.editName);
    edit->setFixedWidth(60);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, field] { OnFieldChanged(field); });
    edits_[field] = edit;
    grid->addWidget(new QLabel(rule.label, this), field, 0);
    grid->addWidget(edit, field, 1);
    grid->addWidget(new SpinArrows(
                        rule, [this, field](int delta) { OnSpin(field, delta); }, this),
                    field, 2);
  }

  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CAnalysisSetup::accept);
  connect(cancel, &QPushButton::clicked, this, &CAnalysisSetup::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(30, 20, 30, 16);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(buttons);

  for (int field = 0; field < kFieldCount; ++field) {
    m_nValues[field] = static_cast<std::uint32_t>(settings_.Read(kRules[field].key));
  }
  UpdateData(false);
}

bool CAnalysisSetup::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    for (int field = 0; field < kFieldCount; ++field) {
      edits_[field]->setText(QString::number(m_nValues[field]));
    }
    return true;
  }
  std::array<std::uint32_t, kFieldCount> values{};
  for (int field = 0; field < kFieldCount; ++field) {
    bool ok = false;
    values[field] = edits_[field]->text().toUInt(&ok);
    if (!ok) {
      ShowMessage(this, MessageText(MessageId::kEnterPositiveInteger));
      edits_[field]->setFocus();
      edits_[field]->selectAll();
      return false;
    }
  }
  m_nValues = values;
  return true;
}

// The up arrow raises the value, the down arrow lowers it, within the field's range.
void CAnalysisSetup::OnSpin(int field, int delta) {
  if (!UpdateData(true)) return;
  const FieldRule& rule = kRules[field];
  const long long next = static_cast<long long>(m_nValues[field]) + delta;
  m_nValues[field] =
      static_cast<std::uint32_t>(std::clamp<long long>(next, rule.minimum, rule.maximum));
  UpdateData(false);
}

bool CAnalysisSetup::OnFieldLeft(int field) {
  const long long value = ReadNumber(edits_[field]->text()).value_or(0);
  // Empty and 0 were dealt with while typing.
  if (value <= 0) return true;
  if (value >= kRules[field].minimum && value <= kRules[field].maximum) return UpdateData(true);
  Reject(field);
  return false;
}

// Runs on every change the user makes, typing included: an emptied field or a 0 is replaced at
// once. The dialog's own writes always put a valid number and do not come here.
void CAnalysisSetup::OnFieldChanged(int field) {
  if (ReadNumber(edits_[field]->text()).value_or(0) == 0) Reject(field);
}

void CAnalysisSetup::Reject(int field) {
  ShowMessage(this, MessageText(kRules[field].rangeMessage));
  m_nValues[field] = Restored(field);
  UpdateData(false);
}

std::uint32_t CAnalysisSetup::Restored(int field) const {
  const FieldRule& rule = kRules[field];
  const int stored = settings_.Read(rule.key);
  const bool usable = stored >= rule.minimum && stored <= rule.maximum;
  return static_cast<std::uint32_t>(usable ? stored : rule.key.defaultValue);
}

bool CAnalysisSetup::eventFilter(QObject* watched, QEvent* event) {
  if (isVisible() && LeavesField(event)) {
    const auto it = std::find(edits_.begin(), edits_.end(), watched);
    if (it != edits_.end()) OnFieldLeft(static_cast<int>(it - edits_.begin()));
  }
  return QDialog::eventFilter(watched, event);
}

// Enter does not move the focus, so the field being typed in gets its check first; a rejected
// value keeps the dialog open with the restored one.
void CAnalysisSetup::accept() {
  const auto focused = std::find(edits_.begin(), edits_.end(), focusWidget());
  if (focused != edits_.end() && !OnFieldLeft(static_cast<int>(focused - edits_.begin()))) return;
  if (!UpdateData(true)) return;
  const auto keepOrdered = [this](Field high, Field low, MessageId message) {
    if (m_nValues[high] > m_nValues[low]) return;
    ShowMessage(this, MessageText(message));
    m_nValues[high] = Restored(high);
    m_nValues[low] = Restored(low);
    UpdateData(false);
  };
  keepOrdered(kSatHigh, kSatLow, MessageId::kSpo2PairInverted);
  keepOrdered(kPrHigh, kPrLow, MessageId::kPrPairInverted);
  std::array<IntSetting, kFieldCount> values{};
  for (int field = 0; field < kFieldCount; ++field) {
    values[field] = {kRules[field].key, static_cast<int>(m_nValues[field])};
  }
  // Values that were not saved are not in effect: the dialog stays open to try again or cancel.
  if (const WriteResult written = settings_.Write(values); !written) {
    return ShowMessage(this, MessageText(Message(MessageId::kSettingsNotSaved, written.reason())));
  }
  QDialog::accept();
}

bool RunAnalysisSetup(QWidget* parent, const Settings& settings) {
  CAnalysisSetup dialog(settings, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace nivarel::app
