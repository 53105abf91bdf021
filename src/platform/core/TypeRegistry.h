#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Reflection.h"
#include "platform/core/Schema.h"

namespace platform {

// Maps the type names used in scene files to factories and descriptions.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  template <typename T>
  bool Register(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = typeid(T);
    Schema<T> schema;
    if constexpr (Describable<T>) T::Describe(schema);
    info->baseName = schema.BaseName();
    info->fields = schema.TakeFields();
    info->methods = schema.TakeMethods();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info->factory = [] { return std::unique_ptr<Component>(new T()); };
    }
    return Add(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Of(const Component& c) const;
  const TypeInfo* Of(const std::type_info& t) const;
  // Built-in methods every component has (SetEnabled) and those of game objects (SetActive).
  const TypeInfo& ComponentBase() const { return *componentBase_; }
  const TypeInfo& GameObjectType() const { return *gameObjectType_; }
  const std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& All() const {
    return byName_;
  }
  static std::string DemangledName(const Component& c);

 private:
  TypeRegistry();
  bool Add(std::unique_ptr<TypeInfo> info);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
  std::unique_ptr<TypeInfo> componentBase_;
  std::unique_ptr<TypeInfo> gameObjectType_;
};

// Registers a component type under its own name; use once, in the type's .cpp file.
#define FARM_REGISTER_COMPONENT(T)                       \
  [[maybe_unused]] static const bool farmRegistered##T = \
      ::platform::TypeRegistry::Instance().Register<T>(#T)

}  // namespace platform
