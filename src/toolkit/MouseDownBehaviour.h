#pragma once
#include <vector>

#include "platform/core/PointerEventData.h"
#include "toolkit/MouseDownEventHandler.h"

namespace farm {

// Takes taps on its object: MouseDown, then MouseDownWithData with the pointer record, then each
// entry of Events (at once, or after its own delay). Taps while input is blocked are ignored
// unless IsIgnoreInputBlock.
class MouseDownBehaviour : public Component, public IPointerClickHandler {
 public:
  bool IsIgnoreInputBlock = false;
  Event<> MouseDown;
  platform::MouseDownWithData MouseDownWithData;
  std::vector<MouseDownEventHandler> Events;

  void OnPointerClick(PointerEventData& eventData) override;

  static void Describe(Schema<MouseDownBehaviour>& s);
};

}  // namespace farm
