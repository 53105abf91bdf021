#pragma once
#include <vector>

#include "shell/Common.h"

namespace farm {

// The points of a grid of pointy-top hexagons, X columns by Y rows, odd rows shifted right by
// half a column.
class HexGrid : public Component {
 public:
  static constexpr float InnerToOuter = 0.8660254f;  // sqrt(3) / 2
  static constexpr float Sqrt3 = 1.7320508f;

  int X = 5;
  int Y = 5;
  float Radius = 0.5f;
  bool UseAsInnerCircleRadius = true;
  Vector3 BottomLeft{};
  // Optional: a template kept with the grid; nothing places it.
  Handle<platform::Transform> SpawnThis;

  void Start() override;
  // Column by column; empty when X or Y is not positive.
  std::vector<Vector3> GenerateGrid();

  float OffsetX() const { return _offsetX; }
  float OffsetY() const { return _offsetY; }

  static void Describe(Schema<HexGrid>& s);

 private:
  void GenerateGridCall() { GenerateGrid(); }
  float _offsetX = 0;
  float _offsetY = 0;
};

}  // namespace farm
