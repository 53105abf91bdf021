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

namespace platform {

template <typename I>
struct FieldTraits<farm::InterfaceRef<I>> {
  static std::string TypeName() { return "ref " + TypeNameOf(typeid(I)); }
  static void Load(farm::InterfaceRef<I>& v, const json& j, LoadContext& ctx,
                   const std::string& ptr) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (!j.is_string()) {
      ctx.Error(ptr, "expected a reference path, got " + JsonTypeName(j));
      return;
    }
    farm::InterfaceRef<I>* slot = &v;
    ctx.Ref(j.get<std::string>(), ptr, [slot](GameObject* target, std::string_view type) {
      Handle<Object> h;
      std::string err = AssignReference(
          h, target, type,
          [](Object* o) -> Object* {
            auto* c = dynamic_cast<Component*>(o);
            return c && dynamic_cast<I*>(c) ? c : nullptr;
          },
          typeid(I));
      if (err.empty()) slot->Set(static_cast<Component*>(h.Get()));
      return err;
    });
  }
  static json Dump(const farm::InterfaceRef<I>& v) { return DumpReference(v.GetComponent()); }
  static bool IsSet(const farm::InterfaceRef<I>& v) { return static_cast<bool>(v); }
  static void Copy(const farm::InterfaceRef<I>& s, farm::InterfaceRef<I>& d, CopyContext& ctx) {
    if (Object* o = ctx.Remap(s.ComponentHandle().Id())) {
      d.Set(dynamic_cast<Component*>(o));
    } else {
      d = s;
    }
  }
};

}  // namespace platform
