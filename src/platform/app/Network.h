#pragma once

namespace platform {

// Network reachability. The desktop build is online unless told otherwise (--offline); tests
// flip it at run time. Thread-safe.
class Network {
 public:
  static bool IsReachable();
  static void SetOffline(bool offline);
};

}  // namespace platform
