#include <cmath>
#include <sstream>

#include "RenderFixture.h"

namespace platform::testing {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kPixelsPerUnit = kHeight / 2.0f;  // OrthographicSize 1
constexpr float kDegrees = 3.14159265f / 180;

// The "far" sprite (16 x 2 units, green) turned about z, scaled (a negative scale mirrors it in x),
// at a position, with an alpha; then the window should show its green (over black) inside its
// turned rectangle and the black background outside.
struct LargeQuadCase {
  const char* name;
  Vector2 position;
  float scale;
  float rotation;  // degrees
  float alpha = 1;
};

class LargeQuadTest : public RenderFixture {
 protected:
  void SetUp() override { Open(kWidth, kHeight); }

  // Pixels whose colour is wrong: the sprite's well inside the quad, black well outside; a band
  // of two pixels along its edges is not checked. Counts the pixels inside.
  std::vector<std::string> WrongPixels(const LargeQuadCase& c, const std::vector<Rgb>& frame,
                                       int& insideCount) {
    const float halfW = 8 * std::abs(c.scale), halfH = std::abs(c.scale);
    const Rgb colour{0, static_cast<int>(255 * c.alpha + 0.5f), 0};
    const float margin = 2 / kPixelsPerUnit;
    const float cs = std::cos(c.rotation * kDegrees), sn = std::sin(c.rotation * kDegrees);
    std::vector<std::string> wrong;
    insideCount = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        float wx = (x + 0.5f - kWidth / 2.0f) / kPixelsPerUnit - c.position.x;
        float wy = (kHeight / 2.0f - y - 0.5f) / kPixelsPerUnit - c.position.y;
        float lx = std::abs(wx * cs + wy * sn), ly = std::abs(-wx * sn + wy * cs);
        bool inside = lx < halfW - margin && ly < halfH - margin;
        bool outside = lx > halfW + margin || ly > halfH + margin;
        const Rgb& got = frame[static_cast<size_t>(y) * kWidth + x];
        insideCount += inside;
        if ((inside && !Near(got, colour, 1)) || (outside && got != kBlack)) {
          std::ostringstream s;
          s << "(" << x << ", " << y << ") " << (inside ? "inside" : "outside") << ": " << got;
          wrong.push_back(s.str());
        }
      }
    }
    return wrong;
  }
};

TEST_F(LargeQuadTest, TurnedQuadsLargerThanTheWindowDrawTheirOwnTexels) {
  const LargeQuadCase cases[] = {
      {"a band across the window, turned 30", {-1.2f, -0.45f}, 1, 30},
      {"a band across the window, turned -60", {-1.2f, -0.45f}, 1, -60},
      {"a corner in view, the rest far off-screen", {-14, -5}, 2, 20},
      {"covering the window: what is left on screen is still large", {0, 0}, 2, 30},
      {"mirrored in x", {0.5f, 0.3f}, -1, 150},
      {"half transparent: the pieces do not overlap", {0, 0}, 2, 30, 0.5f},
      {"small enough to draw as it is", {0.3f, 0.2f}, 0.1f, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = AddSprite("Far", "far", {c.position.x, c.position.y, 0});
    g->GetTransform().SetLocalScale({c.scale, std::abs(c.scale), 1});
    g->GetTransform().SetLocalEulerAngles({0, 0, c.rotation});
    g->GetComponent<SpriteRenderer>()->Color = {1, 1, 1, c.alpha};
    int inside = 0;
    std::vector<std::string> wrong = WrongPixels(c, Pixels(), inside);
    EXPECT_GT(inside, 10000) << "the quad is in view";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong pixels, the first " << wrong.front();
    scene_->Destroy(g);
    Frame();
  }
}

TEST_F(LargeQuadTest, ASplitQuadKeepsItsPlaceInTheBatch) {
  // A small sprite of the same page under and over the large one: one call, in order. The small
  // ones are drawn at their texels' size (a stretched copy would be drawn from a texture of its
  // own on the software renderer).
  const Vector3 ownSize{8 / kPixelsPerUnit, 8 / kPixelsPerUnit, 1};
  AddSprite("Under", "mark", {-0.5f, 0, 0})->GetTransform().SetLocalScale(ownSize);
  GameObject* big = AddSprite("Far", "far");
  big->GetTransform().SetLocalScale({2, 2, 1});
  big->GetTransform().SetLocalEulerAngles({0, 0, 30});
  AddSprite("Over", "mark", {0.5f, 0, 0})->GetTransform().SetLocalScale(ownSize);
  const int half = static_cast<int>(0.5f * kPixelsPerUnit);
  EXPECT_EQ(Pixel(kWidth / 2 - half, kHeight / 2), kGreen) << "covered by the large quad";
  EXPECT_EQ(Pixel(kWidth / 2 + half, kHeight / 2, false), kBlue) << "drawn over it";
  EXPECT_EQ(system_->LastFrame().drawCalls, 1);
}

}  // namespace
}  // namespace platform::testing
