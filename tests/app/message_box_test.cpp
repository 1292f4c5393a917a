#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include "app/user_messages.h"
#include "dialog_driver.h"

namespace nivarel::app {
namespace {

// What the real message box showed: how its label reads its text, and the text.
struct ShownBox {
  Qt::TextFormat format = Qt::AutoText;
  QString text;
};

ShownBox ShowInRealBox(const std::function<void()>& show) {
  SetMessages(nullptr);
  ShownBox shown;
  WhenShown<QMessageBox>([&shown](QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label) shown = {label->textFormat(), label->text()};
    box.button(QMessageBox::Ok)->click();
  });
  show();
  return shown;
}

// A line of a file or a device's name that looks like HTML is shown as the markup it is: no
// picture, no link to click.
TEST(MessageBox, TextFromOutsideIsShownAsPlainText) {
  const QString link = "<a href=\"file:///tmp/payload.desktop\">details</a>";
  const struct {
    const char* name;
    QString text;
    QString shown;
  } cases[] = {
      {"a file's line", "can't open the file\nrow 3: <img src=\"x.png\">" + link,
       "can't open the file\nrow 3: <img src=\"x.png\">" + link},
      {"a device's name", "Connect to <b>Oximeter</b>" + link, "Connect to <b>Oximeter</b>" + link},
      {"hidden characters", QString::fromUtf8("night\u202Etxt.dat \x1B[2J"),
       "night\\u202Etxt.dat \\u001B[2J"},
  };
  for (const auto& c : cases) {
    const ShownBox shown = ShowInRealBox([&] { ShowMessage(nullptr, c.text); });
    EXPECT_EQ(shown.format, Qt::PlainText) << c.name;
    EXPECT_EQ(shown.text, c.shown) << c.name;
  }
  const ShownBox asked = ShowInRealBox([&] { AskOkCancel(nullptr, "Save <i>" + link + "</i>?"); });
  EXPECT_EQ(asked.format, Qt::PlainText);
  EXPECT_EQ(asked.text, "Save <i>" + link + "</i>?");
}

}  // namespace
}  // namespace nivarel::app
