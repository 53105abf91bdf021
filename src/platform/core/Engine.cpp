/*
 * Turns exceptions that escape component callbacks into logged, counted faults. Guard catches,
 * ReportCurrent sorts by exception type, and Report logs and, when faults are fatal, throws again
 * as a FatalFault.
 */
#include "platform/core/Engine.h"

#include <exception>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Schema.h"

namespace platform {

void Engine::Fault(const std::string& what) { throw FatalFault(what); }

void Engine::Report(const Object* object, const char* callback, const char* what) {
  ++faults_;
  std::string path = "?", type = "?";
  // A null object fails both casts and leaves "?" for type and path.
  if (auto* c = dynamic_cast<const Component*>(object)) {
    type = c->TypeName();
    if (c->GetGameObject()) path = c->GetGameObject()->Path();
  } else if (auto* g = dynamic_cast<const GameObject*>(object)) {
    type = "GameObject";
    path = g->Path();
  }
  LogError("Exception in {0}.{1} on '{2}': {3}", type, callback, path, what);
  if (faultsFatal_) Fault(type + "." + callback + " on " + path + ": " + what);
}

void Engine::ReportCurrent(const Object* object, const char* callback) {
  try {
    // Rethrows the exception in flight to learn its type. FatalFault must be caught first: it
    // derives from std::exception and would otherwise be reported and counted again at each
    // enclosing guard.
    throw;
  } catch (const FatalFault&) {
    throw;
  } catch (const std::exception& e) {
    Report(object, callback, e.what());
  } catch (...) {
    Report(object, callback, "unknown exception");
  }
}

namespace detail {
void ThrowHandleFault(const std::type_info& pointee, bool wasSet) {
  std::string type = TypeNameOf(pointee);
  throw HandleFault(wasSet ? "call through a Handle<" + type + "> whose object is gone"
                           : "call through an empty Handle<" + type + ">");
}
}  // namespace detail

}  // namespace platform
