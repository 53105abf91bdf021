/*
 * Keeps a component on the shared draw list between OnEnable and OnDisable; the destructor removes
 * it too, for destruction without a disable.
 */
#include "platform/render/Renderable.h"

#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"

namespace platform {

Renderable::~Renderable() { DrawList::Instance().Remove(this); }

void Renderable::OnEnable() { DrawList::Instance().Add(this); }

void Renderable::OnDisable() { DrawList::Instance().Remove(this); }

float Renderable::SortZ() const { return GetTransform().Position().z; }

}  // namespace platform
