#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform {

// One JSON object a line: {"t", "frame", "wall", "kind", ...fields}. Inactive until Open.
class Trace {
 public:
  static bool Open(const std::string& path);
  static void Close();
  static bool IsOpen();
  // Thread-safe; `t` and `frame` come from the engine clock.
  static void Write(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
};

}  // namespace platform
