#include "RenderFixture.h"
#include "platform/render/SpriteMask.h"

namespace platform::testing {
namespace {

// A white sprite covering the window, and masks placed around it.
class MaskTest : public RenderFixture {
 protected:
  SpriteRenderer* Cover(GameObject* parent, SpriteMaskInteraction interaction) {
    GameObject* g = AddSprite("Cover", "white", {0, 0, 0}, parent);
    g->GetTransform().SetLocalScale({3, 3, 1});
    auto* r = g->GetComponent<SpriteRenderer>();
    r->MaskInteraction = interaction;
    return r;
  }
  SpriteMask* Mask(GameObject* parent, Vector3 position, Vector2 size, Vector2 pivot,
                   Vector3 scale = {1, 1, 1}) {
    GameObject* g = scene_->CreateObject("Mask", parent);
    g->GetTransform().SetLocalPosition(position);
    g->GetTransform().SetLocalScale(scale);
    auto* m = g->AddComponent<SpriteMask>();
    m->Size = size;
    m->Pivot = pivot;
    return m;
  }
  // Which of four sample columns (window x 4, 24, 40, 60 at y 32) show the cover.
  std::string Visible() {
    system_->RenderFrame(false);
    std::string out;
    for (int x : {4, 24, 40, 60}) out += Pixel(x, 32, false) == kWhite ? '#' : '.';
    return out;
  }
};

TEST_F(MaskTest, ClipsOnlyRenderersDrawnInsideMasks) {
  GameObject* group = scene_->CreateObject("Group");
  SpriteRenderer* cover = Cover(group, SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_EQ(Visible(), "....") << "no mask: nothing shows";
  SpriteMask* mask = Mask(group, {-1, 0, 0}, {1, 2}, {0, 0.5f});  // the left half of the window
  EXPECT_EQ(Visible(), "##..");
  cover->MaskInteraction = SpriteMaskInteraction::None;
  EXPECT_EQ(Visible(), "####");
  cover->MaskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  mask->SetEnabled(false);
  EXPECT_EQ(Visible(), "....");
}

TEST_F(MaskTest, LocalScaleXIsTheShownFraction) {
  GameObject* bar = scene_->CreateObject("Bar");
  Cover(bar, SpriteMaskInteraction::VisibleInsideMask);
  // Two units wide from the left edge, pivot on its left side.
  SpriteMask* mask = Mask(bar, {-1, 0, 0}, {2, 2}, {0, 0.5f});
  const std::pair<float, const char*> cases[] = {
      {1, "####"}, {0.75f, "###."}, {0.5f, "##.."}, {0.25f, "#..."}, {0, "...."}};
  for (auto [fraction, expected] : cases) {
    mask->GetTransform().SetLocalScale({fraction, 1, 1});
    EXPECT_EQ(Visible(), expected) << "fraction " << fraction;
  }
}

TEST_F(MaskTest, TheMaskSharingTheNearestParentWins) {
  GameObject* board = scene_->CreateObject("Board");
  GameObject* rows = scene_->CreateObject("Rows", board);
  GameObject* row = scene_->CreateObject("Row", rows);
  Cover(row, SpriteMaskInteraction::VisibleInsideMask);
  // A sibling of Row: the right quarter.
  SpriteMask* near = Mask(rows, {1, 0, 0}, {0.5f, 2}, {1, 0.5f});
  EXPECT_EQ(Visible(), "...#");
  // A sibling of Rows, farther up: the left quarter.
  Mask(board, {-1, 0, 0}, {0.5f, 2}, {0, 0.5f});
  EXPECT_EQ(Visible(), "...#");
  // Not a relative: no effect.
  GameObject* elsewhere = scene_->CreateObject("Elsewhere");
  Mask(elsewhere, {0, 0, 0}, {4, 4}, {0.5f, 0.5f});
  EXPECT_EQ(Visible(), "...#");
  near->Owner().SetActive(false);
  EXPECT_EQ(Visible(), "#...");
}

TEST_F(MaskTest, ASpriteGivesTheMaskItsRectangle) {
  GameObject* group = scene_->CreateObject("Group");
  Cover(group, SpriteMaskInteraction::VisibleInsideMask);
  SpriteMask* mask = Mask(group, {-0.5f, 0, 0}, {9, 9}, {0.5f, 0.5f});
  mask->Sprite = SpriteRef("red");  // one unit around the pivot: window x 0..32
  EXPECT_EQ(Visible(), "##..");
}

}  // namespace
}  // namespace platform::testing
