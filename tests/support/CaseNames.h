#pragma once
#include <ostream>
#include <string_view>

// Rows of a case table (any struct with a `name`) print as their name in failure messages, when
// the table is declared in an unnamed namespace inside farm, farm::testing, platform or
// platform::testing.
#define FARM_TEST_CASE_NAMES                                                    \
  namespace {                                                                   \
  template <typename T>                                                         \
  requires requires(const T& t) { std::string_view(t.name); }                   \
  std::ostream& operator<<(std::ostream& o, const T& c) { return o << c.name; } \
  }

namespace farm {
FARM_TEST_CASE_NAMES
}  // namespace farm
namespace farm::testing {
FARM_TEST_CASE_NAMES
}  // namespace farm::testing
namespace platform {
FARM_TEST_CASE_NAMES
}  // namespace platform
namespace platform::testing {
FARM_TEST_CASE_NAMES
}  // namespace platform::testing

#undef FARM_TEST_CASE_NAMES
