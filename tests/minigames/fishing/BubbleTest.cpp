/*
 * Runs a bubble spawner in a small scene and follows bubbles from spawn to surface and back to
 * their pool. The game object starts inactive, so a test can change the spawner's settings before
 * activation sets it going. Bubbles hang under the spawner, while the pool is a root object of its
 * own, which is why their lifetimes are checked separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/fishing/Bubble.h"
#include "minigames/fishing/FishingFixture.h"
#include "shell/ObjectPool.h"

namespace farm {
namespace {

using testing::FishingTest;

// A spawner with its template under an inactive holder, and the surface that ends a rise.
class BubbleTest : public FishingTest {
 protected:
  void SetUp() override {
    // Equal minimum and maximum values fix the spawn interval at 0.1 s and the speed at 2, so the
    // waits can be exact; only x varies, between -1 and 1.
    Load(R"({"objects": [
      {"name": "Game", "active": false, "children": [
        {"name": "Spawner", "components": [
          {"type": "BubbleSpawner", "BubbleTemplate": "Game/Templates/Bubble#Bubble",
           "MinSpawnTime": 0.1, "MaxSpawnTime": 0.1, "MinX": -1, "MaxX": 1}]},
        {"name": "Surface", "tag": "Destroy", "transform": {"position": [0, 0.5, 0]},
         "components": [{"type": "BoxCollider2D", "Size": [6, 0.1], "IsTrigger": true}]},
        {"name": "Templates", "active": false, "children": [
          {"name": "Bubble", "components": [
            {"type": "SpriteRenderer"},
            {"type": "CircleCollider2D", "Radius": 0.04, "IsTrigger": true},
            {"type": "Bubble", "Sprites": ["fishing/bubble_01", "fishing/bubble_02"],
             "SpriteRenderer": "#SpriteRenderer", "MinSpeed": 2, "MaxSpeed": 2}]}]}]}]})");
    game = scene().Find("Game");
    spawner = scene().Find("Game/Spawner");
  }
  // Skips roots already marked as destroyed, so a pool on its way out is not counted.
  int Pools() {
    int n = 0;
    for (auto& r : scene().Roots()) n += r->Name == "Bubble Pool" && !r->IsDestroyed() ? 1 : 0;
    return n;
  }
  GameObject* game = nullptr;
  GameObject* spawner = nullptr;
};

TEST_F(BubbleTest, BubblesRiseFromTheFloorAndGoBackToThePoolAtTheSurface) {
  auto* s = spawner->GetComponent<BubbleSpawner>();
  // Set before activation. At 0.5 s apart, only one bubble exists when the children are counted.
  s->MinSpawnTime = s->MaxSpawnTime = 0.5f;
  game->SetActive(true);
  EXPECT_TRUE(spawner->Children().empty()) << "the first bubble comes after a pause";
  RunFor(0.5 + Step);
  ASSERT_EQ(spawner->Children().size(), 1u);
  Transform& first = spawner->Children()[0]->GetTransform();
  EXPECT_NEAR(first.Position().y, BubbleSpawner::StartY, 0.05f);
  EXPECT_FLOAT_EQ(first.Position().z, BubbleSpawner::StartZ);
  EXPECT_GE(first.Position().x, -1);
  EXPECT_LE(first.Position().x, 1);
  RunFor(0.45);
  EXPECT_GT(first.Position().y, -0.1f) << "rising at 2 units a second";
  EXPECT_TRUE(first.Owner().ActiveSelf());
  // After 0.8 s in all the bubble could have risen 1.6 units, enough to meet the surface. It is
  // switched off, not destroyed, so the reference stays usable.
  RunFor(0.35);
  EXPECT_FALSE(first.Owner().ActiveSelf()) << "back in the pool at the surface";
  ObjectPool* pool =
      scene().Find("Game/Templates/Bubble")->GetComponent<Bubble>()->PoolForTemplate();
  ASSERT_NE(pool, nullptr);
  EXPECT_GT(pool->AvailableObjectsCount(), 0);
}

// Shown and hidden again and again, the game keeps one pool; its bubbles go with the spawner,
// and the pool goes with the game.
TEST_F(BubbleTest, OnePoolForEveryActivationGoneWithTheGame) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    game->SetActive(true);
    // At 0.1 s apart, bubbles come at about 0.1, 0.2 and 0.3 s, so at least three exist.
    RunFor(0.35);
    EXPECT_GE(spawner->Children().size(), 3u);
    EXPECT_EQ(Pools(), 1);
    game->SetActive(false);
    Frame();
    EXPECT_TRUE(spawner->Children().empty()) << "every bubble, also those resting in the pool";
  }
  // The pool outlived the bubbles destroyed with the last hiding, so it must replace those entries
  // instead of handing them out.
  game->SetActive(true);
  RunFor(0.35);
  EXPECT_GE(spawner->Children().size(), 3u) << "destroyed pool entries are made anew";
  platform::Destroy(game);
  Frames(3);
  EXPECT_EQ(Pools(), 0);
}

}  // namespace
}  // namespace farm
