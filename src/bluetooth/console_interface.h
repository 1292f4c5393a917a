#pragma once

#include "bluetooth/user_interface.h"

namespace nivarel::bluetooth {

// Messages on the error stream; nobody to ask, so no device is picked by hand.
class ConsoleInterface final : public UserInterface {
 public:
  void Tell(const std::string& message) override;
  bool CanChoose() const override { return false; }
  std::optional<std::size_t> Choose(const std::vector<SppDevice>&, std::size_t) override {
    return std::nullopt;
  }
};

}  // namespace nivarel::bluetooth
