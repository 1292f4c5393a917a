// A second program for the launcher's tests: a small window that drags the address given on
// its command line as a link, as a browser or file manager would, once the mouse pressed in it
// moves.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(const QUrl& address) : address_(address) {
    setWindowTitle("drag-source");
    setGeometry(0, 0, 150, 150);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    auto* data = new QMimeData;
    data->setUrls({address_});
    data->setText(address_.toString());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
  }

 private:
  QUrl address_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  DragSource source(QUrl::fromEncoded(argv[1]));
  source.show();
  return QApplication::exec();
}
