/*
 * Builds a modal dialog with one row per device, in the vector's order, so the accepted row number
 * is the index into `devices`.
 */
#include "bluetooth/device_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/visible_text.h"

namespace nivarel::bluetooth {

std::optional<std::size_t> RunDeviceDialog(const std::vector<SppDevice>& devices,
                                           std::size_t preselected, QWidget* parent) {
  QDialog dialog(parent);
  // The object names let the dialog, its list and its buttons be found by name.
  dialog.setObjectName("BluetoothDeviceDialog");
  dialog.setWindowTitle(QObject::tr("Bluetooth oximeter"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QObject::tr("Connect to this paired oximeter:"), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("devices");
  for (const SppDevice& device : devices) {
    // Name and address both go through VisibleText before they are shown.
    list->addItem(QString::fromStdString(VisibleText(device.name) + "  (" +
                                         VisibleText(device.address) + ")"));
  }
  // An out-of-range preselection falls back to row 0, e.g. preselected 5 with 3 devices selects
  // the first.
  list->setCurrentRow(static_cast<int>(preselected < devices.size() ? preselected : 0));
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double-click on a row accepts, as OK does.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // Cancel, closing the window, or no current row gives none.
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  return static_cast<std::size_t>(list->currentRow());
}

}  // namespace nivarel::bluetooth
