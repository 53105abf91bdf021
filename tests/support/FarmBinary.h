#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace farm::testing {

// FARM_BINARY, else the farm binary at the top of the build folder this test program is in;
// empty when there is none.
inline std::string FarmBinary() {
  if (const char* bin = std::getenv("FARM_BINARY")) return bin;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  auto candidate = self.parent_path().parent_path() / "farm";
  return !ec && std::filesystem::exists(candidate, ec) ? candidate.string() : std::string();
}

}  // namespace farm::testing
