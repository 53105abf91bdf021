#pragma once
#include <vector>

#include "platform/core/PointerEventData.h"
#include "toolkit/IMouseEvent.h"

namespace farm {

// Takes taps on its object: MouseClick first, then the subclass's reactions, each at once or
// after its own delay. Taps while input is blocked are ignored.
class BaseMouseBehaviour : public Component, public IPointerClickHandler {
 public:
  Event<> MouseClick;

  virtual std::vector<IMouseEvent*> MouseEvents() = 0;
  void OnPointerClick(PointerEventData& eventData) override;

  static void Describe(Schema<BaseMouseBehaviour>& s);
};

}  // namespace farm
