#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;

// A named node of the scene tree. Owns its components (the Transform first) and its children.
class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  std::string Name;
  std::string Tag = "Untagged";
  int Layer = 0;

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Synchronous and parent-first: Awake/OnEnable (or OnDisable) run before this returns.
  void SetActive(bool active);
  bool CompareTag(std::string_view tag) const { return Tag == tag; }

  Transform& GetTransform() const { return *transform_; }
  GameObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  GameObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Direct or nested child by relative path ("Holes/Hole3").
  GameObject* Find(std::string_view relativePath) const;
  // Path from the scene root: "Carrots/Holes/Hole3".
  std::string Path() const;
  Scene* GetScene() const { return scene_; }
  bool IsDestroyed() const { return destroyQueued_; }

  void SetParent(GameObject* parent, bool keepWorldPlacement = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  // Components.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  Component* AddComponent(std::unique_ptr<Component> component);
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& c : children_) {
      if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (auto& c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_) {
      if (auto* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  void Activate();       // became active in hierarchy
  void Deactivate();     // stopped being active in hierarchy
  void RefreshActive();  // recompute after a parent change
  void DetachFromParent(std::unique_ptr<GameObject>& out);
  void SetSceneRecursive(Scene* scene);

  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  bool tornDown_ = false;  // destroy callbacks done; leaves the tree at the end of the batch
  Transform* transform_ = nullptr;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

// Handles of the objects in a child list, for walks that callbacks may change.
std::vector<Handle<GameObject>> ChildSnapshot(const std::vector<std::unique_ptr<GameObject>>& list);

template <typename T>
T& GetOrAddComponent(Component& component) {
  GameObject& go = component.Owner();
  if (T* t = go.GetComponent<T>()) return *t;
  return *go.AddComponent<T>();
}

}  // namespace platform
