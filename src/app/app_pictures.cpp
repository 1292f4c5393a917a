#include "app/app_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nivarel::app {
namespace {

const QColor kDeepBlue(22, 64, 120);
const QColor kPulseRed(200, 40, 48);

// A pulse wave across `box`: the oximeter's plethysmogram as the program's emblem.
void DrawPulseWave(QPainter& painter, const QRectF& box, const QColor& color, qreal width) {
  QPainterPath wave;
  const qreal base = box.center().y();
  const qreal h = box.height() / 2;
  wave.moveTo(box.left(), base);
  const qreal beat = box.width() / 3;
  for (int i = 0; i < 3; ++i) {
    const qreal x = box.left() + i * beat;
    wave.lineTo(x + beat * 0.30, base);
    wave.lineTo(x + beat * 0.40, base - h);
    wave.lineTo(x + beat * 0.52, base + h * 0.6);
    wave.lineTo(x + beat * 0.62, base);
    wave.lineTo(x + beat, base);
  }
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
}

QImage Emblem(QSize size, const QString& title, const QString& line) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(236, 243, 250));
  sky.setColorAt(1, QColor(190, 211, 234));
  painter.fillRect(image.rect(), sky);
  const QRectF waveBox(size.width() * 0.08, size.height() * 0.55, size.width() * 0.84,
                       size.height() * 0.3);
  DrawPulseWave(painter, waveBox, kPulseRed, size.height() / 60.0);
  QFont font("Liberation Sans");
  font.setBold(true);
  font.setPixelSize(size.height() / 5);
  painter.setFont(font);
  painter.setPen(kDeepBlue);
  painter.drawText(QRectF(0, size.height() * 0.12, size.width(), size.height() * 0.25),
                   Qt::AlignCenter, title);
  font.setBold(false);
  font.setPixelSize(size.height() / 14);
  painter.setFont(font);
  painter.drawText(QRectF(0, size.height() * 0.36, size.width(), size.height() * 0.12),
                   Qt::AlignCenter, line);
  return image;
}

QPixmap Button(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(17 * 4, 17 * 4);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(4, 4);
  draw(painter);
  return pixmap;
}

void Arrow(QPainter& painter, bool up) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDeepBlue);
  const qreal tip = up ? 3 : 14;
  const qreal base = up ? 10 : 7;
  painter.drawPolygon(QPolygonF({QPointF(8.5, tip), QPointF(2.5, base), QPointF(14.5, base)}));
  painter.drawRect(QRectF(6, up ? 10 : 3, 5, 4));
}

}  // namespace

QImage SplashPicture() {
  return Emblem(QSize(600, 315), "Nivarel", "Pulse oximeter recordings: trend, table, analysis");
}

QImage AboutPicture() {
  return Emblem(QSize(240, 126), "Nivarel", "Pulse oximeter viewer");
}

QImage BackgroundTile() {
  QImage tile(100, 100, QImage::Format_RGB32);
  tile.fill(QColor(58, 110, 165));
  QPainter painter(&tile);
  painter.setPen(QColor(66, 120, 176));
  for (int x = 0; x < 100; x += 10) painter.drawLine(x, 0, x, 99);
  for (int y = 0; y < 100; y += 10) painter.drawLine(0, y, 99, y);
  return tile;
}

QIcon ToolbarIcon(CommandId id) {
  switch (id) {
    case ID_FILE_NEW:
      return Button([](QPainter& p) {
        p.setPen(QPen(kDeepBlue, 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, 3, 13, 11), 2, 2);
        DrawPulseWave(p, QRectF(3, 6, 11, 5), kPulseRed, 1.2);
      });
    case ID_OPEN_SAVED_DATA:
      return Button([](QPainter& p) {
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(6.5, 4.5), QPointF(8, 6),
                                 QPointF(15.5, 6), QPointF(15.5, 14.5), QPointF(1.5, 14.5)}));
      });
    case ID_FIND_BLUETOOTH:
      return Button([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 90, 200));
        p.drawRoundedRect(QRectF(3, 1, 11, 15), 5, 5);
        p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(11.5, 11), QPointF(8.5, 14),
                                  QPointF(8.5, 3), QPointF(11.5, 6), QPointF(5.5, 11.5)}));
      });
    case ID_FILE_PRINT:
      return Button([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 8, 6));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(1.5, 7.5, 14, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 11.5, 8, 4));
      });
    case ID_PAGE_UP:
      return Button([](QPainter& p) { Arrow(p, true); });
    case ID_PAGE_DOWN:
      return Button([](QPainter& p) { Arrow(p, false); });
    case ID_MODE_REVIEW:
      return Button([](QPainter& p) {
        DrawPulseWave(p, QRectF(1, 4, 11, 6), kPulseRed, 1.2);
        p.setPen(QPen(kDeepBlue, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7.5, 6.5, 6, 6));
        p.drawLine(QPointF(12.5, 11.5), QPointF(15.5, 15.5));
      });
    case ID_MODE_NIGHTS:
      // A night a point across the dates, under a crescent moon.
      return Button([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 180, 40));
        p.drawEllipse(QRectF(1, 1, 7, 7));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 0, 6, 6));
        p.setPen(QPen(kDeepBlue, 1.2));
        p.drawPolyline(QPolygonF({QPointF(2, 14), QPointF(6, 11), QPointF(9, 13)}));
        p.drawLine(QPointF(12, 9), QPointF(15, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(kPulseRed);
        for (const QPointF centre :
             {QPointF(2, 14), QPointF(6, 11), QPointF(9, 13), QPointF(12, 9), QPointF(15, 12)}) {
          p.drawEllipse(centre, 1.3, 1.3);
        }
      });
    case ID_APP_ABOUT:
      return Button([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kDeepBlue);
        p.drawEllipse(QRectF(1.5, 1.5, 14, 14));
        p.setPen(Qt::white);
        QFont font("Liberation Serif");
        font.setBold(true);
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(1.5, 1.5, 14, 14), Qt::AlignCenter, "?");
      });
    default:
      return {};
  }
}

QIcon ProgramIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDeepBlue);
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  DrawPulseWave(painter, QRectF(8, 20, 48, 24), QColor(255, 110, 110), 4);
  return QIcon(pixmap);
}

}  // namespace nivarel::app
