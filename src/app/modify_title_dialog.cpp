#include "app/modify_title_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/dialog_buttons.h"
#include "app/user_messages.h"
#include "store/text_encoding.h"

namespace nivarel::app {
namespace {

constexpr qsizetype kTitleCharacters = 60;

}  // namespace

CModifyTitle::CModifyTitle(const QString& title, QWidget* parent)
    : QDialog(parent), m_strTitle(title), m_editTitle(new QLineEdit(this)) {
  setWindowTitle("Modify Title");
  m_editTitle->setObjectName("edit1016");
  m_editTitle->setMinimumWidth(380);
  // Every change counts, the title filled in below included: a longer title from a saved file
  // is refused like a typed one.
  connect(m_editTitle, &QLineEdit::textChanged, this, &CModifyTitle::OnTitleChanged);

  QHBoxLayout* buttons = OkCancelRow(*this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Title", this), 0, 0);
  layout->addWidget(m_editTitle, 0, 1);
  layout->addLayout(buttons, 1, 0, 1, 2);
  m_editTitle->setText(m_strTitle);
}

// Characters as the user sees them: a letter outside the basic plane counts once.
void CModifyTitle::OnTitleChanged() {
  if (m_editTitle->text().toUcs4().size() <= kTitleCharacters) return;
  m_editTitle->clear();
  ShowMessage(this, MessageText(MessageId::kTitleTooLong));
}

void CModifyTitle::accept() {
  m_strTitle = m_editTitle->text();
  QDialog::accept();
}

bool EditReportTitle(QWidget* parent, RecordingStore& store) {
  CModifyTitle dialog(QString::fromStdString(TextAsUtf8(store.g_strReportTitle)), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  store.g_strReportTitle = dialog.m_strTitle.toStdString();
  return true;
}

}  // namespace nivarel::app
