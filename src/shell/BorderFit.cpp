#include "shell/BorderFit.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(BorderFit);
FARM_REGISTER_COMPONENT(BorderAuto);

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
  float x = Anchor == TextAnchor::MiddleLeft ? PositionX : -PositionX;
  if (Multiplier > 1) x += Multiplier * SceneSize * 0.5f;
  return x;
}

void BorderFit::OnEnable() { SetWorldX(GetTransform(), TargetX()); }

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
  SetWorldX(GetTransform(), m_addPosX + (m_isLeft ? edge : -edge));
}

}  // namespace farm
