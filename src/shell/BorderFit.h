#pragma once
#include "platform/render/TextAnchor.h"
#include "shell/SharedTypes.h"

namespace farm {

// Pins its object to the left or right screen edge when activated. The first one to wake
// measures the left edge for all and sets GeneralSettings::ScreenDifference.
class BorderFit : public Component {
 public:
  float SceneSize = 1.78f;
  // Above 1 pushes the object further out by Multiplier × SceneSize / 2.
  float Multiplier = 1;
  // MiddleLeft pins to the left edge; every other value to the right edge.
  platform::TextAnchor Anchor = platform::TextAnchor::MiddleLeft;

  // World x of the left screen edge, measured once (0 until then).
  static inline float PositionX = 0;

  void Awake() override;
  void OnEnable() override;
  // The world x this component puts its object at.
  float TargetX() const;

  static void Describe(Schema<BorderFit>& s);
};

// Puts its object at the left or right screen edge, plus an offset, on its first frame.
class BorderAuto : public Component {
 public:
  bool m_isLeft = true;
  float m_addPosX = 0;

  void Start() override;

  static void Describe(Schema<BorderAuto>& s);
};

}  // namespace farm
