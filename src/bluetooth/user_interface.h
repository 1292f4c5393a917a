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
};

// The interface of this process: the Qt one when a Qt application runs, else the error stream.
UserInterface& ProcessInterface();

}  // namespace nivarel::bluetooth
