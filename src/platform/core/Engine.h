#pragma once
#include <stdexcept>
#include <string>

namespace platform {

class Object;

// A fault that tests asked to be fatal; it passes through the engine boundary.
struct FatalFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The engine boundary: an exception escaping a component's callback, routine or wait condition is
// logged with the object's path and the component's type, and the game goes on (unless faults are
// fatal). `object` is the component whose callback ran (or a game object, or null when unknown).
class Engine {
 public:
  static bool FaultsFatal() { return faultsFatal_; }
  static void SetFaultsFatal(bool fatal) { faultsFatal_ = fatal; }
  static size_t FaultCount() { return faults_; }
  [[noreturn]] static void Fault(const std::string& what);
  // Logs a fault and counts it; throws FatalFault when faults are fatal.
  static void Report(const Object* object, const char* callback, const char* what);
  // Reports the exception being handled (call it inside a catch block); a FatalFault passes on.
  static void ReportCurrent(const Object* object, const char* callback);

  template <typename F>
  static void Guard(const Object* object, const char* callback, F&& f) {
    try {
      f();
    } catch (...) {
      ReportCurrent(object, callback);
    }
  }

 private:
  static inline bool faultsFatal_ = false;
  static inline size_t faults_ = 0;
};

}  // namespace platform
