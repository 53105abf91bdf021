#pragma once
#include <vector>

#include "toolkit/BaseMouseBehaviour.h"
#include "toolkit/Vector3EventHandler.h"

namespace farm {

// Tap reactions that each pass a 3-vector. The reactions are read from Events once, on the first
// tap; later changes to Events are not seen.
class Vector3MouseBehaviour : public BaseMouseBehaviour {
 public:
  std::vector<Vector3EventHandler> Events;

  std::vector<IMouseEvent*> MouseEvents() override;

  static void Describe(Schema<Vector3MouseBehaviour>& s);

 private:
  bool _isCached = false;
  // Copies of Events taken on the first read; never changed afterwards, so the pointers hold.
  std::vector<Vector3EventHandler> _cachedEvents;
  std::vector<IMouseEvent*> _mouseEvents;
};

}  // namespace farm
