/*
 * Exercises the interface ProcessInterface returns under a running Qt application. A wait is a
 * modal progress dialog that EndWait removes, and KeepResponsive runs queued events. Device names
 * reach labels as plain text, and on another thread CanChoose is false and no dialog opens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

#include "app/dialog_driver.h"
#include "bluetooth/user_interface.h"

namespace nivarel::bluetooth {
namespace {

TEST(QtInterface, AConnectionUnderWayIsShownAndTheApplicationKeepsResponding) {
  UserInterface& ui = ProcessInterface();
  ASSERT_TRUE(ui.CanChoose());  // a Qt application on this thread
  ui.BeginWait("Connecting to Oximeter (00:11:22:33:44:55)...");
  auto* wait = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->labelText(), "Connecting to Oximeter (00:11:22:33:44:55)...");
  bool served = false;
  // A zero-delay timer fires only from the event loop, so served turning true shows that
  // KeepResponsive processed pending events.
  QTimer::singleShot(0, [&] { served = true; });
  ui.KeepResponsive();
  EXPECT_TRUE(served);
  ui.EndWait();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A paired device's name is its owner's choice: HTML in it is shown as the markup it is.
TEST(QtInterface, ADevicesNameIsShownAsPlainText) {
  const std::string name = "<img src=\"x.png\"><a href=\"file:///tmp/p.desktop\">Oxi</a>\u202E";
  const QString shownName = "<img src=\"x.png\"><a href=\"file:///tmp/p.desktop\">Oxi</a>\\u202E";
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  // Registered before Tell so the callback is in place when the box appears; it reads the label
  // and clicks Ok to close the box.
  app::WhenShown<QMessageBox>([&](QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label) format = label->textFormat(), text = label->text();
    box.button(QMessageBox::Ok)->click();
  });
  UserInterface& ui = ProcessInterface();
  ui.Tell("The paired device " + name + " does not answer.");
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(text, "The paired device " + shownName + " does not answer.");

  ui.BeginWait("Connecting to " + name + "...");
  auto* wait = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(wait, nullptr);
  const auto* label = wait->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "Connecting to " + shownName + "...");
  ui.EndWait();
}

TEST(QtInterface, OffTheUserInterfaceThreadNothingIsShown) {
  UserInterface& ui = ProcessInterface();
  bool canChoose = true;
  std::thread other([&] {
    canChoose = ui.CanChoose();
    ui.BeginWait("Connecting");
    ui.EndWait();
  });
  other.join();
  EXPECT_FALSE(canChoose);
  // No modal widget remains, so the wait begun on the other thread was never shown.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace nivarel::bluetooth
