// The SGR sequences (CSI ... m) of a captured screen text with attributes
// (tmux capture-pane -e), each as its list of parameters: "" and an empty
// list count as 0; a sub-parameter list (38:2:...) counts as its first number.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace rangsum::testing {

inline std::vector<std::vector<int>> sgrSequences(const std::string& text) {
  std::vector<std::vector<int>> found;
  for (size_t at = 0; (at = text.find("\x1b[", at)) != std::string::npos;) {
    const size_t end = text.find_first_not_of("0123456789;:", at + 2);
    if (end == std::string::npos) break;
    if (text[end] == 'm') {
      std::istringstream in(text.substr(at + 2, end - at - 2));
      std::vector<int> numbers;
      for (std::string part; std::getline(in, part, ';');) numbers.push_back(std::atoi(part.c_str()));
      if (numbers.empty()) numbers.push_back(0);
      found.push_back(numbers);
    }
    at = end;
  }
  return found;
}

}  // namespace rangsum::testing
