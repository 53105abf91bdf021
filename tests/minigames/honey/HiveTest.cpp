/*
 * Taps hives through direct OnClick calls and checks what changes: progress, comb, collider, sound
 * and picture. SkipTo moves the game on by finishing stages, so a hive can be tapped before or
 * after its pulse begins. Switching the game object off and on must bring back a closed, tappable
 * hive.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/honey/HoneyFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/DragBehaviour.h"

namespace farm {
namespace {

using testing::HoneyTest;

class HiveTest : public HoneyTest {
 protected:
  Hive* First() { return game->Hives[0].Get(); }
  bool ColliderOn(Hive* hive) {
    return hive->Owner().GetComponent<platform::Collider2D>()->Enabled();
  }
};

TEST_F(HiveTest, ATapOpensAPulsingHiveOnce) {
  struct Case {
    const char* name;
    bool pulsing;  // Stage2 has begun
    int taps;
    int progress;
    bool open;
  };
  const Case cases[] = {{"a closed hive before Stage2", false, 1, 0, false},
                        {"a pulsing hive", true, 1, 1, true},
                        {"an opened hive tapped again", true, 2, 1, true}};
  for (const Case& c : cases) {
    // A new scene and log for each row keeps an earlier row's opening sound out of SoundCount.
    Fresh();
    LoadScene();
    StartGame();
    if (c.pulsing) SkipTo(1);
    const int before = Progress();
    // OnClick bypasses the collider, so the second tap still reaches an opened hive, which has to
    // ignore it by itself.
    for (int i = 0; i < c.taps; ++i) First()->OnClick();
    EXPECT_EQ(Progress() - before, c.progress) << c.name;
    EXPECT_EQ(First()->IsOpen(), c.open) << c.name;
    EXPECT_EQ(First()->HoneyComb->Owner().ActiveSelf(), c.open) << c.name;
    EXPECT_EQ(ColliderOn(First()), !c.open) << c.name;
    EXPECT_EQ(SoundCount("OpenHive"), c.open ? 1 : 0) << c.name;
    const std::string sprite = First()->SpriteRenderer->Sprite.Name();
    EXPECT_EQ(sprite, c.open ? "honey/hive_open" : "honey/hive") << c.name;
  }
}

TEST_F(HiveTest, TheCombsBecomeDraggableAtStage3) {
  LoadScene();
  StartGame();
  SkipTo(1);
  // Stage2 needs one step per hive, so the last tap finishes it and the index becomes 2.
  for (auto& hive : game->Hives) hive->OnClick();
  ASSERT_EQ(Stage(), 2);
  for (auto& hive : game->Hives) {
    EXPECT_TRUE(hive->HoneyComb->Owner().GetComponent<DragBehaviour>()->Enabled());
  }
}

// A replay opens the hives again: the reset turns the collider the tap switched off back on,
// and the opened hive's scale and picture come back.
TEST_F(HiveTest, TheResetMakesAnOpenedHiveTappableAgain) {
  LoadScene();
  StartGame();
  SkipTo(1);
  RunFor(0.4);  // mid-pulse
  First()->OnClick();
  ASSERT_FALSE(ColliderOn(First()));
  game->Owner().SetActive(false);
  game->Owner().SetActive(true);
  EXPECT_TRUE(ColliderOn(First()));
  EXPECT_FALSE(First()->IsOpen());
  EXPECT_EQ(First()->SpriteRenderer->Sprite.Name(), "honey/hive");
  EXPECT_FALSE(First()->HoneyComb->Owner().ActiveSelf());
  EXPECT_FALSE(First()->HoneyComb->Owner().GetComponent<DragBehaviour>()->Enabled());
  EXPECT_FLOAT_EQ(First()->GetTransform().LocalScale().x, 1);
  // Stage1 has to begin again before SkipTo can finish it.
  RunFor(1.1);
  SkipTo(1);
  First()->OnClick();
  EXPECT_EQ(Progress(), 1) << "opened again";
}

}  // namespace
}  // namespace farm
