#pragma once
#include "platform/render/SpriteRef.h"
#include "shell/Reset.h"

namespace platform {
class SpriteRenderer;
}

namespace farm {

class BaseSceneManager;
class Scale;

// A hive: it pulses once it may be opened (Stage2), opens on a tap and shows its comb, whose
// drag is switched on for the extractor (Stage3). Its reset closes it and makes it tappable again.
class Hive : public Reset {
 public:
  Handle<BaseSceneManager> SceneManager;
  Handle<platform::SpriteRenderer> SpriteRenderer;
  SpriteRef HiveSprite;
  SpriteRef OpenHiveSprite;
  Handle<farm::Reset> HoneyComb;
  Handle<farm::Scale> ScaleScript;

  void ActivateHive();
  void ActivateHoneyComb();
  // Bound to the hive's tap.
  void OnClick();
  void ResetToDefault() override;

  bool IsHiveActive() const { return _isHiveActive; }
  bool IsOpen() const { return _isHiveCombActive; }

  static void Describe(Schema<Hive>& s);

 private:
  void SetColliderEnabled(bool enabled);

  bool _isHiveActive = false;
  bool _isHiveCombActive = false;
};

}  // namespace farm
