#pragma once
#include "shell/Common.h"

namespace farm {

// One live instance per component type, reachable through Instance(). A second component of the
// type destroys its own scene object when it wakes.
template <typename T>
class Singleton : public Component {
 public:
  // The recorded instance; else the first active one in the scene; else a new scene object named
  // after the type with a T added.
  static T& Instance() {
    if (T* t = instance_.Get()) return *t;
    Scene* scene = Scene::Current();
    if (T* found = scene->FindObjectOfType<T>()) {
      instance_ = Handle<T>(found);
      return *found;
    }
    std::string name = TypeNameOf(typeid(T));
    GameObject* go = scene->CreateObject(name);
    T* created = go->AddComponent<T>();
    instance_ = Handle<T>(created);
    return *created;
  }
  static T* InstanceIfAny() { return instance_.Get(); }
  static bool HasInstance() { return static_cast<bool>(instance_); }

  void Awake() override {
    T* self = static_cast<T*>(this);
    if (!instance_) {
      instance_ = Handle<T>(self);
    } else if (instance_.Get() != self) {
      platform::Destroy(GetGameObject());
    }
  }
  void OnDestroy() override {
    if (instance_.Get() == static_cast<T*>(this)) instance_.Reset();
  }

 protected:
  bool IsTheInstance() const { return instance_.Get() == static_cast<const T*>(this); }

 private:
  static inline Handle<T> instance_;
};

}  // namespace farm
