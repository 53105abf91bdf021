#pragma once
#include "platform/core/Math.h"
#include "platform/core/PointerEventData.h"

namespace platform {

class GameObject;
class Scene;

// Where pointer samples come from. One source owns the pointer from its press to its release;
// the others are ignored meanwhile.
enum class PointerSource { Mouse = 0, Touch = 1, Script = 2 };

// The one pointer of the game. Mouse, touch and play scripts queue samples in window pixels
// (top-left origin, as SDL and screenshots count); the input phase of the next frame handles them
// in order and sends the pointer events:
//  - down to the object under the pointer, up to the one that was pressed;
//  - click when press and release resolve to the same click handler and no drag began;
//  - begin drag once the pointer is input.dragThreshold pixels from the press, to the pressed
//    object's drag handler; after that at most one drag event a frame, carrying the latest
//    position, and always to that object even when the pointer leaves it;
//  - on release during a drag: drop to the object under the pointer, then end drag.
// "The object" is the one hit or its nearest ancestor with an enabled component that handles the
// event; every such component on it gets the event. Hits: UI first (UiHitTarget, topmost first;
// a hit element that handles nothing swallows the event), then 2D colliders in the simulation,
// triggers included, topmost drawn first.
//
// The record's positions are window pixels with a bottom-left origin.
class PointerInput {
 public:
  // Handles the queued samples in every frame's input phase of `scene`.
  static void Install(Scene& scene);

  static void Press(Vector2 windowTopLeft, PointerSource source);
  static void Move(Vector2 windowTopLeft, PointerSource source);
  static void Release(Vector2 windowTopLeft, PointerSource source);
  // A position with the button state, as a play script gives it.
  static void Feed(Vector2 windowTopLeft, bool down, PointerSource source);

  // The input phase: every sample queued so far, then this frame's drag event.
  static void ProcessFrame();

  // The object under a window point (pixels, bottom-left origin), before looking for handlers.
  static GameObject* HitTest(Vector2 screenBottomLeft);
  // The object a press on `hit` reaches: `hit` or its nearest ancestor with an enabled component
  // that handles down, up, click or drag; null when the press would reach nothing. `drags` says
  // whether a drag from there reaches a drag handler.
  static GameObject* PressReceiver(GameObject* hit, bool* drags = nullptr);
  // Window pixels, top-left origin to bottom-left origin, by the camera's screen height.
  static Vector2 ToBottomLeft(Vector2 windowTopLeft);

  // Window pixels (top-left origin) of the centre of the object's collider, or of its position
  // when it has none; false without a main camera. Play scripts aim there.
  static bool ObjectToWindow(const GameObject& object, Vector2& pixels);

  // While pressed: the object the drag goes to once one began, else the one hit at the press
  // (null when the press hit nothing). Null when not pressed.
  static GameObject* Held();
  static bool Pressed();
  static bool Dragging();
  // The pointer record as the next event would carry it.
  static PointerEventData Current();
  // Pixels from the press point at which a drag begins (setting input.dragThreshold).
  static float DragThreshold();

  // Drops the queue and any press or drag without sending events.
  static void Reset();
};

}  // namespace platform
