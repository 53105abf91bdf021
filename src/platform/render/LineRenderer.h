#pragma once
#include <vector>

#include "platform/render/Renderable.h"

namespace platform {

// A line through two or more points, Width world units wide, in one colour. The points are in
// the world, or in the object's own space when UseWorldSpace is off.
class LineRenderer : public Renderable {
 public:
  std::vector<Vector3> Points;
  float Width = 0.05f;
  platform::Color Color{1, 1, 1, 1};
  bool UseWorldSpace = true;

  void SetPosition(int index, const Vector3& point);
  void SetPointCount(int count);

  void Draw(RenderContext& ctx) override;
  bool WorldBounds(Vector2& min, Vector2& max) const override;
  bool UsesBatch() const override { return true; }

  static void Describe(Schema<LineRenderer>& s);

 private:
  Vector3 WorldPoint(size_t i) const;
};

}  // namespace platform
