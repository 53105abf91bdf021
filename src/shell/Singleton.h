#pragma once
#include "shell/Common.h"

namespace farm {

// One live instance per component type, reachable through Instance(). A second component of the
// type destroys its own scene object when it wakes.
template <typename T>
class Singleton : public Component {
 public:
  // The recorded instance; else the first active one in the scene (or, while the scene comes to
  // life, the first one whose object is set active); else a new scene object named after the
  // type with a T added.
  static T& Instance() {
    if (T* t = instance_.Get()) return *t;
    Scene* scene = Scene::Current();
    T* found = scene->FindObjectOfType<T>();
    // While the scene comes to life, objects further on are not active yet: take one that
    // will be.
    if (!found) {
      for (T* t : scene->FindObjectsOfType<T>(true)) {
        if (WillBeActive(t->Owner())) {
          found = t;
          break;
        }
      }
    }
    if (found) {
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
  static bool WillBeActive(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->Parent()) {
      if (!g->ActiveSelf() || g->IsDestroyed()) return false;
    }
    return true;
  }
  static inline Handle<T> instance_;
};

}  // namespace farm
