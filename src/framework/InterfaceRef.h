#pragma once
#include <stdexcept>
#include <string>

#include "shell/Common.h"

namespace farm {

// A scene reference to a component known only by an interface it implements, so a header can
// name a collaborator that is built elsewhere (the scene holder, the sticker). In a scene file it
// is written like any reference: "Path" (the first component with the interface) or "Path#Type".
template <typename I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(std::nullptr_t) {}
  explicit InterfaceRef(Component* component) { Set(component); }

  // Empty when `component` does not implement I.
  void Set(Component* component) {
    component_ = component && dynamic_cast<I*>(component) ? component : nullptr;
  }
  void Reset() { component_.Reset(); }
  // Null when unset, gone, or not an I.
  I* Get() const { return dynamic_cast<I*>(component_.Get()); }
  // Requires the component: a call through an empty or gone reference is a reported fault.
  I* operator->() const {
    I* i = Get();
    if (!i) platform::detail::ThrowHandleFault(typeid(I), component_.IsSet());
    return i;
  }
  explicit operator bool() const { return Get() != nullptr; }
  Component* GetComponent() const { return component_.Get(); }
  const Handle<Component>& ComponentHandle() const { return component_; }

 private:
  Handle<Component> component_;
};

}  // namespace farm
