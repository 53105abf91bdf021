/*
 * Carries out enabling and disabling, routine ownership and lookup by type for components.
 * Enabling keeps the scene's registration in step with the OnEnable and OnDisable callbacks, and
 * routines are handed to the scheduler with the component as their owner. The destructor withdraws
 * the component from both.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

Component::~Component() {
  RoutineScheduler::Instance().StopAll(*this);
  if (updateIndex_ >= 0 && gameObject_ && gameObject_->GetScene()) {
    gameObject_->GetScene()->UnregisterEnabled(this);
  }
}

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes, and no callback runs from here.
  if (!gameObject_ || !gameObject_->ActiveInHierarchy()) return;
  Scene* scene = gameObject_->GetScene();
  if (enabled && !enabledCalled_) {
    // Set before the callback, so a SetEnabled(false) made inside OnEnable finds it true and
    // delivers the matching OnDisable.
    enabledCalled_ = true;
    if (scene) scene->RegisterEnabled(this);
    Engine::Guard(this, "OnEnable", [this] { OnEnable(); });
    if (!started_ && !startQueued_ && scene) scene->QueueStart(this);
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    if (scene) scene->UnregisterEnabled(this);
    Engine::Guard(this, "OnDisable", [this] { OnDisable(); });
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return RoutineScheduler::Instance().Start(*this, std::move(routine));
}

RoutineHandle Component::StartRoutine(std::string_view methodName) {
  const TypeInfo* type = Type();
  const MethodInfo* method = type ? type->FindMethod(methodName) : nullptr;
  if (!method) {
    LogError("Routine '{0}' not found on {1} of '{2}'", methodName, TypeName(),
             gameObject_ ? gameObject_->Path() : std::string("?"));
    return {};
  }
  // A described routine is started and its handle returned. A plain method has already finished
  // when this function returns and yields an empty handle, just as an unknown name does, so an
  // empty handle alone does not mean failure.
  if (method->startRoutine) return method->startRoutine(*this);
  method->invoke(*this, Value{});
  return {};
}

void Component::StopRoutine(RoutineHandle handle) {
  if (handle) RoutineScheduler::Instance().Stop(handle.id);
}

void Component::StopAllRoutines() { RoutineScheduler::Instance().StopAll(*this); }

const TypeInfo* Component::Type() const { return TypeRegistry::Instance().Of(*this); }

std::string Component::TypeName() const {
  const TypeInfo* t = Type();
  return t ? t->name : TypeRegistry::DemangledName(*this);
}

}  // namespace platform
