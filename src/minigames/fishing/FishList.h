#pragma once
#include <vector>

#include "minigames/fishing/FishType.h"
#include "shell/SharedTypes.h"

namespace platform {
class Collider2D;
class SpriteRenderer;
class TextRenderer;
}  // namespace platform

namespace farm {

class DragBehaviour;
class Move;

// One row of the catch list: the picture of a caught fish, dragged into the basket once the
// basket has come. It is drawn inside the list's window, and over everything while dragged.
class BoardShip : public Component {
 public:
  static constexpr float MaskBackDelay = 1;

  Handle<farm::DragBehaviour> DragBehaviour;
  Handle<platform::Collider2D> Collider2D;
  std::vector<Handle<platform::SpriteRenderer>> Sprites;
  Handle<platform::Transform> Transform;

  void Awake() override;

  // Draggable, fully shown.
  void Activate();
  void SetAlfa(float value);
  // Every sprite drawn inside the list's window, or regardless of it.
  void SetMasked(bool masked);
  bool IsMasked() const;

  static void Describe(Schema<BoardShip>& s);

 private:
  void OnBeginDrag();
  // A drag that did not end in a zone: back inside the window a moment later.
  void OnEndDrag();
  Routine MaskBack();

  bool _isMaskPending = false;
};

// The row template for one kind of fish.
struct FishListItem {
  Handle<BoardShip> Item;
  FishType Type = FishType::Red;
  static void Describe(Schema<FishListItem>& s);
};

// The catch list: a column of rows in a window, newest at the anchor, older ones one ItemSize
// lower each, with a counter of the rows.
class FishList : public Component {
 public:
  // Optional: the counter; empty shows no count.
  Handle<platform::TextRenderer> CounterText;
  float ItemSize = 0.2f;
  // The rows, oldest first.
  std::vector<Handle<BoardShip>> Items;
  std::vector<FishListItem> FishItems;
  // Moves the rows as a block.
  Handle<farm::Move> Plane;
  // The anchor: a new row is placed at its origin.
  Handle<platform::Transform> Transform;
  // The transform of Plane, a child of the anchor; rows are its children while they slide.
  Handle<platform::Transform> PlaneTransform;
  // Where a caught fish flies, and where a caught mirrored fish flies.
  Handle<platform::Transform> FishPoint;
  Handle<platform::Transform> FishFlipPoint;

  // Empties the list and destroys every row it made, those dropped elsewhere too.
  void Clear();
  void Add(FishType fishType);
  // Every row slides down one row.
  void MoveDown();
  // The rows older than `item` slide up one row and `item` leaves the list; with no item every
  // row slides up.
  void MoveUp(BoardShip* item);
  void Remove(BoardShip* item);
  void OnMoveDone();
  void ActivateFishes();
  Vector3 GetFishPosition() const;
  void UpdateCounterText();

  // Rows made since the last Clear that still exist, wherever they are.
  int MadeRows() const;

  static void Describe(Schema<FishList>& s);

 private:
  std::vector<Handle<GameObject>> _made;
};

}  // namespace farm
