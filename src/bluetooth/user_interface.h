#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bluetooth/spp_device.h"

namespace nivarel::bluetooth {

// How the library speaks to the user: a dialog in a Qt application, the error stream otherwise.
class UserInterface {
 public:
  virtual ~UserInterface() = default;
  virtual void Tell(const std::string& message) = 0;
  // True when the user can be asked to pick a device.
  virtual bool CanChoose() const = 0;
  // The index of the device the user picked, none when the user cancelled.
  virtual std::optional<std::size_t> Choose(const std::vector<SppDevice>& devices,
                                            std::size_t preselected) = 0;
  // Around a connection that may take seconds: shows `text` and keeps the user interface
  // responding each time KeepResponsive is called. Nothing to show without a window.
  virtual void BeginWait(const std::string&) {}
  virtual void KeepResponsive() {}
  virtual void EndWait() {}
};

// The interface of this process: the Qt one when a Qt application runs, else the error stream.
UserInterface& ProcessInterface();

}  // namespace nivarel::bluetooth
