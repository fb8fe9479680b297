// Readable names for tables of cases in parameterised tests. A case type
// with a `name` member prints as that name in the test's failure messages
// (gtest finds PrintTo through the case type's namespace, so a test file
// that keeps its cases elsewhere brings it in with `using testing::PrintTo`),
// and CaseName makes it the suffix of the test's name.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace rangsum::testing {

template <typename Case>
requires requires(const Case& c) { std::string_view{c.name}; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace rangsum::testing
