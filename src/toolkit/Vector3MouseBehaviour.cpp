/*
 * Supplies tap reactions as interface pointers, built once and then reused.
 */
#include "toolkit/Vector3MouseBehaviour.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(Vector3MouseBehaviour);

void Vector3MouseBehaviour::Describe(Schema<Vector3MouseBehaviour>& s) {
  s.Base<BaseMouseBehaviour>("BaseMouseBehaviour").Field("Events", &Vector3MouseBehaviour::Events);
}

std::vector<IMouseEvent*> Vector3MouseBehaviour::MouseEvents() {
  if (!_isCached) {
    _isCached = true;
    _cachedEvents = Events;
    _mouseEvents.clear();
    // Pointers are taken only after the whole copy is in place; filling the vector entry by entry
    // could reallocate it and strand earlier ones.
    for (auto& e : _cachedEvents) _mouseEvents.push_back(&e);
  }
  return _mouseEvents;
}

}  // namespace farm
