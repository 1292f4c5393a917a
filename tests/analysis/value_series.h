#pragma once

#include <initializer_list>
#include <vector>

namespace nivarel::testing {

// Runs of values written as parts: Concat({Repeat(96, 20), {93, 90}, Repeat(96, 5)}).
inline std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::vector<int> Repeat(int value, int times) {
  return std::vector<int>(static_cast<std::size_t>(times), value);
}

}  // namespace nivarel::testing
