// Reading a whole file, for tests that look at what a run left behind.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace rangsum::testing {

// The file's bytes; "" when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace rangsum::testing
