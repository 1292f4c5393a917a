#include "app/mdi_client.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace nivarel::app {

CMdiClient::CMdiClient(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMdiClient::SetBitmap(const QImage& tile) {
  tile_ = tile;
  if (!tile_.isNull()) {
    QPainter painter(&tile_);
    painter.setPen(QColor(196, 196, 196));
    QFont font("Liberation Sans");
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(tile_.rect(), Qt::AlignCenter | Qt::TextSingleLine, "Nivarel");
  }
  update();
}

void CMdiClient::SetView(QWidget* view) {
  if (scroller_) {
    layout()->removeWidget(scroller_);
    delete scroller_.data();
  }
  view_ = view;
  if (view_) {
    // The view grows with the area and keeps its page's smallest size, scrolling below it.
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(view_);
    layout()->addWidget(scroller_);
    scroller_->show();
    view_->setFocus();
  }
  update();
}

void CMdiClient::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (tile_.isNull()) {
    painter.fillRect(event->rect(), palette().dark());
    return;
  }
  for (int x = 0; x < width(); x += tile_.width()) {
    for (int y = 0; y < height(); y += tile_.height()) painter.drawImage(x, y, tile_);
  }
}

}  // namespace nivarel::app
