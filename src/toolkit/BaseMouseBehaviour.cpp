/*
 * Dispatches taps, asking the subclass for its reactions only after the click event has fired.
 */
#include "toolkit/BaseMouseBehaviour.h"

#include "platform/core/TypeRegistry.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(BaseMouseBehaviour);

void BaseMouseBehaviour::Describe(Schema<BaseMouseBehaviour>& s) {
  s.Field("MouseClick", &BaseMouseBehaviour::MouseClick);
}

void BaseMouseBehaviour::OnPointerClick(PointerEventData& /*eventData*/) {
  if (GeneralSettings::IsBlockInput) return;
  MouseClick.Invoke();
  for (IMouseEvent* e : MouseEvents()) {
    if (e->IsWait()) {
      // The wait runs in a routine of this component, so it does not hold up the reactions after
      // it.
      StartRoutine(e->WaitInvoke());
    } else {
      e->Invoke();
    }
  }
}

}  // namespace farm
