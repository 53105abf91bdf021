#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace platform::testing {

// The build folder: where the farm binary, crossp-server and sample-ads/ are. The folder of
// FARM_BINARY, else the top of the build folder this test program is in.
inline std::string BuildDir() {
  if (const char* bin = std::getenv("FARM_BINARY")) {
    return std::filesystem::path(bin).parent_path().string();
  }
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().parent_path().string();
}

// FARM_BINARY, else the farm binary at the top of the build folder this test program is in;
// empty when there is none.
inline std::string FarmBinary() {
  if (const char* bin = std::getenv("FARM_BINARY")) return bin;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  auto candidate = self.parent_path().parent_path() / "farm";
  return !ec && std::filesystem::exists(candidate, ec) ? candidate.string() : std::string();
}

// `s` quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file's whole text; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace platform::testing

namespace farm::testing {
using platform::testing::BuildDir;
using platform::testing::FarmBinary;
}  // namespace farm::testing
