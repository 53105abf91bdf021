/*
 * Turns the grid's size and radius into a list of hexagon centres. Start runs the computation once
 * and drops the points; what lasts from it is the pair of offsets that OffsetX and OffsetY return,
 * which are 0 until then.
 */
#include "framework/HexGrid.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(HexGrid);

void HexGrid::Describe(Schema<HexGrid>& s) {
  s.Field("X", &HexGrid::X)
      .Field("Y", &HexGrid::Y)
      .Field("Radius", &HexGrid::Radius)
      .Field("UseAsInnerCircleRadius", &HexGrid::UseAsInnerCircleRadius)
      .Field("BottomLeft", &HexGrid::BottomLeft)
      .Field("SpawnThis", &HexGrid::SpawnThis)
      .Method("GenerateGrid", &HexGrid::GenerateGridCall);
}

void HexGrid::Start() { GenerateGrid(); }

std::vector<Vector3> HexGrid::GenerateGrid() {
  // An inner radius of 0.5 becomes an outer one of about 0.577, which gives steps of 1.0 across
  // and about 0.866 up.
  float r = UseAsInnerCircleRadius ? Radius / InnerToOuter : Radius;
  _offsetX = Sqrt3 * r;
  _offsetY = 1.5f * r;
  std::vector<Vector3> points;
  if (X <= 0 || Y <= 0) return points;
  points.reserve(static_cast<size_t>(X) * static_cast<size_t>(Y));
  for (int i = 0; i < X; ++i) {
    for (int j = 0; j < Y; ++j) {
      float column = j % 2 == 1 ? i + 0.5f : static_cast<float>(i);
      points.push_back(
          {_offsetX * column + BottomLeft.x * 0.5f, _offsetY * j + BottomLeft.y * 0.5f, 0});
    }
  }
  return points;
}

}  // namespace farm
