/*
 * Keeps a tree of named objects and runs the component callbacks that follow from its shape. An
 * object is active in the hierarchy when its own flag is set, its parent is active (for a root,
 * the scene is live) and it is not queued for destruction. SetActive, SetParent and AddComponent
 * all act on that state. Callbacks run in the middle of these walks and may change the tree, so
 * flags are set before a callback and checked again where the walk goes on.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

std::vector<Handle<GameObject>> ChildSnapshot(
    const std::vector<std::unique_ptr<GameObject>>& list) {
  std::vector<Handle<GameObject>> out;
  out.reserve(list.size());
  for (auto& c : list) out.emplace_back(c.get());
  return out;
}

// The Transform goes in first and stays at index 0; the destructor relies on that to drop it last.
GameObject::GameObject(std::string name) : Name(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then components in reverse order; no callbacks at teardown.
  while (!children_.empty()) children_.pop_back();
  while (components_.size() > 1) components_.pop_back();
  transform_ = nullptr;
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (active) {
    // A root has no parent to ask, so the scene being live stands in for an active parent.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->Live());
    if (parentActive && !activeInHierarchy_ && !destroyQueued_) Activate();
  } else if (activeInHierarchy_) {
    Deactivate();
  }
}

void GameObject::Activate() {
  activeInHierarchy_ = true;
  // Walks by index and reads the size again each turn, because a callback may add components and
  // make the vector reallocate. The raw pointer c stays valid through that, since only the owning
  // pointers move.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (!c->awoken_) {
      // Set before the call, so a nested activation from inside Awake cannot run Awake a second
      // time.
      c->awoken_ = true;
      Engine::Guard(c, "Awake", [c] { c->Awake(); });
      // Awake may have switched this object off; OnEnable must then not follow.
      if (!activeInHierarchy_) break;
    }
    if (c->enabled_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      if (scene_) scene_->RegisterEnabled(c);
      Engine::Guard(c, "OnEnable", [c] { c->OnEnable(); });
      // Start is only queued with the scene here. The two flags keep a component that is disabled
      // and enabled again from being queued twice.
      if (!c->started_ && !c->startQueued_ && scene_) scene_->QueueStart(c);
    }
  }
  // Each child's state is read when the traversal reaches it; callbacks may move children in or
  // out meanwhile, so the traversal walks the children the object had when it began.
  if (children_.empty() || !activeInHierarchy_) return;
  for (const Handle<GameObject>& h : ChildSnapshot(children_)) {
    if (!activeInHierarchy_) break;
    GameObject* child = h.Get();
    // Skips a child that a callback destroyed or moved to another parent since the snapshot.
    if (!child || child->parent_ != this) continue;
    if (child->activeSelf_ && !child->activeInHierarchy_ && !child->destroyQueued_) {
      child->Activate();
    }
  }
}

void GameObject::Deactivate() {
  // Cleared first, so an Activate still running further up the call stack sees it and stops.
  activeInHierarchy_ = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // OnDisable goes only to components that had OnEnable, which keeps the two calls paired.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      if (scene_) scene_->UnregisterEnabled(c);
      Engine::Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
    c->StopAllRoutines();
  }
  if (children_.empty()) return;
  for (const Handle<GameObject>& h : ChildSnapshot(children_)) {
    GameObject* child = h.Get();
    if (!child || child->parent_ != this) continue;
    if (child->activeInHierarchy_) child->Deactivate();
  }
}

void GameObject::RefreshActive() {
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->Live());
  bool should = activeSelf_ && parentActive && !destroyQueued_;
  if (should && !activeInHierarchy_) {
    Activate();
  } else if (!should && activeInHierarchy_) {
    Deactivate();
  }
}

// Walks the path one segment at a time from this object. Empty and "." segments are skipped, ".."
// goes up and gives null above a root, and among children of the same name the first wins. An
// empty path returns this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const GameObject* next = nullptr;
    for (auto& c : cur->children_) {
      if (c->Name == seg) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
  std::vector<const GameObject*> chain;
  for (const GameObject* g = this; g; g = g->parent_) chain.push_back(g);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->Name;
  }
  return out;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

// Moves the owning pointer out of the parent's list, or out of the scene's roots, so the object
// survives the erase. A root needs scene_ set, which SetParent checks before calling.
void GameObject::DetachFromParent(std::unique_ptr<GameObject>& out) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  if (it != list.end()) {
    out = std::move(*it);
    list.erase(it);
  }
  parent_ = nullptr;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  // Climbs from the new parent to its root; meeting this object on the way means the move would
  // close a loop.
  for (GameObject* g = parent; g; g = g->parent_) {
    if (g == this) {
      LogError("Cannot put '{0}' under its own descendant '{1}'", Path(), parent->Path());
      return;
    }
  }
  Scene* scene = parent ? parent->scene_ : scene_;
  if (!scene) {
    LogError("Cannot re-parent '{0}': it is not in a scene", Path());
    return;
  }
  // Read before detaching, while the old parent chain still defines the world placement.
  const Matrix34 world = transform_->LocalToWorld();
  const Vector3 worldScale = transform_->LossyScale();

  std::unique_ptr<GameObject> self;
  if (scene_) DetachFromParent(self);
  if (!self) return;
  if (scene_ != scene) SetSceneRecursive(scene);
  parent_ = parent;
  (parent ? parent->children_ : scene->roots_).push_back(std::move(self));
  transform_->MarkDirty();
  if (keepWorldPlacement) {
    Vector3 ps = parent ? parent->transform_->LossyScale() : Vector3::One();
    transform_->SetLocalFromWorld(world, Vector3::Scale(worldScale, ps));
  }
  // Comes last because it may run callbacks, which should find the object already linked and
  // placed.
  RefreshActive();
}

int GameObject::SiblingIndex() const {
  if (!scene_) return 0;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  if (!scene_) return;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int cur = SiblingIndex();
  // The index is the final position: in [A, B, C], moving A to 1 erases it, leaving [B, C], then
  // inserts it to give [B, A, C].
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (cur == index) return;
  auto self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(self));
}

// Takes ownership and returns a pointer the object still owns. On an active object Awake and
// OnEnable run before this returns; on an inactive one they wait for Activate.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    c->awoken_ = true;
    Engine::Guard(c, "Awake", [c] { c->Awake(); });
    // Checked again because Awake may have deactivated the object, or enabled the component
    // itself.
    if (activeInHierarchy_ && c->enabled_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      if (scene_) scene_->RegisterEnabled(c);
      Engine::Guard(c, "OnEnable", [c] { c->OnEnable(); });
      if (!c->started_ && !c->startQueued_ && scene_) scene_->QueueStart(c);
    }
  }
  return c;
}

}  // namespace platform
