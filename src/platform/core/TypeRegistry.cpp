/*
 * Stores type descriptions by name and by C++ type, and answers lookups of types, methods and
 * fields. Register fills a TypeInfo and passes it to Add. Bases are kept as names and resolved at
 * each lookup, so a base may register after the types derived from it.
 */
#include "platform/core/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/Log.h"

namespace platform {

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::String:
      return "string";
    case ArgKind::Object:
      return "object";
    case ArgKind::Vector3:
      return "vector3";
    case ArgKind::Pointer:
      return "pointer";
  }
  return "";
}

// Built on first use, so static registrations in other .cpp files work in whatever order they run.
TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

// These two descriptions stay outside the name map; they are reached through ComponentBase() and
// GameObjectType().
TypeRegistry::TypeRegistry() {
  componentBase_ = std::make_unique<TypeInfo>();
  componentBase_->name = "Component";
  {
    Schema<Component> s;
    s.Method("SetEnabled", &Component::SetEnabled);
    componentBase_->methods = s.TakeMethods();
  }
  gameObjectType_ = std::make_unique<TypeInfo>();
  gameObjectType_->name = "GameObject";
  {
    Schema<GameObject> s;
    s.Method("SetActive", &GameObject::SetActive);
    gameObjectType_->methods = s.TakeMethods();
  }
}

bool TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  if (byName_.count(info->name)) {
    LogError("Component type '{0}' registered twice", info->name);
    return false;
  }
  // byName_ owns the TypeInfo and byType_ only points to it. The pointer is taken before the move
  // and stays valid, since the object itself does not move.
  byType_[info->cppType] = info.get();
  byName_.emplace(info->name, std::move(info));
  return true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Of(const Component& c) const { return Of(typeid(c)); }

const TypeInfo* TypeRegistry::Of(const std::type_info& t) const {
  auto it = byType_.find(std::type_index(t));
  return it == byType_.end() ? nullptr : it->second;
}

std::string TypeNameOf(const std::type_info& t) {
  if (auto* info = TypeRegistry::Instance().Of(t)) return info->name;
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : t.name();
  // __cxa_demangle allocates with malloc, and free accepts the null of a failed call.
  std::free(d);
  // Keeps what follows the last "::", so "game::Crop" becomes "Crop".
  auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

std::string TypeRegistry::DemangledName(const Component& c) { return TypeNameOf(typeid(c)); }

// Searches from the type towards its bases, so a derived method hides a base one of the same name.
// A missing or unregistered base leads to the component base.
const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t;) {
    for (auto& m : t->methods) {
      if (m.name == method) return &m;
    }
    // Without this stop the fallback below would choose the component base forever.
    if (t == &TypeRegistry::Instance().ComponentBase()) break;
    const TypeInfo* next =
        t->baseName.empty() ? nullptr : TypeRegistry::Instance().Find(t->baseName);
    t = next ? next : &TypeRegistry::Instance().ComponentBase();
  }
  return nullptr;
}

// Searches this type's own list only; unlike FindMethod it does not follow base names.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (auto& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t;
       t = t->baseName.empty() ? nullptr : TypeRegistry::Instance().Find(t->baseName)) {
    if (t->name == typeName) return true;
  }
  // A chain may end without naming "Component", yet its types still count as one.
  return typeName == "Component";
}

}  // namespace platform
