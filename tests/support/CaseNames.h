#pragma once
#include <ostream>
#include <string_view>

namespace farm {
namespace {
// Test-case records print as their name in failure messages.
template <typename T>
requires requires(const T& t) { std::string_view(t.name); }
std::ostream& operator<<(std::ostream& o, const T& c) { return o << c.name; }
}  // namespace
}  // namespace farm
