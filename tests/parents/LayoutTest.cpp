// The gate, the corner and the title's corner button in the game scene, at every window shape
// the game is played on: every button whole, inside the visible area, clear of the bottom banner
// and at least a finger wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/AssetFile.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "shell/ShellFixture.h"

namespace farm {
namespace {

// Canvas pixels: the smallest touch target, and the bottom banner's height (a twelfth of the
// screen height, as the ad network makes it).
constexpr float kMinTarget = 150;
constexpr float kBanner = 1080.0f / 12;
// Canvas pixels per world unit (the view is 2 units of 1080 pixels).
constexpr float kPixelsPerUnit = 540;

struct Shape {
  const char* name;
  int width, height;
};

const Shape kShapes[] = {
    {"4:3", 1024, 768},   {"4:3 large", 2732, 2048}, {"16:10", 1280, 800},
    {"16:9", 1920, 1080}, {"19.5:9", 2340, 1080},    {"20:9", 2400, 1080},
};

class LayoutTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("FARM_ASSETS");
    ASSERT_NE(assets, nullptr) << "FARM_ASSETS is set by the test main";
    SetAssetRoot(assets);
    std::string error;
    ASSERT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadFile(scene(), "scenes/game.json", true, errors))
        << SceneLoader::FormatErrors(errors);
  }
  void TearDown() override {
    SpriteAtlas::Instance().Clear();
    Camera::SetScreenSize(1920, 1080);
  }

  // Every button of a grown-ups' view but its backdrop (which is the whole screen).
  std::vector<GameObject*> Buttons(const char* view) {
    std::vector<GameObject*> out;
    GameObject* root = scene().Find(view);
    EXPECT_NE(root, nullptr) << view;
    if (!root) return out;
    std::vector<Button*> buttons;
    root->GetComponentsInChildren<Button>(buttons, true);
    for (Button* b : buttons) {
      if (b->Owner().Name != "Backdrop") out.push_back(b->GetGameObject());
    }
    return out;
  }
};

TEST_F(LayoutTest, EveryGrownUpsButtonIsWholeVisibleAndFingerSized) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Camera::SetScreenSize(shape.width, shape.height);
    const SDL_FRect visible = UiRect::VisibleCanvas();
    int checked = 0;
    for (const char* view : {"Parents/Gate/View", "Parents/Corner/View"}) {
      for (GameObject* button : Buttons(view)) {
        SCOPED_TRACE(button->Path());
        const SDL_FRect r = button->GetComponent<UiRect>()->CanvasRect();
        EXPECT_GE(r.x, visible.x);
        EXPECT_LE(r.x + r.w, visible.x + visible.w);
        EXPECT_GE(r.y, visible.y);
        EXPECT_LE(r.y + r.h, visible.y + visible.h - kBanner) << "under the banner";
        EXPECT_GE(r.w, kMinTarget);
        EXPECT_GE(r.h, kMinTarget);
        ++checked;
      }
    }
    EXPECT_EQ(checked, 8) << "four keys and a close button, two switches and a close button";

    // The title's corner button, a world sprite: inside the view and clear of the banner.
    GameObject* corner = scene().Find("Title/LeftButtons/Parents");
    ASSERT_NE(corner, nullptr);
    const float aspect = static_cast<float>(shape.width) / static_cast<float>(shape.height);
    const Vector3 p = corner->GetTransform().Position();
    const float radius = corner->GetComponent<CircleCollider2D>()->Radius;
    EXPECT_GE(p.x - radius, -aspect);
    EXPECT_LE(p.y + radius, 1.0f);
    EXPECT_GE(p.y - radius, -1.0f + kBanner / kPixelsPerUnit);
    EXPECT_GE(2 * radius * kPixelsPerUnit, kMinTarget);
  }
}

}  // namespace
}  // namespace farm
