/*
 * Fits objects to a visible width that changes with the window. BorderFit shares one static edge
 * measurement between instances, while BorderAuto measures for itself in Start. EdgeAnchor and
 * WidthFit recompute from the main camera in OnEnable and every Update, remember what they last
 * applied, and touch the transform only when the result differs.
 */
#include "shell/BorderFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "shell/GeneralSettings.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(BorderFit);
FARM_REGISTER_COMPONENT(BorderAuto);
FARM_REGISTER_COMPONENT(EdgeAnchor);
FARM_REGISTER_COMPONENT(WidthFit);

namespace {
void SetWorldX(Transform& t, float x) {
  Vector3 p = t.Position();
  p.x = x;
  t.SetPosition(p);
}
}  // namespace

void BorderFit::Describe(Schema<BorderFit>& s) {
  s.Field("SceneSize", &BorderFit::SceneSize)
      .Field("Multiplier", &BorderFit::Multiplier)
      .Field("Anchor", &BorderFit::Anchor);
}

void BorderFit::Awake() {
  // Zero stands for not yet measured, so without a camera the next instance to wake tries again.
  if (PositionX != 0) return;
  Camera* camera = Camera::Main();
  if (!camera) {
    LogWarning("BorderFit: no main camera to measure the screen edge");
    return;
  }
  PositionX = camera->ScreenToWorldPoint({0, 0}).x;
  // From the camera's half width rather than PositionX, so a camera away from x 0 cannot skew
  // the factor; the same value when it is at x 0.
  GeneralSettings::MeasureScreenDifference(SceneSize);
}

float BorderFit::TargetX() const {
  // The right edge is the left one mirrored about world x 0: -8.9 gives 8.9.
  float x = Anchor == TextAnchor::MiddleLeft ? PositionX : -PositionX;
  if (Multiplier > 1) x += Multiplier * SceneSize * 0.5f;
  return x;
}

void BorderFit::OnEnable() { SetWorldX(GetTransform(), TargetX()); }

void EdgeAnchor::Describe(Schema<EdgeAnchor>& s) {
  s.Field("Anchor", &EdgeAnchor::Anchor).Field("FollowNarrower", &EdgeAnchor::FollowNarrower);
}

float EdgeAnchor::EdgeOffset() {
  const Camera* camera = Camera::Main();
  if (!camera || platform::Canvas::DesignHeight() <= 0) return 0;
  const float design = platform::Canvas::DesignWidth() / platform::Canvas::DesignHeight();
  // Visible half width minus design half width. With size 5 and a 16:9 design, a 20:9 window gives
  // 5 × (2.222 - 1.778) = 2.22, and 4:3 gives -2.22.
  return camera->OrthographicSize * (camera->Aspect() - design);
}

void EdgeAnchor::OnEnable() { Apply(); }
void EdgeAnchor::Update() { Apply(); }

void EdgeAnchor::Apply() {
  float offset = EdgeOffset();
  if (!FollowNarrower) offset = std::max(0.0f, offset);
  const bool left = Anchor == TextAnchor::UpperLeft || Anchor == TextAnchor::MiddleLeft ||
                    Anchor == TextAnchor::LowerLeft;
  const float shift = left ? -offset : offset;
  // Only the change since the last call is added, so frames do not accumulate and movement from
  // elsewhere is kept. On the left, going from 20:9 back to 16:9 steps by 0 - (-2.22) = 2.22.
  const float by = shift - applied_;
  if (std::fabs(by) < 1e-6f) return;
  applied_ = shift;
  Transform& t = GetTransform();
  Vector3 p = t.Position();
  p.x += by;
  t.SetPosition(p);
  for (AnimationCurveBehaviour* curve : Owner().GetComponents<AnimationCurveBehaviour>()) {
    if (curve->Type != AnimationCurveType::Position) continue;
    curve->Origin.x += by;
    curve->Target.x += by;
  }
}

void WidthFit::Describe(Schema<WidthFit>& s) {
  s.Field("Width", &WidthFit::Width).Field("Margin", &WidthFit::Margin);
}

// Must run before the first Apply, which scales from this value.
void WidthFit::Awake() { designScale_ = GetTransform().LocalScale(); }
void WidthFit::OnEnable() { Apply(); }
void WidthFit::Update() { Apply(); }

void WidthFit::Apply() {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  const float visible = 2 * camera->OrthographicSize * camera->Aspect();
  const float needed = Width + 2 * Margin;
  // Width 14 with margin 0.05 needs 14.1; if 13.33 is visible the factor is about 0.945.
  const float factor = needed > visible && needed > 0 ? visible / needed : 1.0f;
  if (std::fabs(factor - factor_) < 1e-6f) return;
  factor_ = factor;
  // Scaling from the design scale, not the current one, keeps successive factors from compounding.
  GetTransform().SetLocalScale({designScale_.x * factor, designScale_.y * factor, designScale_.z});
}

void BorderAuto::Describe(Schema<BorderAuto>& s) {
  s.Field("m_isLeft", &BorderAuto::m_isLeft).Field("m_addPosX", &BorderAuto::m_addPosX);
}

void BorderAuto::Start() {
  Camera* camera = Camera::Main();
  if (!camera) {
    LogWarning("BorderAuto: no main camera to measure the screen edge");
    return;
  }
  float edge = camera->ScreenToWorldPoint({0, 0}).x;
  // The offset has the same sign on both sides, so a positive one moves right at either edge.
  SetWorldX(GetTransform(), m_addPosX + (m_isLeft ? edge : -edge));
}

}  // namespace farm
