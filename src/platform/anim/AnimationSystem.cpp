/*
 * Keeps one process-wide list of live animated components and steps those of a scene whenever its
 * Animation phase hook runs. Constructors append to the list and destructors null their slot, so
 * positions stay stable until Step compacts it. Step then works from a snapshot of handles,
 * because stepping one component may create or destroy others. The module at the end installs the
 * hook on a scene when it is created.
 */
#include "platform/anim/AnimationSystem.h"

#include <vector>

#include "platform/app/AppModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
// Every live animated component by slot; freed slots are null.
std::vector<AnimatedComponent*>& Registry() {
  static std::vector<AnimatedComponent*> all;
  return all;
}
size_t& Holes() {
  static size_t holes = 0;
  return holes;
}
}  // namespace

AnimatedComponent::AnimatedComponent() {
  slot_ = Registry().size();
  Registry().push_back(this);
}

AnimatedComponent::~AnimatedComponent() {
  auto& all = Registry();
  if (slot_ < all.size() && all[slot_] == this) {
    all[slot_] = nullptr;
    ++Holes();
  }
}

void AnimationSystem::Install(Scene& scene) {
  Scene* s = &scene;
  scene.AddPhaseHook(FramePhase::Animation, [s] { Step(*s, Time::DeltaTime()); });
}

void AnimationSystem::Step(Scene& scene, float deltaTime) {
  auto& all = Registry();
  // Compacts only when there are more than 32 holes and they outnumber the live entries: 40 holes
  // in 70 slots qualify, 40 in 90 do not. Survivors keep their order, and slot_ is rewritten
  // because the destructor finds its entry through it.
  if (Holes() > 32 && Holes() * 2 > all.size()) {
    size_t w = 0;
    for (AnimatedComponent* c : all) {
      if (!c) continue;
      c->slot_ = w;
      all[w++] = c;
    }
    all.resize(w);
    Holes() = 0;
  }
  // Components made during the step wait for the next one; ones destroyed meanwhile are skipped.
  std::vector<Handle<AnimatedComponent>> snapshot;
  snapshot.reserve(all.size());
  for (AnimatedComponent* c : all) {
    if (c && c->GetGameObject() && c->Owner().GetScene() == &scene) snapshot.emplace_back(c);
  }
  for (auto& h : snapshot) {
    AnimatedComponent* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    Engine::Guard(c, "animation", [c, deltaTime] { c->AnimationStep(deltaTime); });
  }
}

namespace {
class AnimationModule : public AppModule {
 public:
  const char* Name() const override { return "anim"; }
  bool SceneCreated(Scene& scene, std::string& /*error*/) override {
    AnimationSystem::Install(scene);
    return true;
  }
};
}  // namespace

FARM_REGISTER_MODULE(AnimationModule);

}  // namespace platform
