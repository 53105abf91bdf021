/*
 * Redraws a straight line between two transforms every frame, so it follows both ends as they
 * move.
 */
#include "minigames/fishing/FishLine.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/LineRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(FishLine);

void FishLine::Describe(Schema<FishLine>& s) {
  s.Field("Line", &FishLine::Line).Required();
  s.Field("Tip", &FishLine::Tip).Required();
  s.Field("Hook", &FishLine::Hook).Required();
}

void FishLine::Update() { Follow(); }

void FishLine::Follow() {
  platform::LineRenderer& line = *Line;
  // Both points have to exist before their positions are set.
  line.SetPointCount(2);
  line.SetPosition(0, Tip->Position());
  line.SetPosition(1, Hook->Position());
}

}  // namespace farm
