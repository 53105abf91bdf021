/*
 * Turns a click on the component's object into event calls in a fixed order: the plain event, the
 * event carrying the pointer data, then the entries of Events, where waiting entries run as
 * routines on this component.
 */
#include "toolkit/MouseDownBehaviour.h"

#include "platform/core/TypeRegistry.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(MouseDownBehaviour);

void MouseDownBehaviour::Describe(Schema<MouseDownBehaviour>& s) {
  s.Field("IsIgnoreInputBlock", &MouseDownBehaviour::IsIgnoreInputBlock)
      .Field("MouseDown", &MouseDownBehaviour::MouseDown)
      .Field("MouseDownWithData", &MouseDownBehaviour::MouseDownWithData)
      .Field("Events", &MouseDownBehaviour::Events);
}

void MouseDownBehaviour::OnPointerClick(PointerEventData& eventData) {
  if (!IsIgnoreInputBlock && GeneralSettings::IsBlockInput) return;
  MouseDown.Invoke();
  MouseDownWithData.Invoke(eventData);
  // Over a copy: a reaction may change Events while the tap is handled.
  std::vector<MouseDownEventHandler> events = Events;
  for (auto& e : events) {
    // Entries do not wait for one another: with delays 0, 2 and 0 the first and third fire within
    // this call, the second about two seconds later.
    if (e.IsWait()) {
      StartRoutine(e.WaitInvoke());
    } else {
      e.Invoke();
    }
  }
}

}  // namespace farm
