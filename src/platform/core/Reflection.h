#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace platform {

class Object;
class Component;
class GameObject;
class Scene;

struct LoadError {
  std::string file;
  std::string pointer;  // JSON pointer
  std::string reason;
};

// A reference in a scene file, resolved once every object exists.
struct PendingRef {
  std::string path;
  std::string file;
  std::string pointer;
  GameObject* base = nullptr;  // for relative paths
  // Given the object the path names and the optional "#Type", fills the slot; returns an error.
  std::function<std::string(GameObject* target, std::string_view typeName)> assign;
};

// State of one scene-file load, handed to every field loader.
struct LoadContext {
  std::string file;
  GameObject* object = nullptr;
  Scene* scene = nullptr;
  std::vector<LoadError>* errors = nullptr;
  std::vector<PendingRef>* refs = nullptr;
  void Error(const std::string& pointer, const std::string& reason) const {
    if (errors) errors->push_back({file, pointer, reason});
  }
  void Ref(std::string path, const std::string& pointer,
           std::function<std::string(GameObject*, std::string_view)> assign) const {
    if (refs) refs->push_back({std::move(path), file, pointer, object, std::move(assign)});
  }
};

// Maps originals to copies during Instantiate.
struct CopyContext {
  std::unordered_map<uint64_t, Object*> map;
  static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
  Object* Remap(ObjectId id) const {
    auto it = map.find(Key(id));
    return it == map.end() ? nullptr : it->second;
  }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(void* self, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr)>
      load;
  std::function<nlohmann::json(const void* self)> dump;
  std::function<void(const void* src, void* dst, CopyContext& ctx)> copy;
  // A reference that must name something (for a list: every entry it has).
  bool required = false;
  // A list that needs at least this many entries.
  size_t minLength = 0;
  // After a scene file's references resolve: reports through ctx what the value lacks (a required
  // reference left empty, a short list, such gaps inside records). Empty for plain values.
  std::function<void(const void* self, const FieldInfo& field, LoadContext& ctx,
                     const std::string& ptr)>
      check;
  // "(required)", "(at least 3)", "(required, at least 3)" or "".
  std::string FlagsText() const;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::string argType;
  bool returnsRoutine = false;
  std::function<void(Object& self, const Value& arg)> invoke;
  std::function<RoutineHandle(Component& self)> startRoutine;  // zero-argument routines
};

struct TypeInfo {
  std::string name;
  std::string baseName;  // registered base type, or "" (then "Component")
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> factory;
  std::type_index cppType = typeid(void);

  const MethodInfo* FindMethod(std::string_view method) const;
  const FieldInfo* FindField(std::string_view field) const;
  bool IsA(std::string_view typeName) const;
};

}  // namespace platform
