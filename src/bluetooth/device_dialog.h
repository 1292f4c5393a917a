#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "bluetooth/spp_device.h"

class QWidget;

namespace nivarel::bluetooth {

// A modal list of the paired oximeters (name and address); the index picked, none on Cancel.
std::optional<std::size_t> RunDeviceDialog(const std::vector<SppDevice>& devices,
                                           std::size_t preselected, QWidget* parent);

}  // namespace nivarel::bluetooth
