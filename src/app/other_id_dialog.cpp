#include "app/other_id_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/user_messages.h"
#include "store/id_total_line.h"
#include "store/saved_data.h"
#include "store/visible_text.h"

namespace nivarel::app {

COtherIDSelect::COtherIDSelect(RecordingStore& store, const PatientFile& patients, QWidget* parent)
    : QDialog(parent), store_(store), patients_(patients), m_listId(new QListWidget(this)) {
  setWindowTitle("Open other ID data");
  m_listId->setObjectName("list1013");
  m_listId->setFont(QFont("Liberation Mono"));
  for (const std::string& line : OtherIdLines(store_, Strings())) {
    m_listId->addItem(QString::fromStdString(VisibleText(line)));
  }

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Done", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &COtherIDSelect::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &COtherIDSelect::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_listId);
  layout->addWidget(buttons);
}

// The patient record on display is replaced only once a line is chosen: emptied on a refused
// "Done", it could be cancelled and then saved over the stored record.
void COtherIDSelect::accept() {
  const QList<QListWidgetItem*> chosen = m_listId->selectedItems();
  if (chosen.isEmpty()) {
    ShowMessage(this, MessageText(MessageId::kSelectPatientId));
    return;
  }
  m_nChosenId = IdOfIdTotalLine(chosen.front()->text().toStdString());
  ChooseOtherId(store_, m_nChosenId, patients_);
  QDialog::accept();
}

std::optional<int> OpenOtherIdData(QWidget* parent, RecordingStore& store,
                                   const PatientFile& patients) {
  COtherIDSelect dialog(store, patients, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.m_nChosenId;
}

}  // namespace nivarel::app
