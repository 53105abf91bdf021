#pragma once
#include "platform/core/PointerEventData.h"
#include "shell/SharedTypes.h"

namespace farm {

class DragBehaviour;

// A target for dragged items. Accepts an item of its own type (a zone of type Any: every type but
// Ignore) while it has room, may re-parent and place it, and tells both sides.
class Dropzone : public Component, public IDropHandler {
 public:
  int MaxDropCount = 0;  // 0: no limit
  // Optional: the last accepted item, empty until a drop and after game code clears it.
  Handle<DragBehaviour> DragItem;
  bool UseLocalPosition = false;
  bool UseDropPosition = true;
  bool IsSetParent = false;
  Vector3 DropPosition{};
  bool DestroyDragItemOnReset = false;
  DropzoneType Type = DropzoneType::Any;
  Event<> OnDropEvent;

  // Whether a zone of type `zone` takes an item of type `item` (capacity aside).
  static bool Accepts(DropzoneType zone, DropzoneType item);

  void Awake() override;
  void OnDrop(PointerEventData& eventData) override;

  void Reset();
  void SetActiveDragItem(bool isActive);
  void DestroyDragItem();

  int CurrentDropCount() const { return _currentDropCount; }

  static void Describe(Schema<Dropzone>& s);

 private:
  int _currentDropCount = 0;
  Handle<platform::Transform> _transform;
};

}  // namespace farm
