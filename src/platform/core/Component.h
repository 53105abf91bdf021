#pragma once
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class Transform;
class Collider2D;
struct TypeInfo;
template <typename T>
class Schema;

// A behaviour attached to a game object. Lifecycle: Awake once (when the object is first active in
// the hierarchy), OnEnable/OnDisable with activation, Start once before the first Update.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* GetGameObject() const { return gameObject_; }
  GameObject& Owner() const { return *gameObject_; }
  Transform& GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // After a scene file set this component's fields and references, before anything runs (the
  // place to derive design-time values; copies made by Instantiate get the values, not the call).
  virtual void OnLoaded() {}

  // Lifecycle and notices.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

  // Routines owned by this component. Starting runs the body at once up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  // Starts a method described as returning a routine (or calls a plain method) by name.
  RoutineHandle StartRoutine(std::string_view methodName);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  size_t RoutineCount() const { return routines_.size(); }

  // Registered type name ("Hole"), or the C++ name if the type is not registered.
  std::string TypeName() const;
  const TypeInfo* Type() const;

  bool Awoken() const { return awoken_; }
  bool Started() const { return started_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered, OnDisable pending
  bool startQueued_ = false;
  int updateIndex_ = -1;
  std::vector<uint64_t> routines_;
};

// The registered name of a type, or its C++ name without namespaces.
std::string TypeNameOf(const std::type_info& t);

// The component of type T on `component`'s object, added when missing.
template <typename T>
T& GetOrAddComponent(Component& component);

}  // namespace platform
