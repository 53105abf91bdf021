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

// Keeps its object as far from the left or right screen edge as it is on the design screen
// (1920x1080): moves it sideways, with the origin and target of a position curve animation on
// it, by the difference between the visible half width and the design one, and again whenever
// the window changes shape. So a hub button stays in its corner on 4:3 and on 20:9 alike. With
// FollowNarrower off it moves out with the edge on wider screens only and keeps its design place
// on narrower ones (for things that fit there anyway).
class EdgeAnchor : public Component {
 public:
  // The left column (UpperLeft, MiddleLeft, LowerLeft) keeps to the left edge, any other to the
  // right edge.
  platform::TextAnchor Anchor = platform::TextAnchor::MiddleLeft;
  bool FollowNarrower = true;

  void OnEnable() override;
  void Update() override;
  // How far it is moved from its design place now (world units, + is right).
  float Shift() const { return applied_; }
  // How far the screen edges are from their design places (world units, + is outwards), by the
  // main camera; 0 without one.
  static float EdgeOffset();

  static void Describe(Schema<EdgeAnchor>& s);

 private:
  void Apply();
  float applied_ = 0;
};

// Scales its object down, uniformly about its own position, when the visible width is less than
// Width world units plus Margin on each side (a shop panel on a 4:3 screen); full size on wider
// screens. Again whenever the window changes shape.
class WidthFit : public Component {
 public:
  float Width = 1;
  float Margin = 0.05f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // The factor applied now (1 where the width fits).
  float Factor() const { return factor_; }

  static void Describe(Schema<WidthFit>& s);

 private:
  void Apply();
  Vector3 designScale_{1, 1, 1};
  float factor_ = 1;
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
