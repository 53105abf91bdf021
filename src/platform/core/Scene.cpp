/*
 * Owns a tree of game objects and runs it frame by frame. RunFrame keeps a fixed order: queued
 * work and early hooks, Start, Update, timers, routines, later hooks, and deferred destroys last.
 * Callbacks may enable, start or destroy things while a list is being walked, so those changes go
 * through queues, handles and emptied slots instead of erasing at once. Instantiate clones a
 * detached tree, copies fields once its id map is complete, and then hands the tree to Adopt, as
 * CreateObject does with a new object.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

Scene::Scene() {
  // Scenes stack: the destructor gives the current place back to previous_, so overlapping scenes
  // must be destroyed in reverse order of creation.
  previous_ = current_;
  current_ = this;
}

Scene::~Scene() {
  live_ = false;
  RoutineScheduler::Instance().Clear();
  roots_.clear();
  if (current_ == this) current_ = previous_;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object, GameObject* parent, bool activate) {
  GameObject* g = object.get();
  g->SetSceneRecursive(this);
  g->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(object));
  g->transform_->MarkDirty();
  // Activation comes last, when scene, parent and owning list are all set. With activate false the
  // caller must call RefreshActive itself once the object is ready.
  if (activate) g->RefreshActive();
  return g;
}

void Scene::Discard(GameObject* object) {
  if (!object) return;
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  std::erase_if(list, [object](const std::unique_ptr<GameObject>& p) { return p.get() == object; });
}

GameObject* Scene::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->Name != first) continue;
    // Root names may repeat, so a miss below one root moves on to the next. For "Carrots/Holes"
    // slash is 7: first is "Carrots", and "Holes" is looked up below each root of that name until
    // one has it.
    if (slash == std::string_view::npos) return r.get();
    if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

void Scene::Go() {
  live_ = true;
  // Waking one root can create, destroy or reparent others, so the loop walks a snapshot of
  // handles and checks again that each is still a root of this scene.
  for (const Handle<GameObject>& h : ChildSnapshot(roots_)) {
    GameObject* r = h.Get();
    if (!r || r->parent_ || r->scene_ != this) continue;
    if (r->activeSelf_ && !r->activeInHierarchy_ && !r->destroyQueued_) r->Activate();
  }
}

void Scene::RegisterEnabled(Component* c) {
  if (c->updateIndex_ >= 0) return;
  c->updateIndex_ = static_cast<int>(updateList_.size());
  updateList_.push_back(c);
}

void Scene::UnregisterEnabled(Component* c) {
  if (c->updateIndex_ < 0) return;
  // The slot is emptied, not erased: erasing would shift the indices held by later components and
  // disturb a RunUpdates pass in progress.
  updateList_[c->updateIndex_] = nullptr;
  c->updateIndex_ = -1;
  ++updateHoles_;
}

size_t Scene::UpdateListSize() const { return updateList_.size() - updateHoles_; }

void Scene::QueueStart(Component* c) {
  c->startQueued_ = true;
  startQueue_.emplace_back(c);
}

void Scene::RunStarts() {
  // The size is read again on every turn, so a component queued by another's Start still starts
  // this frame. One that is inactive at its turn leaves the queue unstarted, with startQueued_
  // cleared.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    Engine::Guard(c, "Start", [c] { c->Start(); });
  }
  startQueue_.clear();
}

void Scene::RunUpdates() {
  // The count is fixed up front, so components enabled during the pass get their first Update next
  // frame. Indexing stays valid if the list grows meanwhile.
  size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (!c || !c->started_) continue;
    Engine::Guard(c, "Update", [c] { c->Update(); });
  }
  // Compaction waits until the pass is over and keeps the update order. It needs more than 64
  // holes that make up over a quarter of the list: 65 holes in 259 slots compact (260 > 259), 65
  // in 260 do not.
  if (updateHoles_ > 64 && updateHoles_ * 4 > updateList_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < updateList_.size(); ++r) {
      if (Component* c = updateList_[r]) {
        c->updateIndex_ = static_cast<int>(w);
        updateList_[w++] = c;
      }
    }
    updateList_.resize(w);
    updateHoles_ = 0;
  }
}

void Scene::After(double seconds, std::function<void()> action) {
  timers_.push_back({Time::TimeSinceStart() + seconds, timerSeq_++, std::move(action)});
}

void Scene::RunTimers() {
  if (timers_.empty()) return;
  const double now = Time::TimeSinceStart();
  // Due timers are moved out before any runs, because an action may call After and grow timers_. A
  // timer added that way waits for the next frame, even with zero delay.
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->until <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    // Earlier deadlines run first; equal ones run in the order After was called, by seq.
    return a.until != b.until ? a.until < b.until : a.seq < b.seq;
  });
  for (auto& t : due) {
    Engine::Guard(nullptr, "timer", t.action);
  }
}

void Scene::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (delay > 0) {
    // The timer holds a handle, so an object that is gone before the delay ends is ignored.
    Handle<GameObject> h(object);
    After(delay, [this, h] {
      if (h) Destroy(h.Get());
    });
    return;
  }
  if (object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component) return;
  if (dynamic_cast<Transform*>(component)) {
    LogError("A Transform cannot be destroyed ('{0}')", component->Owner().Path());
    return;
  }
  componentDestroyQueue_.emplace_back(component);
}

// The destroy callbacks of a subtree; RemoveObjects then takes it out of the tree.
void Scene::DestroyNow(GameObject* object) {
  if (object->activeInHierarchy_) object->Deactivate();
  // OnDestroy for every component that woke, children first.
  std::vector<GameObject*> stack{object};
  std::vector<Component*> awoken;
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g != object && g->tornDown_) continue;  // destroyed earlier in this batch
    g->tornDown_ = true;
    for (auto& c : g->components_) {
      if (c->awoken_) awoken.push_back(c.get());
      c->StopAllRoutines();
    }
    for (auto& ch : g->children_) stack.push_back(ch.get());
  }
  // The walk visits parents before their children, so going backwards calls OnDestroy on children
  // first.
  for (auto it = awoken.rbegin(); it != awoken.rend(); ++it) {
    Component* c = *it;
    Engine::Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
}

// Takes destroyed objects out of their lists, one pass a list, and deletes them.
void Scene::RemoveObjects(const std::vector<GameObject*>& batch) {
  if (batch.empty()) return;
  std::unordered_set<const GameObject*> doomed(batch.begin(), batch.end());
  std::unordered_set<std::vector<std::unique_ptr<GameObject>>*> lists;
  for (GameObject* g : batch) {
    if (g->parent_) {
      lists.insert(&g->parent_->children_);
    } else if (g->scene_) {
      lists.insert(&g->scene_->roots_);
    }
  }
  // Objects move here first and are deleted only after every list is done, because a list may be
  // the children_ of another doomed object.
  std::vector<std::unique_ptr<GameObject>> owned;
  for (auto* list : lists) {
    for (auto& p : *list) {
      if (doomed.count(p.get())) owned.push_back(std::move(p));
    }
    std::erase_if(*list, [](const std::unique_ptr<GameObject>& p) { return !p; });
  }
  // A parent and its child can both be in the batch; clearing the links keeps the child from
  // pointing at a parent deleted before it.
  for (auto& g : owned) g->parent_ = nullptr;
  owned.clear();
}

void Scene::FlushDestroys() {
  // Callbacks may queue more destroys, which the next round takes. After 16 rounds the rest stays
  // queued for the next frame's flush, so endless requeuing cannot hang the frame.
  for (int round = 0; round < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
       ++round) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& h : comps) {
      Component* c = h.Get();
      if (!c) continue;
      GameObject& g = c->Owner();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        UnregisterEnabled(c);
        Engine::Guard(c, "OnDisable", [c] { c->OnDisable(); });
      }
      c->StopAllRoutines();
      if (c->awoken_) Engine::Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
      std::erase_if(g.components_, [c](auto& p) { return p.get() == c; });
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::vector<GameObject*> batch;
    for (auto& h : objs) {
      GameObject* g = h.Get();
      if (!g || g->tornDown_) continue;  // gone, or inside an object destroyed before
      DestroyNow(g);
      batch.push_back(g);
    }
    RemoveObjects(batch);
  }
}

std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& src, CopyContext& ctx,
                                             std::vector<ClonePair>& pairs) {
  auto dst = std::make_unique<GameObject>(src.Name);
  dst->Tag = src.Tag;
  dst->Layer = src.Layer;
  dst->SetActive(src.ActiveSelf());
  Transform& st = src.GetTransform();
  Transform& dt = dst->GetTransform();
  dt.SetLocalPosition(st.LocalPosition());
  dt.SetLocalRotation(st.LocalRotation());
  dt.SetLocalScale(st.LocalScale());
  // Maps source ids to their copies. Fields are not copied here, since one may refer to a part of
  // the tree that is cloned later; pairs remembers them for Instantiate.
  ctx.map[CopyContext::Key(src.Id())] = dst.get();
  ctx.map[CopyContext::Key(st.Id())] = &dt;
  auto& reg = TypeRegistry::Instance();
  // Component 0 is the Transform, which the new object already has and whose values were copied
  // above.
  for (size_t i = 1; i < src.Components().size(); ++i) {
    const Component* c = src.Components()[i].get();
    const TypeInfo* type = reg.Of(*c);
    if (!type || !type->factory) {
      LogError("Cannot copy component {0} of '{1}': its type is not registered", c->TypeName(),
               src.Path());
      continue;
    }
    auto copy = type->factory();
    copy->SetEnabled(c->Enabled());
    Component* raw = dst->AddComponent(std::move(copy));
    ctx.map[CopyContext::Key(c->Id())] = raw;
    pairs.push_back({c, raw, type});
  }
  for (auto& child : src.Children()) {
    auto cc = CloneTree(*child, ctx, pairs);
    cc->parent_ = dst.get();
    dst->children_.push_back(std::move(cc));
  }
  return dst;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  CopyContext ctx;
  std::vector<ClonePair> pairs;
  auto copy = CloneTree(original, ctx, pairs);
  for (auto& p : pairs) {
    for (auto& f : p.type->fields) f.copy(p.src, p.dst, ctx);
  }
  return Adopt(std::move(copy), parent, true);
}

GameObject* Scene::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, GameObject* parent) {
  CopyContext ctx;
  std::vector<ClonePair> pairs;
  auto copy = CloneTree(original, ctx, pairs);
  for (auto& p : pairs) {
    for (auto& f : p.type->fields) f.copy(p.src, p.dst, ctx);
  }
  // Adopted without activation so that the world position and rotation, which depend on the
  // parent, are in place before any component wakes.
  GameObject* g = Adopt(std::move(copy), parent, false);
  g->GetTransform().SetPosition(position);
  g->GetTransform().SetRotation(rotation);
  g->RefreshActive();
  return g;
}

void Scene::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  hooks_.emplace_back(phase, std::move(hook));
}

void Scene::RunFrame() {
  auto runHooks = [this](FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i) {
      if (hooks_[i].first == phase) hooks_[i].second();
    }
  };
  MainThread::RunQueued();
  runHooks(FramePhase::Queue);
  runHooks(FramePhase::Input);
  runHooks(FramePhase::Physics);
  RunStarts();
  RunUpdates();
  RunTimers();
  RoutineScheduler::Instance().ResumeReady();
  runHooks(FramePhase::Animation);
  runHooks(FramePhase::Render);
  RoutineScheduler::Instance().ResumeEndOfFrame();
  runHooks(FramePhase::EndOfFrame);
  // Destroys come last, so an object destroyed during Update is still in the tree for the render
  // and end-of-frame hooks.
  FlushDestroys();
}

void Scene::SendApplicationPause(bool paused) {
  std::vector<Component*> all;
  for (auto& r : roots_) r->GetComponentsInChildren<Component>(all, false);
  // Components are collected first so handlers may change the tree, and each is checked again
  // because an earlier handler may have disabled it.
  for (Component* c : all) {
    if (c->IsActiveAndEnabled()) {
      Engine::Guard(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
  }
}

void Scene::SendApplicationQuit() {
  std::vector<Component*> all;
  for (auto& r : roots_) r->GetComponentsInChildren<Component>(all, false);
  for (Component* c : all) {
    if (c->IsActiveAndEnabled())
      Engine::Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  }
}

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
  // A scene must be current here, while the Destroy shortcuts do nothing without one.
  return Scene::Current()->Instantiate(original, parent);
}
GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, GameObject* parent) {
  return Scene::Current()->Instantiate(original, position, rotation, parent);
}
void Destroy(GameObject* object, float delay) {
  if (Scene::Current()) Scene::Current()->Destroy(object, delay);
}
void Destroy(Component* component) {
  if (Scene::Current()) Scene::Current()->Destroy(component);
}

}  // namespace platform
