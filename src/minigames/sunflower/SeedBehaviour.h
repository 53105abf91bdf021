#pragma once
#include <vector>

#include "shell/SharedTypes.h"

namespace platform {
class BoxCollider2D;
class Collider2D;
}  // namespace platform

namespace farm {

class AnimationCurveBehaviour;
class BaseSceneManager;
class DragBehaviour;
class Dropzone;

// Seconds poured into one drop zone so far.
struct SeedItem {
  Handle<GameObject> Obj;
  float Time = 0;
};

// A seed bag: held over a drop zone (tag "Dropzone") it pours until the zone has had
// SeedDropTime seconds of seeds, added up over tries, then raises the zone's drop event. A bag
// left resting on a zone pours too.
class SeedBehaviour : public Component {
 public:
  Handle<platform::BoxCollider2D> BoxCollider2D;
  // Optional: not used by the pouring.
  Handle<BaseSceneManager> SceneManager;
  Handle<farm::DragBehaviour> DragBehaviour;
  Handle<GameObject> DropSeeds;
  Handle<farm::AnimationCurveBehaviour> AnimationCurveBehaviour;
  float SeedDropTime = 1;
  std::vector<SeedItem> SeedItems;

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerStay2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  void ActivateSeeds(Dropzone& dropzone);
  void DeactivateSeeds();
  // Forgets every zone's pouring time (a new level needs the full time at every hole).
  void ResetToDefault();

  bool IsSeedActive() const { return _isSeedActive; }
  bool IsDrag() const { return _isDrag; }
  // Seconds poured into `zone` so far.
  float PouredInto(const GameObject* zone) const;

  static void Describe(Schema<SeedBehaviour>& s);

 private:
  Routine Pour(size_t item, Handle<Dropzone> zone);
  void OnBeginDrag();
  void OnEndDrag();
  static bool IsDropzone(const platform::Collider2D& other);
  void SetColliderEnabled(bool enabled);

  Handle<GameObject> _currentSeedItem;
  bool _isSeedActive = false;
  bool _isDrag = false;
  bool _listening = false;
};

}  // namespace farm
