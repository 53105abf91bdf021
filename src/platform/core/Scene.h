#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace platform {

struct CopyContext;
struct TypeInfo;

// What an engine module hooks into the frame, in frame order.
enum class FramePhase { Queue, Input, Physics, Animation, Render, EndOfFrame };

// The one loaded world: root objects, the frame loop, deferred destruction, timers.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current() { return current_; }

  // A new object under `parent` (or a root). In a live scene it is activated at once.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Takes a detached object (loader, Instantiate) and puts it in the tree.
  GameObject* Adopt(std::unique_ptr<GameObject> object, GameObject* parent, bool activate = true);
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  // Deletes at once an object that has never been live (what a failed load made), with its
  // subtree, taking it out of its parent or the roots.
  void Discard(GameObject* object);

  // Object by path from the scene root ("Carrots/Holes/Hole3"), active or not.
  GameObject* Find(std::string_view path) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_) {
      if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) r->GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }

  // Deferred to the end of the frame (or `delay` scaled seconds later, then the end of that frame).
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component);

  // Deep copy with references inside the copy remapped to the copy.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vector3& position,
                          const Quaternion& rotation, GameObject* parent = nullptr);

  // Brings the loaded tree to life: Awake/OnEnable on every active object, parent-first.
  void Go();
  bool Live() const { return live_; }

  // One frame: queue, input, physics, Start, Update, routines, animation, render, end of frame,
  // deferred destroys. The clock must have been advanced (Time::BeginFrame) before.
  void RunFrame();
  void AddPhaseHook(FramePhase phase, std::function<void()> hook);

  // Runs `action` after `seconds` of scaled time, in the routine phase.
  void After(double seconds, std::function<void()> action);

  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  size_t UpdateListSize() const;

 private:
  friend class GameObject;
  friend class Component;

  void RegisterEnabled(Component* c);
  void UnregisterEnabled(Component* c);
  void QueueStart(Component* c);
  void RunStarts();
  void RunUpdates();
  void RunTimers();
  void FlushDestroys();
  void DestroyNow(GameObject* object);
  void RemoveObjects(const std::vector<GameObject*>& batch);
  struct ClonePair {
    const Component* src;
    Component* dst;
    const TypeInfo* type;
  };
  static std::unique_ptr<GameObject> CloneTree(const GameObject& src, CopyContext& ctx,
                                               std::vector<ClonePair>& pairs);

  static inline Scene* current_ = nullptr;
  Scene* previous_ = nullptr;
  bool live_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> updateList_;
  size_t updateHoles_ = 0;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Handle<GameObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  struct Timer {
    double until;
    uint64_t seq;
    std::function<void()> action;
  };
  std::vector<Timer> timers_;
  uint64_t timerSeq_ = 0;
  std::vector<std::pair<FramePhase, std::function<void()>>> hooks_;
};

// Shortcuts on the current scene.
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, GameObject* parent = nullptr);
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component);

}  // namespace platform
