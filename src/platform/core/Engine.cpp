#include "platform/core/Engine.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

void Engine::Fault(const std::string& what) { throw FatalFault(what); }

void Engine::Report(const Component* component, const char* callback, const char* what) {
  ++faults_;
  std::string path = component && component->GetGameObject() ? component->GetGameObject()->Path()
                                                             : std::string("?");
  std::string type = component ? component->TypeName() : std::string("?");
  LogError("Exception in {0}.{1} on '{2}': {3}", type, callback, path, what);
  if (faultsFatal_) Fault(type + "." + callback + " on " + path + ": " + what);
}

}  // namespace platform
