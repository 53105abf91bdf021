/*
 * Checks curve-driven animation by comparing values, worked out by hand, with the object's
 * transform after a known number of frames. StartAnimate and Move start a routine that reads the
 * curve at elapsed time over duration and blends from Origin to Target, without limiting the blend
 * to that range. The global input block is followed alongside, because the end of a run releases
 * it. Most timing tests use steps of an eighth of a second, so that elapsed times are exact. Later
 * tests cover the shared curves, from a scene list or a file, and the CurvePercent function on its
 * own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EffectsFixture.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/CurvesHolder.h"

namespace farm {
namespace {

using testing::EffectsTest;
using testing::ScratchFolder;

// Straight from 0 to 1.5 at half time, then back to 1: a curve that overshoots its end.
AnimationCurve Overshoot() {
  // Each key is time, value, slope in, slope out. The slopes equal those of the straight lines
  // between keys, 1.5 / 0.5 = 3 and -0.5 / 0.5 = -1, so the pieces do not bend and values between
  // keys are easy to work out.
  return AnimationCurve({{0, 0, 3, 3}, {0.5f, 1.5f, 3, -1}, {1, 1, -1, -1}});
}

class CurveAnimationTest : public EffectsTest {
 protected:
  // Leaves the type, the curve and the input block at the component's defaults; tests change these
  // before they start a run.
  AnimationCurveBehaviour* MakeAnimated(Vector3 origin, Vector3 target, float duration = 1,
                                        GameObject* parent = nullptr) {
    GameObject* g = Make("Panel", parent);
    auto* a = g->AddComponent<AnimationCurveBehaviour>();
    a->Origin = origin;
    a->Target = target;
    a->Duration = duration;
    return a;
  }
  static float X(AnimationCurveBehaviour* a) { return a->GetTransform().Position().x; }
};

// Records x after the start and after each frame, then compares the whole path. The target is 2
// and the curve peaks at 1.5, so x must reach 3 on the way: the blend is not cut off at the
// target.
TEST_F(CurveAnimationTest, ARunFollowsTheCurveBeyondItsTargetAndEndsOneFrameAfterPassingIt) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {2, 0, 0});
  a->animationCurve = Overshoot();
  Prime(Eighth);
  a->StartAnimate();
  // StartAnimate has already taken the first step: elapsed 0.125 gives 0.125 * 3 * 2 = 0.75 before
  // any frame has run.
  std::vector<float> xs{X(a)};
  // The cap of 20 keeps a run that never ends from hanging the test.
  while (a->RoutineCount() > 0 && xs.size() < 20) {
    EXPECT_TRUE(GeneralSettings::IsBlockInput) << "while running, step " << xs.size();
    Frame(Eighth);
    xs.push_back(X(a));
  }
  // Elapsed 0.125, 0.25 ... 1.0, then 1.125 (the curve's end), then the frame that ends it.
  std::vector<float> expected{0.75f, 1.5f, 2.25f, 3.0f, 2.75f, 2.5f, 2.25f, 2.0f, 2.0f, 2.0f};
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same number.
  ASSERT_EQ(xs.size(), expected.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-4f) << "step " << i;
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_FALSE(a->IsRevert());
}

// The expected values cover position, rotation and scale in each case, so a type that changes
// something other than its own value is caught too.
struct DriveCase {
  const char* name;
  AnimationCurveType type;
  bool local;
  Vector3 origin, target;
  Vector3 position;  // world, half-way
  float angleZ;      // world, half-way
  Vector3 scale;     // local, half-way
};

class CurveDriveTest : public CurveAnimationTest,
                       public ::testing::WithParamInterface<DriveCase> {};

// The parent sits at x 10, so local and world positions differ: half-way to {4, 2, 0} is x 2 in
// world space but x 12 when the values are local. The object starts at local {1, 1, 0}, so {11, 1,
// 0} is the expected position wherever the type does not move it.
TEST_P(CurveDriveTest, HalfWayTheDrivenValueIsHalfWay) {
  const DriveCase& c = GetParam();
  GameObject* parent = Make("Parent", nullptr, {10, 0, 0});
  AnimationCurveBehaviour* a = MakeAnimated(c.origin, c.target, 1, parent);
  a->GetTransform().SetLocalPosition({1, 1, 0});
  a->Type = c.type;
  a->IsUseLocalSpace = c.local;
  Prime(Eighth);
  a->StartAnimate();
  // One step was taken by StartAnimate; these three make it four eighths.
  Frames(3, Eighth);  // elapsed 0.5
  Transform& t = a->GetTransform();
  EXPECT_NEAR(t.Position().x, c.position.x, 1e-4f);
  EXPECT_NEAR(t.Position().y, c.position.y, 1e-4f);
  EXPECT_NEAR(t.EulerAngles().z, c.angleZ, 1e-3f);
  EXPECT_NEAR(t.LocalScale().x, c.scale.x, 1e-4f);
  EXPECT_NEAR(t.LocalScale().y, c.scale.y, 1e-4f);
  // More than enough to finish: five frames take elapsed to 1.125, past the duration of 1, and a
  // sixth ends the routine.
  Frames(8, Eighth);
  EXPECT_EQ(a->RoutineCount(), 0u);
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "the end releases the block for every type";
}

// Half-way to a turn of 90 is 45, and half-way from scale {1, 1, 1} to {3, 5, 1} is {2, 3, 1}.
// RectPosition still runs, ends and releases the block, but leaves the transform as it was.
INSTANTIATE_TEST_SUITE_P(Types, CurveDriveTest,
                         ::testing::Values(DriveCase{"WorldPosition",
                                                     AnimationCurveType::Position,
                                                     false,
                                                     {0, 0, 0},
                                                     {4, 2, 0},
                                                     {2, 1, 0},
                                                     0,
                                                     {1, 1, 1}},
                                           DriveCase{"LocalPosition",
                                                     AnimationCurveType::Position,
                                                     true,
                                                     {0, 0, 0},
                                                     {4, 2, 0},
                                                     {12, 1, 0},
                                                     0,
                                                     {1, 1, 1}},
                                           DriveCase{"Rotation",
                                                     AnimationCurveType::Rotation,
                                                     false,
                                                     {0, 0, 0},
                                                     {0, 0, 90},
                                                     {11, 1, 0},
                                                     45,
                                                     {1, 1, 1}},
                                           DriveCase{"Scale",
                                                     AnimationCurveType::Scale,
                                                     false,
                                                     {1, 1, 1},
                                                     {3, 5, 1},
                                                     {11, 1, 0},
                                                     0,
                                                     {2, 3, 1}},
                                           DriveCase{"RectPositionChangesNothing",
                                                     AnimationCurveType::RectPosition,
                                                     false,
                                                     {0, 0, 0},
                                                     {4, 2, 0},
                                                     {11, 1, 0},
                                                     0,
                                                     {1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The curve is at -0.5 half-way, so the scale is 1 + -0.5 * (2 - 1) = 0.5, below the Origin of 1.
// Limiting the blend to 0..1 would give 1.
TEST_F(CurveAnimationTest, ACurveDippingBelowZeroTakesTheValueBeforeTheOrigin) {
  AnimationCurveBehaviour* a = MakeAnimated({1, 1, 1}, {2, 2, 2});
  a->Type = AnimationCurveType::Scale;
  a->animationCurve = AnimationCurve({{0, 0, -1, -1}, {0.5f, -0.5f, -1, 3}, {1, 1, 3, 3}});
  Prime(Eighth);
  a->StartAnimate();
  Frames(3, Eighth);
  EXPECT_NEAR(a->GetTransform().LocalScale().x, 0.5f, 1e-4f);
}

// A new component reports IsRevert as true, and Move flips it before running, which is why the
// first call goes forwards.
TEST_F(CurveAnimationTest, MoveTogglesAndASecondMoveRunsTheWholeWayBackFromTheTarget) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {4, 0, 0});
  EXPECT_TRUE(a->IsRevert());
  Prime(Eighth);
  a->Move();  // first call: forwards
  EXPECT_FALSE(a->IsRevert());
  Frames(3, Eighth);
  EXPECT_NEAR(X(a), 2, 1e-4f);
  a->Move();  // half-way: back, from the target
  EXPECT_TRUE(a->IsRevert());
  // The second run starts over at the target and has taken one step: 4 - 4 * 0.125 = 3.5. It does
  // not continue from the current x of 2.
  EXPECT_NEAR(X(a), 3.5f, 1e-4f) << "jumps to near the target instead of turning back";
  Frames(10, Eighth);
  EXPECT_NEAR(X(a), 0, 1e-4f);
  // Zero also shows that the first run, interrupted half-way, left no routine behind.
  EXPECT_EQ(a->RoutineCount(), 0u);
}

// Both ways to start are tried. IsRevert staying true means that an ignored Move does not use up a
// toggle, so the next one on an active object still goes forwards.
TEST_F(CurveAnimationTest, AnInactiveObjectIgnoresEveryStart) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {4, 0, 0});
  a->Owner().SetActive(false);
  for (auto start : {&AnimationCurveBehaviour::StartAnimate, &AnimationCurveBehaviour::Move}) {
    (a->*start)();
    EXPECT_TRUE(a->IsRevert());
    EXPECT_EQ(a->RoutineCount(), 0u);
    EXPECT_FALSE(GeneralSettings::IsBlockInput);
  }
}

// With IsBlockInput off the run does not set the block itself, so it is set by hand first. The
// release at the end does not depend on who set it: code that holds the block for its own reasons
// loses it when such a run finishes.
TEST_F(CurveAnimationTest, ARunWithoutItsOwnBlockStillReleasesTheBlockAtItsEnd) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {1, 0, 0}, 0.5f);
  a->IsBlockInput = false;
  GameManager::BlockInput();
  a->StartAnimate();
  Frames(60);
  EXPECT_EQ(a->RoutineCount(), 0u);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// Deactivating the object stops its routine for good at x 2. The release belongs to the end of a
// run, which is never reached, so the block stays on.
TEST_F(CurveAnimationTest, AStoppedRunKeepsItsValueAndTheBlockItSet) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {4, 0, 0});
  Prime(Eighth);
  a->StartAnimate();
  Frames(3, Eighth);
  a->Owner().SetActive(false);
  Frames(10, Eighth);
  EXPECT_NEAR(X(a), 2, 1e-4f);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
}

// With no duration the curve is read at its end, where Overshoot is 1, so x is at the target
// straight away. The routine still lives until the next frame, and the block is released only
// then.
TEST_F(CurveAnimationTest, ZeroDurationAppliesTheEndAtOnceAndEndsOnTheNextFrame) {
  AnimationCurveBehaviour* a = MakeAnimated({0, 0, 0}, {4, 0, 0}, 0);
  a->animationCurve = Overshoot();
  a->StartAnimate();
  EXPECT_NEAR(X(a), 4, 1e-4f);
  EXPECT_EQ(a->RoutineCount(), 1u);
  Frame();
  EXPECT_EQ(a->RoutineCount(), 0u);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// Covers the two ways scene data reaches the component: fields read from JSON, and Move looked up
// by name in the type registry, the way event lists call it.
TEST_F(CurveAnimationTest, SceneFilesSetEveryFieldAndEventListsCallMove) {
  Load(R"({"name": "Shop", "components": [{"type": "AnimationCurveBehaviour",
      "Type": "Scale", "animationCurve": [[0, 0], [1, 1]], "Origin": [1, 1, 1],
      "Target": [2, 2, 2], "Duration": 0.5, "IsBlockInput": false, "IsUseLocalSpace": true}]})");
  auto* a = scene().Find("Shop")->GetComponent<AnimationCurveBehaviour>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Type, AnimationCurveType::Scale);
  EXPECT_EQ(a->Target, (Vector3{2, 2, 2}));
  EXPECT_FLOAT_EQ(a->Duration, 0.5f);
  EXPECT_FALSE(a->IsBlockInput);
  const TypeInfo* info = TypeRegistry::Instance().Find("AnimationCurveBehaviour");
  // Checked before the call below, which dereferences the looked-up method.
  ASSERT_TRUE(info && info->FindMethod("Move"));
  info->FindMethod("Move")->invoke(*a, Value{});
  // The first Move runs forwards, so 60 frames, longer than the 0.5 s duration, leave the scale at
  // the Target.
  Frames(60);
  EXPECT_NEAR(a->GetTransform().LocalScale().x, 2, 1e-4f);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// --- Shared curves ---

class CurvesHolderTest : public EffectsTest {};

// Constant curves give the same value at whatever time they are read, so the value tells which
// item was returned: 0.3 is the first Move and 0.7 the second.
TEST_F(CurvesHolderTest, GetCurveTakesTheFirstItemOfTheTypeAndNoneWithout) {
  auto* holder = Make("Curves")->AddComponent<CurvesHolder>();
  holder->Curves = {{AnimationCurve::Constant(0.3f), CurveType::Move},
                    {AnimationCurve::Constant(0.7f), CurveType::Move},
                    {AnimationCurve::Constant(2.0f), CurveType::FishRod}};
  auto move = CurvesHolder::GetCurve(CurveType::Move);
  ASSERT_TRUE(move);
  EXPECT_FLOAT_EQ(move->Evaluate(0.5f), 0.3f);
  ASSERT_TRUE(CurvesHolder::GetCurve(CurveType::FishRod));
  EXPECT_FLOAT_EQ(CurvesHolder::GetCurve(CurveType::FishRod)->Evaluate(0), 2.0f);
  EXPECT_FALSE(CurvesHolder::GetCurve(CurveType::Rotation));
}

// Move is in both places and FishRod only in the file, so one load shows both which source wins
// and that the file fills the gap.
TEST_F(CurvesHolderTest, ACurvesFileFillsTheTypesTheListLacks) {
  ScratchFolder assets;
  // CurvesFile is a path relative to the asset root, so the root has to point at the scratch
  // folder before the scene loads.
  SetAssetRoot(assets.Path());
  // At time 1 the file's Move would give 2 and its FishRod 3. The extra Wobble entry must not keep
  // the others from loading.
  assets.Write("anim/curves.json", R"({"Move": [[0, 0], [1, 2]], "FishRod": [[0, 0], [1, 3]],
                                       "Wobble": 5})");
  Load(R"({"name": "Curves", "components": [{"type": "CurvesHolder",
      "Curves": [{"Type": "Move", "Curve": 0.5}], "CurvesFile": "anim/curves.json"}]})");
  auto move = CurvesHolder::GetCurve(CurveType::Move);
  ASSERT_TRUE(move);
  EXPECT_FLOAT_EQ(move->Evaluate(1), 0.5f) << "the scene's own item comes first";
  auto rod = CurvesHolder::GetCurve(CurveType::FishRod);
  ASSERT_TRUE(rod);
  EXPECT_FLOAT_EQ(rod->Evaluate(1), 3.0f);
  // In neither the list nor the file, so there is no curve to return.
  EXPECT_FALSE(CurvesHolder::GetCurve(CurveType::BusketMove));
}

// Calls SceneLoader directly because the failure is the expected result and the error list is what
// is examined. The scratch folder stays empty, so the file cannot exist.
TEST_F(CurvesHolderTest, AMissingCurvesFileFailsTheLoadAtTheField) {
  ScratchFolder assets;
  SetAssetRoot(assets.Path());
  std::vector<LoadError> errors;
  EXPECT_FALSE(SceneLoader::LoadText(scene(), R"({"name": "Curves", "components": [
      {"type": "CurvesHolder", "CurvesFile": "anim/none.json"}]})",
                                     "test.json", errors));
  ASSERT_FALSE(errors.empty());
  // The pointer names the field by its place in the JSON: the first component, then its
  // CurvesFile.
  EXPECT_EQ(errors[0].pointer, "/components/0/CurvesFile");
  EXPECT_NE(errors[0].reason.find("anim/none.json"), std::string::npos) << errors[0].reason;
}

struct PercentCase {
  const char* name;
  float elapsed, duration, percent;
};

// Needs no scene or frames, since CurvePercent depends only on its arguments.
class CurvePercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(CurvePercentTest, TheCurveIsReadAtClampedNormalisedTime) {
  const PercentCase& c = GetParam();
  // Rises to 2 instead of 1, so a result that is the normalised time, not the curve's value, would
  // be noticed.
  AnimationCurve doubled = AnimationCurve::Linear(0, 0, 1, 2);
  EXPECT_FLOAT_EQ(CurvePercent(doubled, c.elapsed, c.duration), c.percent);
}

// Elapsed 1 of 2 is time 0.5, which the curve turns into 1. Elapsed 5 of 2 is held at time 1 and
// gives 2, and -1 is held at time 0. A zero or negative duration also reads the end of the curve,
// so a run without length lands on its final value.
INSTANTIATE_TEST_SUITE_P(Times, CurvePercentTest,
                         ::testing::Values(PercentCase{"Start", 0, 2, 0},
                                           PercentCase{"HalfWay", 1, 2, 1},
                                           PercentCase{"PastTheEnd", 5, 2, 2},
                                           PercentCase{"BeforeTheStart", -1, 2, 0},
                                           PercentCase{"ZeroDuration", 0, 0, 2},
                                           PercentCase{"NegativeDuration", 1, -1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
