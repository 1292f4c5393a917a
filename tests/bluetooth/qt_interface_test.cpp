#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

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
  QTimer::singleShot(0, [&] { served = true; });
  ui.KeepResponsive();
  EXPECT_TRUE(served);
  ui.EndWait();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace nivarel::bluetooth
