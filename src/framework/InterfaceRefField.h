/*
 * Connects InterfaceRef fields to the schema's field handling. Load hands the path to the load
 * context with a callback that fills the field, while Dump and Copy work on the component behind
 * the reference.
 */
#pragma once
// How an InterfaceRef field loads from a scene file, dumps and copies: for the sources that
// describe one.
#include <string>

#include "framework/InterfaceRef.h"
#include "platform/core/Schema.h"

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
    // A value of the wrong type is reported and leaves the field as it was, whereas null clears
    // it.
    if (!j.is_string()) {
      ctx.Error(ptr, "expected a reference path, got " + JsonTypeName(j));
      return;
    }
    // The callback writes through this address, so the field must not move before the context has
    // run it.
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
    // When the context maps the source's target to another object, the copy refers to that one;
    // otherwise it shares the source's target.
    if (Object* o = ctx.Remap(s.ComponentHandle().Id())) {
      d.Set(dynamic_cast<Component*>(o));
    } else {
      d = s;
    }
  }
};

}  // namespace platform
