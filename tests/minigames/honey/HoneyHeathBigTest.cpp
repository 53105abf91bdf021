/*
 * Follows the close-up's jar cycle: a tap fills the waiting empty jar, the full one leaves, and
 * the next empty one arrives until three are done. The tests drive it with direct OnClick calls
 * and fixed waits, and read CurrentJarIndex to see whether a tap started a filling. Switching the
 * game off must clear all of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/honey/HoneyFixture.h"

namespace farm {
namespace {

using testing::HoneyTest;

class HoneyHeathBigTest : public HoneyTest {
 protected:
  HoneyHeathBig* CloseUp() { return game->HoneyHeathBig.Get(); }
  GameObject& EmptyJar() { return CloseUp()->EmptyJar->Owner(); }
  // Stage4, the fade over and the first empty jar in place.
  void OpenCloseUp() {
    LoadScene();
    StartGame();
    SkipTo(3);
    RunFor(3);
    ASSERT_TRUE(CloseUp()->Owner().ActiveSelf());
    ASSERT_TRUE(CloseUp()->IsJar());
  }
  // Full jars stay under the trash holder after they leave, so this count grows by one per filling
  // until the reset empties the holder.
  int JarsMade() {
    int n = 0;
    for (auto& child : game->TrashHolder->Owner().Children()) n += child->Name == "FullJar" ? 1 : 0;
    return n;
  }
};

TEST_F(HoneyHeathBigTest, ATapFillsTheJarUnderTheTapOnlyWhenOneWaits) {
  struct Case {
    const char* name;
    double wait;  // after the first tap
    int fills;    // fillings started by the second tap
  };
  // At 1.0 s the jar is still filling, at 3.6 s the next one is on its way, and at 5.5 s it stands
  // ready, so only the last wait lets the index go from 1 to 2.
  const Case cases[] = {{"while the jar fills", 1.0, 0},
                        {"before the next jar has come", 3.6, 0},
                        {"once the next jar is there", 5.5, 1}};
  for (const Case& c : cases) {
    Fresh();
    OpenCloseUp();
    CloseUp()->OnClick();
    EXPECT_EQ(CloseUp()->CurrentJarIndex(), 1) << c.name;
    RunFor(c.wait);
    CloseUp()->OnClick();
    EXPECT_EQ(CloseUp()->CurrentJarIndex(), 1 + c.fills) << c.name;
  }
}

// The empty jar goes out of sight when its filling starts, so showing it again brings it in
// again, every time.
TEST_F(HoneyHeathBigTest, EveryJarFilledBringsTheNextUntilThree) {
  OpenCloseUp();
  for (int jar = 1; jar <= 3; ++jar) {
    ASSERT_TRUE(CloseUp()->IsJar()) << jar;
    CloseUp()->OnClick();
    EXPECT_FALSE(EmptyJar().ActiveSelf()) << jar;
    EXPECT_TRUE(CloseUp()->Jar->ActiveSelf()) << jar;
    RunFor(2.6);
    EXPECT_FALSE(CloseUp()->Jar->ActiveSelf()) << jar;
    EXPECT_EQ(JarsMade(), jar) << "the full jar leaves";
    RunFor(1.0);
    // The third jar finishes the stage, and the next stage starts counting from 0.
    EXPECT_EQ(Progress(), jar == 3 ? 0 : jar) << jar;
    if (jar < 3) {
      EXPECT_TRUE(EmptyJar().ActiveSelf()) << "the next jar comes " << jar;
      // Together the waits make 5.1 s after the tap, enough for the next jar to be in place when
      // the loop asserts IsJar.
      RunFor(1.5);
    }
  }
  EXPECT_EQ(Stage(), 4) << "three jars: on to the basket";
  EXPECT_EQ(SoundCount("FlowingHoney"), 3);
  EXPECT_EQ(SoundCount("CloseJarTopGlass"), 3);
  RunFor(2);
  EXPECT_EQ(SoundCount("JarJoinLong"), 3) << "no jar after the third";
  EXPECT_EQ(SoundCount("JarLeftLong"), 3);
}

TEST_F(HoneyHeathBigTest, AfterTheThirdJarTapsDoNothing) {
  OpenCloseUp();
  for (int jar = 0; jar < 3; ++jar) {
    CloseUp()->OnClick();
    RunFor(5);
  }
  // Still shown for this check: the fade back has not hidden it.
  CloseUp()->OnJarMoveEnd();
  // OnJarMoveEnd was just called by hand, so even another reported arrival must not take the index
  // past 3.
  CloseUp()->OnClick();
  EXPECT_EQ(CloseUp()->CurrentJarIndex(), 3);
}

TEST_F(HoneyHeathBigTest, TheResetTakesTheFullJarsAndPutsTheCloseUpBack) {
  OpenCloseUp();
  CloseUp()->OnClick();
  RunFor(2.7);
  ASSERT_EQ(JarsMade(), 1);
  game->Owner().SetActive(false);
  Frame();
  EXPECT_EQ(JarsMade(), 0);
  EXPECT_EQ(CloseUp()->CurrentJarIndex(), 0);
  EXPECT_FALSE(CloseUp()->IsFill());
  EXPECT_FALSE(CloseUp()->IsJar());
  EXPECT_FALSE(CloseUp()->Jar->ActiveSelf());
  EXPECT_FALSE(EmptyJar().ActiveSelf());
  EXPECT_FALSE(CloseUp()->Owner().ActiveSelf());
}

}  // namespace
}  // namespace farm
