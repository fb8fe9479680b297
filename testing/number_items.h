// The printed item of a whole number: its sign position, digits and the
// blank behind (" 5 ", "-2 ").
#pragma once

#include <string>

namespace rangsum::testing {

inline std::string numberItem(long long value) {
  std::string item(value < 0 ? 0 : 1, ' ');
  item += std::to_string(value);
  item += ' ';
  return item;
}

}  // namespace rangsum::testing
