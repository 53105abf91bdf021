/*
 * Checks two parts of the apple game without its scene file: the table that says when ladybirds
 * come, and the course of one apple from unseen to pickable. The wave tests only read static data
 * of the scene manager. The apple tests build one object by hand, call Grow or ResetToDefault on
 * it, run the live scene for some seconds and then read the sprite's alpha, the x scale and the
 * collider.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Apple.h"
#include "framework/FrameworkFixture.h"
#include "minigames/apples/ApplesSceneManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "support/CaseNames.h"
#include "toolkit/Disolve.h"
#include "toolkit/Scale.h"

namespace farm {
namespace {

using testing::FrameworkTest;

TEST(LadyBirdWaves, FiveWavesOfTwoThreeThreeFourAndFourUseEachOfTheSixteenOnce) {
  EXPECT_EQ(ApplesSceneManager::LadyBirdCount(), 16);
  std::multiset<int> used;
  std::vector<int> sizes, counts;
  for (const auto& w : ApplesSceneManager::Waves) {
    sizes.push_back(w.Size);
    counts.push_back(w.Count);
    // A wave covers the indices First to First + Size - 1: the third, with First 5 and Size 3,
    // adds 5, 6 and 7. The multiset keeps duplicates, so an index used by two waves would show as
    // a count of 2.
    for (int i = w.First; i < w.First + w.Size; ++i) used.insert(i);
    // A wave comes when every ladybird of the waves before it has been tapped.
    EXPECT_EQ(w.First, w.Count) << "wave at " << w.Count;
  }
  EXPECT_EQ(sizes, (std::vector<int>{2, 3, 3, 4, 4}));
  EXPECT_EQ(counts, (std::vector<int>{0, 2, 5, 8, 12}));
  ASSERT_EQ(used.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(used.count(i), 1u) << i;
}

TEST(LadyBirdWaves, OnlyTheWaveCountsStartAWave) {
  struct Row {
    int count;
    int first;  // -1: no wave
  };
  // Counts inside a wave (1, 3, 11), the count after the last ladybird (16) and a negative one
  // must all give a null wave, which the loop turns into -1.
  const Row rows[] = {{0, 0}, {1, -1},  {2, 2},   {3, -1},  {5, 5},
                      {8, 8}, {11, -1}, {12, 12}, {16, -1}, {-1, -1}};
  for (const Row& r : rows) {
    const auto* wave = ApplesSceneManager::WaveAt(r.count);
    EXPECT_EQ(wave ? wave->First : -1, r.first) << r.count;
  }
}

// One apple: a sprite that fades in at Speed 1, a scale from 0.6 to 1 at 0.8 a second, and a
// collider that comes on when it can be picked.
class AppleTest : public FrameworkTest {
 protected:
  // The object is switched on only after its components are linked to each other, so they start
  // with their references in place. The reset then gives every test the same start: alpha 0, scale
  // 0.6, collider off.
  AppleTest() {
    GameObject* g = Make("Apple", nullptr, false);
    g->GetTransform().SetLocalScale({0.6f, 0.6f, 1});
    sprite = g->AddComponent<SpriteRenderer>();
    box = g->AddComponent<BoxCollider2D>();
    box->SetEnabled(false);
    auto* disolve = g->AddComponent<Disolve>();
    disolve->Sprites = {sprite};
    disolve->Speed = 1;
    disolve->Invert = true;
    disolve->IsInvertReset = false;
    auto* scale = g->AddComponent<Scale>();
    scale->MaxSize = 1;
    scale->GrowFactor = 0.8f;
    apple = g->AddComponent<Apple>();
    apple->Disolve = disolve;
    apple->Collider2D = box;
    apple->ScaleScript = scale;
    g->SetActive(true);
    apple->ResetToDefault();
    Frame();
  }
  float Alpha() const { return sprite->Color.a; }
  float Size() const { return apple->GetTransform().LocalScale().x; }

  SpriteRenderer* sprite = nullptr;
  BoxCollider2D* box = nullptr;
  Apple* apple = nullptr;
};

struct GrowthCase {
  const char* name;
  double at;  // seconds after Grow
  bool fading;
  bool swelling;
  bool pickable;
};

class AppleGrowthTest : public AppleTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(AppleGrowthTest, FadesInThenSwellsThenCanBePicked) {
  const GrowthCase& c = GetParam();
  EXPECT_FLOAT_EQ(Alpha(), 0) << "unripe apples are not seen";
  apple->Grow();
  RunFor(c.at);
  // Both bounds are strict, so false means either not begun or already finished.
  EXPECT_EQ(Alpha() > 0 && Alpha() < 1, c.fading) << Alpha();
  EXPECT_EQ(Size() > 0.6f && Size() < 1, c.swelling) << Size();
  EXPECT_EQ(box->Enabled(), c.pickable);
  EXPECT_EQ(apple->IsPickable(), c.pickable);
}

// The fade takes 1 s at Speed 1 and the swelling (1 - 0.6) / 0.8 = 0.5 s, so 2.25 falls within the
// swelling and 2.9 after it, still too early to pick.
INSTANTIATE_TEST_SUITE_P(Moments, AppleGrowthTest,
                         ::testing::Values(GrowthCase{"Fading", 0.5, true, false, false},
                                           GrowthCase{"Faded", 1.5, false, false, false},
                                           GrowthCase{"Swelling", 2.25, false, true, false},
                                           GrowthCase{"Swollen", 2.9, false, false, false},
                                           GrowthCase{"Pickable", 3.05, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whenever the reset comes, the apple is unripe again and stays so: no growth goes on behind it
// to turn its collider on later (an invisible apple the next play could pick).
class AppleResetTest : public AppleTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(AppleResetTest, PutsItBackUnripeAndStopsItsGrowth) {
  const GrowthCase& c = GetParam();
  apple->Grow();
  RunFor(c.at);
  apple->ResetToDefault();
  EXPECT_FALSE(box->Enabled());
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_FLOAT_EQ(Size(), 0.6f);
  EXPECT_FALSE(apple->IsGrowing());
  // Longer than the 3.05 s in which a whole growth ends, so a routine that outlived the reset
  // would have turned the collider on by now.
  RunFor(4);
  EXPECT_FALSE(box->Enabled()) << "no growth left running";
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_FLOAT_EQ(Size(), 0.6f);
  // It grows again from the start when asked.
  apple->Grow();
  RunFor(3.05);
  EXPECT_TRUE(apple->IsPickable());
}

// Only the time of each row is read here; the three flags serve the growth test.
INSTANTIATE_TEST_SUITE_P(Moments, AppleResetTest,
                         ::testing::Values(GrowthCase{"BeforeGrowing", 0, false, false, false},
                                           GrowthCase{"WhileFading", 0.5, false, false, false},
                                           GrowthCase{"WhileSwelling", 2.25, false, false, false},
                                           GrowthCase{"Grown", 3.5, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
