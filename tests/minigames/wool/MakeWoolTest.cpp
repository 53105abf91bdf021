#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "minigames/wool/WoolFixture.h"
#include "support/CaseNames.h"
#include "toolkit/Disolve.h"

namespace farm {
namespace {

using testing::WoolTest;

class MakeWoolTest : public WoolTest {
 protected:
  // The game at Stage2 with the table in place and input free.
  void StartSpinning() {
    LoadScene();
    StartGame();
    game->FinishStage();
    ASSERT_EQ(Stage(), 1);
    RunFor(3);
    ASSERT_FALSE(GeneralSettings::IsBlockInput);
    centre_ = At(&wheel->Owner());
    Press(centre_);
    // The first drag event after the reset always counts as a movement: one burst.
    MoveTo(centre_ + Vector3{0.05F, 0.05F, 0}, 2);
    RunUntil([&] { return !wheel->IsRotate(); }, 120);
    ASSERT_EQ(wheel->CurrentRotateCount(), 1);
  }
  // One quick diagonal stroke across the wheel (the finger stays down).
  void Stroke() {
    flip_ = -flip_;
    MoveTo(centre_ + Vector3{0.15F * flip_, 0.15F * flip_, 0}, 4);
  }
  // Strokes until `bursts` bursts have run to their end.
  void Bursts(int bursts) {
    for (int i = 0; i < bursts; ++i) {
      Stroke();
      ASSERT_TRUE(wheel->IsRotate() || GeneralSettings::IsBlockInput);
      RunUntil([&] { return !wheel->IsRotate(); }, 120);
      RunUntil([] { return !GeneralSettings::IsBlockInput; }, 120);
    }
  }

  Vector3 centre_{};
  float flip_ = 1;
};

TEST_F(MakeWoolTest, AStrokeBuysOneSecondOfTurningThatMoreStrokesDoNotLengthen) {
  StartSpinning();
  const float before = wheel->GetTransform().EulerAngles().z;
  Stroke();
  ASSERT_TRUE(wheel->IsRotate());
  EXPECT_EQ(On("E3"), "MakeWoolSound");
  const double start = Now();
  for (int i = 0; i < 3; ++i) Stroke();  // during the burst
  ASSERT_GT(RunUntil([&] { return !wheel->IsRotate(); }, 120), 0);
  EXPECT_NEAR(Now() - start, wheel->MaxRotateTime, 0.05);
  EXPECT_EQ(wheel->CurrentRotateCount(), 2);
  EXPECT_NE(wheel->GetTransform().EulerAngles().z, before) << "the wheel has turned";
  // A finger held still does not turn it.
  RunFor(0.5);
  EXPECT_FALSE(wheel->IsRotate());
  Release();
}

TEST_F(MakeWoolTest, EveryFifthBurstMakesABallAndTheCountStartsAgain) {
  StartSpinning();
  Bursts(3);
  EXPECT_TRUE(wheel->Balls().empty());
  EXPECT_EQ(wheel->CurrentRotateCount(), 4);
  Stroke();
  ASSERT_GT(RunUntil([&] { return !wheel->Balls().empty(); }, 120), 0);
  EXPECT_EQ(wheel->CurrentRotateCount(), 0);
  EXPECT_EQ(Progress(), 1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput) << "a second's pause while the ball springs out";
  EXPECT_EQ(On("E4"), "MagicShort");
  GameObject* ball = wheel->Balls()[0].Get();
  EXPECT_EQ(ball->Parent(), Get("TrashHolder"));
  RunFor(1.1);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_NEAR(At(ball).x, At(Get("Table/Points/P1")).x, 1e-3) << "it rolled to the first place";
  EXPECT_NEAR(ball->GetTransform().LocalScale().x, 1, 1e-3) << "grown to full size";
  Release();
}

struct PileCase {
  const char* name;
  int points;                 // rest places on the table
  std::vector<int> piles;     // piles used up after each of three balls
  std::vector<bool> resting;  // whether each ball went to a place
};

class PileUseTest : public MakeWoolTest, public ::testing::WithParamInterface<PileCase> {};

// Ground piles go only once at most two rest places are left; with none left, a ball stays by
// the wheel.
TEST_P(PileUseTest, PilesAndRestPlacesAreUsedInOrder) {
  const PileCase& c = GetParam();
  LoadScene();
  std::vector<Handle<platform::Transform>> points;
  for (int i = 0; i < c.points; ++i) {
    GameObject* p = Make("Point" + std::to_string(i), Get("Table/Points"), true);
    p->GetTransform().SetLocalPosition({-0.2F + 0.3F * static_cast<float>(i), 0.62F, -0.1F});
    points.emplace_back(&p->GetTransform());
  }
  wheel->WoolPoints = points;
  wheel->RotateCountToCreateWool = 1;
  StartGame();
  game->Stages[1].ProgressToDone = 10;
  game->FinishStage();
  RunFor(3);
  centre_ = At(&wheel->Owner());
  Press(centre_);
  MoveTo(centre_ + Vector3{0.05F, 0.05F, 0}, 2);
  for (size_t b = 0; b < c.piles.size(); ++b) {
    Bursts(1);
    RunFor(1.2);
    ASSERT_EQ(wheel->Balls().size(), b + 1);
    EXPECT_EQ(3 - static_cast<int>(wheel->GroundWoolsLeft()), c.piles[b]) << "ball " << b;
    const Vector3 at = At(wheel->Balls()[b].Get());
    const bool atWheel = std::abs(at.x - centre_.x) < 1e-3 &&
                         std::abs(at.y - (centre_.y - MakeWool::BallDrop)) < 1e-3;
    EXPECT_EQ(!atWheel, c.resting[b]) << "ball " << b;
  }
  // The used piles fade away.
  EXPECT_LT(game->GroundWool[0]->CurrentValue(), 0.01F);
  Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, PileUseTest,
                         ::testing::Values(PileCase{"FourPlaces", 4, {0, 0, 1}, {true, true, true}},
                                           PileCase{"TwoPlaces", 2, {1, 2, 3}, {true, true, false}},
                                           PileCase{
                                               "NoPlace", 0, {1, 2, 3}, {false, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeWoolTest, MovesWhileInputIsBlockedDoNotTurnTheWheel) {
  StartSpinning();
  GameManager::BlockInput();
  Stroke();
  Stroke();
  EXPECT_FALSE(wheel->IsRotate());
  GameManager::UnblockInput();
  Stroke();
  EXPECT_TRUE(wheel->IsRotate());
  Release();
}

TEST_F(MakeWoolTest, HidingTheWheelMidBallReleasesTheBlock) {
  StartSpinning();
  Bursts(3);
  Stroke();
  ASSERT_GT(RunUntil([&] { return !wheel->Balls().empty(); }, 120), 0);
  ASSERT_TRUE(GeneralSettings::IsBlockInput);
  Release();
  wheel->Hide();
  EXPECT_FALSE(wheel->Owner().ActiveSelf());
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  RunFor(1.5);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

}  // namespace
}  // namespace farm
