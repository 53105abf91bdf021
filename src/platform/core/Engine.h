#pragma once
#include <stdexcept>
#include <string>

namespace platform {

class Component;

// A fault that tests asked to be fatal; it passes through the engine boundary.
struct FatalFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The engine boundary: an exception escaping a component's callback is logged with the object's
// path and the component's type, and the game goes on (unless faults are fatal).
class Engine {
 public:
  static bool FaultsFatal() { return faultsFatal_; }
  static void SetFaultsFatal(bool fatal) { faultsFatal_ = fatal; }
  static size_t FaultCount() { return faults_; }
  [[noreturn]] static void Fault(const std::string& what);
  static void Report(const Component* component, const char* callback, const char* what);

  template <typename F>
  static void Guard(const Component* component, const char* callback, F&& f) {
    try {
      f();
    } catch (const FatalFault&) {
      throw;
    } catch (const std::exception& e) {
      Report(component, callback, e.what());
    } catch (...) {
      Report(component, callback, "unknown exception");
    }
  }

 private:
  static inline bool faultsFatal_ = false;
  static inline size_t faults_ = 0;
};

}  // namespace platform
