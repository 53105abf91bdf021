/*
 * Checks the scale, fade, hover and tap effects by building small objects in the toolkit scene,
 * starting an effect and stepping frames. Starting a scale or fade already makes its first step
 * inside the call, so frame counts and expected values include that step. Each section has a
 * fixture that builds its component, and tables of cases feed the parameterised tests. Effects are
 * judged by the transform or sprite colour they leave, and by RoutineCount, which falls to zero
 * once an effect has ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EffectsFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Disolve.h"
#include "toolkit/Enemy.h"
#include "toolkit/Fly.h"
#include "toolkit/Scale.h"

namespace farm {
namespace {

using testing::EffectsTest;

// --- Scale ---

class ScaleTest : public EffectsTest {
 protected:
  // All three axes get the same size, so Size can read x alone. IsLoop and StartAutomatic keep
  // their defaults, and tests that pulse set them.
  Scale* MakeScaled(float size, float minSize, float maxSize, float growFactor) {
    GameObject* g = Make("Apple");
    g->GetTransform().SetLocalScale({size, size, size});
    auto* s = g->AddComponent<Scale>();
    s->MinSize = minSize;
    s->MaxSize = maxSize;
    s->GrowFactor = growFactor;
    return s;
  }
  static float Size(Scale* s) { return s->GetTransform().LocalScale().x; }
};

TEST_F(ScaleTest, GrowingStopsJustPastMaxSizeAfterAboutAQuarterSecond) {
  Scale* s = MakeScaled(0.5f, 0, 1, 2);
  s->ScaleUp();
  // The added 1 counts the step that ScaleUp makes before any frame has run.
  int frames = 1 + RunUntil([&] { return s->RoutineCount() == 0; }, 200);
  const float step = 2.0f / 60;
  EXPECT_GT(Size(s), 1.0f);
  // Growth stops after the first step past the maximum, so the overshoot is at most one step: 1 +
  // 2/60, about 1.033.
  EXPECT_LE(Size(s), 1.0f + step + 1e-4f);
  EXPECT_FLOAT_EQ(s->GetTransform().LocalScale().z, Size(s)) << "all three axes grow";
  // From 0.5 to 1 at 2/60 a step is 15 steps. The size has to pass 1, and rounding may add a step,
  // hence the range.
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 18);
}

struct ShrinkCase {
  const char* name;
  float size;
  float minSize;
  bool shrinks;
};

class ScaleDownTest : public ScaleTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(ScaleDownTest, ShrinkingStopsJustBelowMinSizeOrAtOnceWhenAlreadyBelow) {
  const ShrinkCase& c = GetParam();
  // At 3 a second a step is 0.05, so 1 reaches 0.5 in about 10 steps and 120 frames are ample.
  Scale* s = MakeScaled(c.size, c.minSize, 5, 3);
  s->ScaleDown();
  Frames(120);
  EXPECT_EQ(s->RoutineCount(), 0u);
  if (c.shrinks) {
    EXPECT_LT(Size(s), c.minSize);
    EXPECT_GE(Size(s), c.minSize - 3.0f / 60 - 1e-4f);
  } else {
    // No step is made at all, so the size is still the one it was given.
    EXPECT_FLOAT_EQ(Size(s), c.size);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleDownTest,
                         ::testing::Values(ShrinkCase{"FromAbove", 1, 0.5f, true},
                                           ShrinkCase{"AlreadyBelow", 0.3f, 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScaleTest, ThePulseGoesUpAndDownWhileIsLoopAndNotAtAllWithout) {
  Scale* s = MakeScaled(1, 0.8f, 1.2f, 2);
  s->StartScale();
  Frames(5);
  EXPECT_EQ(s->RoutineCount(), 0u) << "IsLoop false: nothing to do";
  EXPECT_FLOAT_EQ(Size(s), 1);

  s->IsLoop = true;
  s->StartScale();
  // These start outside the range of the pulse, so the first frame replaces both.
  float highest = 0, lowest = 10;
  for (int i = 0; i < 240; ++i) {
    Frame();
    highest = std::max(highest, Size(s));
    lowest = std::min(lowest, Size(s));
  }
  // A step is 2/60, so a swing between 0.8 and 1.2 takes about 12 frames, and 240 frames cover
  // many swings. Both limits are passed before the pulse turns round.
  EXPECT_GT(highest, 1.2f);
  EXPECT_LT(lowest, 0.8f);
  EXPECT_GT(s->RoutineCount(), 0u);

  s->Stop();
  const float stopped = Size(s);
  Frames(30);
  EXPECT_EQ(s->RoutineCount(), 0u);
  EXPECT_FLOAT_EQ(Size(s), stopped);
}

// A start on an inactive object is dropped, not kept for later: the routine count is still zero
// after the call.
TEST_F(ScaleTest, StartsNeedTheObjectsOwnFlagAndSetScaleByTimeStopsNothing) {
  Scale* s = MakeScaled(0.5f, 0, 1, 1);
  s->IsLoop = true;
  s->Owner().SetActive(false);
  s->ScaleUp();
  EXPECT_EQ(s->RoutineCount(), 0u);
  s->Owner().SetActive(true);

  s->ScaleUp();
  const size_t growing = s->RoutineCount();
  s->SetScaleByTime({9, 9, 9});
  EXPECT_GT(s->RoutineCount(), growing) << "the pulse joins the growth";
  // No frame runs between the two starts, so the size shows just their first steps of 1/60 each:
  // 0.5 to about 0.533.
  EXPECT_FLOAT_EQ(Size(s), 0.5f + 2.0f / 60) << "both step at once; the vector is not used";

  // SetScale, unlike SetScaleByTime, uses its vector, and does so at once with each axis on its
  // own.
  s->SetScale({2, 3, 4});
  EXPECT_EQ(s->GetTransform().LocalScale(), (Vector3{2, 3, 4}));
}

// The object is loaded inactive, so that the SetActive call is what sets off the pulse. At 1/60 a
// frame it needs about 6 frames up and 12 down, well within 60.
TEST_F(ScaleTest, StartAutomaticPulsesFromActivation) {
  Load(R"({"name": "Star", "active": false, "transform": {"scale": [1, 1, 1]},
      "components": [{"type": "Scale", "MaxSize": 1.1, "MinSize": 0.9, "GrowFactor": 1,
                      "IsLoop": true, "StartAutomatic": true}]})");
  GameObject* star = scene().Find("Star");
  star->SetActive(true);
  float highest = 0, lowest = 10;
  for (int i = 0; i < 60; ++i) {
    Frame();
    highest = std::max(highest, star->GetTransform().LocalScale().x);
    lowest = std::min(lowest, star->GetTransform().LocalScale().x);
  }
  EXPECT_GT(highest, 1.1f);
  EXPECT_LT(lowest, 0.9f);
}

// --- Disolve ---

class DisolveTest : public EffectsTest {
 protected:
  // The pieces begin at alpha 0.5, which is neither end of a fade, so a test can tell that the
  // fade sets its own starting alpha. The three colour channels differ, so a mixed-up channel
  // would show.
  Disolve* MakeFade(float speed, bool invert) {
    GameObject* g = Make("Earth");
    auto* d = g->AddComponent<Disolve>();
    d->Speed = speed;
    d->Invert = invert;
    for (int i = 0; i < 2; ++i) {
      auto* r = Make("Piece" + std::to_string(i), g)->AddComponent<SpriteRenderer>();
      r->Color = {0.2f, 0.4f, 0.6f, 0.5f};
      d->Sprites.push_back(r);
    }
    return d;
  }
  static float Alpha(Disolve* d, size_t i = 0) { return d->Sprites[i]->Color.a; }
};

struct FadeCase {
  const char* name;
  bool invert;
  std::vector<float> alphas;  // at the start, then after each frame
};

class DisolveOverTimeTest : public DisolveTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(DisolveOverTimeTest, AlphaMovesOneStepAFrameUntilItReachesTheEnd) {
  const FadeCase& c = GetParam();
  Disolve* d = MakeFade(8, c.invert);  // 8 × 1/64: an eighth a frame
  // StartDisolve steps at once with the last frame time, so this must come first. It makes the
  // first alpha 1 - 8/64 = 0.875 when fading out.
  Prime(1.0 / 64);
  d->StartDisolve();
  std::vector<float> seen{Alpha(d)};
  for (size_t i = 1; i < c.alphas.size(); ++i) {
    Frame(1.0 / 64);
    seen.push_back(Alpha(d));
  }
  ASSERT_EQ(seen.size(), c.alphas.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.alphas[i], 1e-5f) << i;
  // The end is reached at index 7 of the table. The last two entries check that later frames leave
  // the alpha there.
  EXPECT_EQ(d->RoutineCount(), 0u);
  EXPECT_NEAR(Alpha(d, 1), seen.back(), 1e-6f) << "every sprite";
  EXPECT_EQ(d->Sprites[1]->Color.b, 0.6f) << "colour kept";
}

INSTANTIATE_TEST_SUITE_P(
    Directions, DisolveOverTimeTest,
    ::testing::Values(
        FadeCase{"Out", false, {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0, 0, 0}},
        FadeCase{"In", true, {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisolveTest, TheLastStepMayPassTheEndUnclamped) {
  Disolve* d = MakeFade(12, false);
  Prime(1.0 / 16);  // 0.75 a step
  // The start takes alpha from 1 to 0.25, and the first frame takes it to -0.5 and ends the fade.
  // The other two frames change nothing.
  d->StartDisolve();
  Frames(3, 1.0 / 16);
  EXPECT_NEAR(Alpha(d), -0.5f, 1e-5f);
  EXPECT_EQ(d->RoutineCount(), 0u);
}

TEST_F(DisolveTest, DefaultSpeedFadesOutInATenthOfASecondAndResetMakesItOpaque) {
  Disolve* d = MakeFade(10, false);
  d->StartDisolve();
  int frames = RunUntil([&] { return d->RoutineCount() == 0; }, 60);
  // A step is 10/60, so six steps cover the fade. The start makes one of them, which leaves about
  // five frames, plus room for rounding.
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 7);
  EXPECT_LE(Alpha(d), 0);
  d->ResetToDefault();
  EXPECT_FLOAT_EQ(Alpha(d, 0), 1);
  EXPECT_FLOAT_EQ(Alpha(d, 1), 1);
  // This flag picks the end that a reset goes to: opaque before this line, fully transparent after
  // it.
  d->IsInvertReset = false;
  d->ResetToDefault();
  EXPECT_FLOAT_EQ(Alpha(d), 0);
}

// --- Fly ---

class FlyTest : public EffectsTest {};

TEST_F(FlyTest, HoversInsideTheSquareAboutWhereItStartedInOneRoutine) {
  // A fixed seed makes the random path the same on every run.
  Random::Seed(11);
  GameObject* bee = Make("Bee", nullptr, {1, 2, -3});
  auto* fly = bee->AddComponent<Fly>();
  fly->Radius = 0.5f;
  fly->Speed = 4;
  fly->Delay = 0.1f;
  fly->StartFly();
  EXPECT_EQ(fly->CenterPosition(), (Vector3{1, 2, -3}));
  float travelled = 0;
  Vector3 last = bee->GetTransform().Position();
  for (int i = 0; i < 600; ++i) {
    Frame();
    Vector3 p = bee->GetTransform().Position();
    travelled += Vector3::Distance(p, last);
    last = p;
    // The limit holds for each axis by itself, so a corner of the square, about 0.71 from the
    // centre, is still allowed.
    ASSERT_LE(std::fabs(p.x - 1), 0.5f + 1e-4f) << "frame " << i;
    ASSERT_LE(std::fabs(p.y - 2), 0.5f + 1e-4f) << "frame " << i;
    ASSERT_FLOAT_EQ(p.z, -3) << "frame " << i;
    ASSERT_LE(fly->RoutineCount(), 2u) << "one hover and its leg, never a chain";
  }
  // A bee that never moved would pass the checks above, so the path length is checked as well.
  EXPECT_GT(travelled, 5.0f);

  fly->Stop();
  Vector3 stopped = bee->GetTransform().Position();
  Frames(30);
  EXPECT_EQ(bee->GetTransform().Position(), stopped);
  EXPECT_EQ(fly->RoutineCount(), 0u);
}

// --- Enemy ---

struct EnemyCase {
  const char* name;
  bool destroy;
};

class EnemyTest : public EffectsTest, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(EnemyTest, ATapLeavesABurstAtTheEnemyForASecondAndRemovesTheEnemy) {
  // The template's z differs from the enemy's, which shows that a copy takes x and y from the
  // enemy and keeps its own z of -3.
  GameObject* burst = Make("Burst", nullptr, {7, 7, -3});
  GameObject* bug = Make("Ladybird", nullptr, {1, 2, 5});
  auto* enemy = bug->AddComponent<Enemy>();
  enemy->DeathParticles = &burst->GetTransform();
  enemy->IsDestroyOnClick = GetParam().destroy;
  // The handle tells whether the object still exists. The raw pointer may be used only after the
  // handle has been checked.
  Handle<GameObject> bugHandle(bug);
  enemy->OnClick();
  Frame();
  std::vector<GameObject*> bursts;
  for (auto& root : scene().Roots()) {
    // The copy has the same name as the template, so the address has to tell them apart.
    if (root->Name == "Burst" && root.get() != burst) bursts.push_back(root.get());
  }
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->GetTransform().Position(), (Vector3{1, 2, -3}));
  Handle<GameObject> copy(bursts[0]);
  if (GetParam().destroy) {
    EXPECT_FALSE(bugHandle);
  } else {
    ASSERT_TRUE(bugHandle);
    EXPECT_FALSE(bug->ActiveSelf());
  }
  // 61 frames are just over one second, the life of the copy.
  Frames(61);
  EXPECT_FALSE(copy) << "the copy goes after a second";
  EXPECT_TRUE(Handle<GameObject>(burst)) << "the template stays";
}

INSTANTIATE_TEST_SUITE_P(Ends, EnemyTest,
                         ::testing::Values(EnemyCase{"Destroyed", true},
                                           EnemyCase{"Deactivated", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without DeathParticles a tap does nothing, even with IsDestroyOnClick set: the enemy stays
// active and no new root appears.
TEST_F(EffectsTest, AnEnemyWithoutParticlesIgnoresTaps) {
  GameObject* bug = Make("Raven");
  auto* enemy = bug->AddComponent<Enemy>();
  enemy->IsDestroyOnClick = true;
  const size_t roots = scene().Roots().size();
  enemy->OnClick();
  Frame();
  EXPECT_TRUE(bug->ActiveSelf());
  EXPECT_EQ(scene().Roots().size(), roots);
}

}  // namespace
}  // namespace farm
