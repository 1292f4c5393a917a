#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_pictures.h"

namespace nivarel::app {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About ");
  auto* picture = new QLabel(this);
  picture->setPixmap(QPixmap::fromImage(AboutPicture()));
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel("Ver 3.2.3Beta", this));
  texts->addWidget(new QLabel("2010-05-28", this));
  texts->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  texts->addWidget(ok);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picture);
  layout->addLayout(texts);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace nivarel::app
