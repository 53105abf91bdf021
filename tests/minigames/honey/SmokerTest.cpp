/*
 * Drives the standing smoker through drop, tap and puff, and checks that a finished puff counts
 * one bee. Show switches the smoker on by hand after the game has started, and OnDrop must come
 * before OnClick for a tap to have any effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/honey/HoneyFixture.h"
#include "minigames/honey/Smoker.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Disolve.h"

namespace farm {
namespace {

using testing::HoneyTest;

// The smoker standing on its own, shown for the test: it puffs only once dropped, one bee a
// puff, and leaves after the last.
class SmokerTest : public HoneyTest {
 protected:
  Smoker* Stand() { return game->Smoker.Get(); }
  void Show() {
    LoadScene();
    StartGame();
    Stand()->Owner().SetActive(true);
  }
};

TEST_F(SmokerTest, ItPuffsOnlyOnceDroppedAndOneAtATime) {
  struct Case {
    const char* name;
    bool dropped;
    int taps;
    int progress;  // after the puff has run
  };
  const Case cases[] = {
      {"not dropped", false, 1, 0}, {"dropped", true, 1, 1}, {"tapped again mid-puff", true, 3, 1}};
  for (const Case& c : cases) {
    Fresh();
    Show();
    EXPECT_FALSE(Stand()->SmokerSpriteRenderer->Enabled()) << c.name;
    if (c.dropped) Stand()->OnDrop();
    EXPECT_EQ(Stand()->SmokerSpriteRenderer->Enabled(), c.dropped) << c.name;
    // Taps come 0.2 s apart, so three of them fall within one puff and still give a single step.
    for (int i = 0; i < c.taps; ++i) {
      Stand()->OnClick();
      RunFor(0.2);
    }
    RunFor(3.2);
    EXPECT_EQ(Progress(), c.progress) << c.name;
    EXPECT_FALSE(Stand()->IsSmoke()) << c.name;
  }
}

TEST_F(SmokerTest, TheResetRefillsItsBeesAndHidesThePuff) {
  Show();
  Stand()->OnDrop();
  Stand()->OnClick();
  RunFor(3.2);
  // One puff takes one bee from the ten, leaving 9 for the reset to refill.
  ASSERT_EQ(Stand()->BeesLeft(), 9);
  // The reset is called directly, so the smoker's own part is checked without switching the game
  // off.
  Stand()->ResetToDefault();
  EXPECT_EQ(Stand()->BeesLeft(), 10);
  EXPECT_FALSE(Stand()->IsDrop());
  EXPECT_FALSE(Stand()->SmokerSpriteRenderer->Enabled());
  EXPECT_FLOAT_EQ(Stand()->Smoke->CurrentValue(), 0) << "the puff is clear";
  EXPECT_TRUE(Stand()->Smoke->Invert) << "and fades in next time";
}

}  // namespace
}  // namespace farm
