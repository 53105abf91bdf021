/*
 * Checks that objects and the camera end up in the right place on screens of different shapes.
 * With a view half-height of 1 the side edges lie at plus and minus width / height from the
 * camera, so expected positions follow from the aspect ratio. Components are mostly configured on
 * inactive objects, because some measure or place on activation while others wait for a frame. The
 * measured edge and the screen factor are static: the first component to measure decides them for
 * later ones. The last groups cover the view above the banner and camera moves between scene and
 * menu.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/app/Settings.h"
#include "shell/BorderFit.h"
#include "shell/CameraManager.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::ShellTest;

class ScreenFitTest : public ShellTest {
 protected:
  // The scene is not live until GoLive. Going live here lets a test see what a component does on
  // activation without stepping a frame.
  void SetUp() override { GoLive(); }

  // The object is switched on last, because BorderFit places itself on activation and has to find
  // Anchor and Multiplier already set. The start x of 5 lies on neither edge, so a fit that did
  // nothing would show, while y 2 and z 3 are there to be found unchanged.
  BorderFit* MakeFit(const std::string& name, TextAnchor anchor, float multiplier = 1,
                     Vector3 start = {5, 2, 3}) {
    GameObject* g = Make(name, nullptr, false);
    g->GetTransform().SetPosition(start);
    auto* fit = g->AddComponent<BorderFit>();
    fit->Anchor = anchor;
    fit->Multiplier = multiplier;
    g->SetActive(true);
    return fit;
  }
};

// ScreenDifference for a camera of view half-height 1 on screens of several shapes.
struct ScreenCase {
  const char* name;
  int width, height;
  float cameraX;
  // The aspect ratio divided by 1.78: 1440 x 1080 gives 1.3333 / 1.78 = 0.749.
  float expected;
};

class ScreenDifferenceTest : public ScreenFitTest,
                             public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenDifferenceTest, FirstBorderFitSetsIt) {
  const ScreenCase& c = GetParam();
  Camera::SetScreenSize(c.width, c.height);
  MakeCamera(c.cameraX);
  MakeFit("Edge", TextAnchor::MiddleLeft);
  EXPECT_NEAR(GeneralSettings::ScreenDifference, c.expected, 1e-3);
}

// The manager is added to an object that is already active and the factor is read without stepping
// a frame, so with a camera present it has to be measured right then.
TEST_P(ScreenDifferenceTest, GameManagerSetsItBeforeAnyBorderFit) {
  const ScreenCase& c = GetParam();
  Camera::SetScreenSize(c.width, c.height);
  MakeCamera(c.cameraX);
  Make("GameManager")->AddComponent<GameManager>();
  EXPECT_NEAR(GeneralSettings::ScreenDifference, c.expected, 1e-3);
}

// Reference has the aspect 1.78 itself and gives 1, while 16:9 gives 1.7778 / 1.78 = 0.9988, just
// far enough from 1 for the tolerance of 1e-3 to tell them apart. CameraAwayFromZero repeats the
// 4:3 case with the camera at x 7.5: the factor depends on the width of the view, not on the world
// x of its edge.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenDifferenceTest,
    ::testing::Values(ScreenCase{"Reference", 1780, 1000, 0, 1.0f},
                      ScreenCase{"Wide16by9", 1920, 1080, 0, (16.0f / 9.0f) / 1.78f},
                      ScreenCase{"Tablet4by3", 1440, 1080, 0, (4.0f / 3.0f) / 1.78f},
                      ScreenCase{"CameraAwayFromZero", 1440, 1080, 7.5f, (4.0f / 3.0f) / 1.78f}),
    [](const auto& info) { return std::string(info.param.name); });

// With no camera to measure, the factor stays at 1 on waking and the manager tries again on its
// first frame. Without that second try the order in which the objects wake would decide whether
// the factor is right.
TEST_F(ScreenFitTest, GameManagerMeasuresOnItsFirstFrameWhenTheCameraWakesLater) {
  Camera::SetScreenSize(1440, 1080);
  Make("GameManager")->AddComponent<GameManager>();
  EXPECT_FLOAT_EQ(GeneralSettings::ScreenDifference, 1.0f) << "no camera yet";
  MakeCamera();
  Frame();
  EXPECT_NEAR(GeneralSettings::ScreenDifference, 0.749f, 1e-3);
}

// The fit measures 0.749 at 4:3, then the screen turns 16:9 before the manager arrives. A second
// measurement would give 0.9988, so an unchanged value shows that the manager keeps a factor that
// was already set, both on waking and on its first frame.
TEST_F(ScreenFitTest, GameManagerLeavesAFactorSetByBorderFit) {
  Camera::SetScreenSize(1440, 1080);
  MakeCamera();
  BorderFit* fit = MakeFit("Edge", TextAnchor::MiddleLeft);
  (void)fit;
  float measured = GeneralSettings::ScreenDifference;
  Camera::SetScreenSize(1920, 1080);
  Make("GameManager")->AddComponent<GameManager>();
  Frame();
  EXPECT_FLOAT_EQ(GeneralSettings::ScreenDifference, measured);
}

// Where a BorderFit ends on a 16:9 screen (left edge at -16/9) with a camera at x 0.
struct FitCase {
  const char* name;
  TextAnchor anchor;
  float multiplier;
  float x;
};

// Runs each anchor and multiplier on the same 16:9 screen, so the cases differ in nothing but the
// fit's own fields.
class BorderFitPlaceTest : public ScreenFitTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BorderFitPlaceTest, MovesToTheEdgeKeepingYAndZ) {
  const FitCase& c = GetParam();
  MakeCamera();
  BorderFit* fit = MakeFit("Edge", c.anchor, c.multiplier);
  Vector3 p = fit->GetTransform().Position();
  EXPECT_NEAR(p.x, c.x, 1e-4);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
}

// The left edge, -1.7778; its negative is the right edge. This is not quite -1.78, and the place
// test's tolerance of 1e-4 is fine enough to see the difference of 0.0022.
constexpr float kEdge = -16.0f / 9.0f;
// MiddleLeft pins to the left edge and the other anchors tried here to the right. A multiplier of
// 2 moves the object by +1.78 on either side: the right one goes to 1.7778 + 1.78 = 3.5578, the
// left one inwards to -1.7778 + 1.78 = 0.0022. A multiplier of 0.5 leaves it on the plain edge.
INSTANTIATE_TEST_SUITE_P(
    Anchors, BorderFitPlaceTest,
    ::testing::Values(FitCase{"Left", TextAnchor::MiddleLeft, 1, kEdge},
                      FitCase{"Right", TextAnchor::MiddleRight, 1, -kEdge},
                      FitCase{"OtherAnchorsPinRight", TextAnchor::UpperLeft, 1, -kEdge},
                      FitCase{"RightMultiplier2", TextAnchor::MiddleRight, 2, -kEdge + 1.78f},
                      FitCase{"LeftMultiplier2", TextAnchor::MiddleLeft, 2, kEdge + 1.78f},
                      FitCase{"MultiplierBelow1Ignored", TextAnchor::MiddleLeft, 0.5f, kEdge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenFitTest, FirstBorderFitMeasuresForAll) {
  Camera* camera = MakeCamera();
  MakeFit("First", TextAnchor::MiddleLeft);
  float first = BorderFit::PositionX;
  EXPECT_NEAR(first, kEdge, 1e-4);
  float factor = GeneralSettings::ScreenDifference;
  // Later ones reuse the edge even when the camera has moved, and leave the factor alone.
  camera->GetTransform().SetPosition({20, 0, -10});
  // A fresh measurement here would put the left edge at 20 - 1.3333 = 18.667, far from the stored
  // -1.7778, so the checks below can tell reuse from measuring again.
  Camera::SetScreenSize(1440, 1080);
  BorderFit* later = MakeFit("Later", TextAnchor::MiddleLeft);
  EXPECT_FLOAT_EQ(BorderFit::PositionX, first);
  EXPECT_FLOAT_EQ(GeneralSettings::ScreenDifference, factor);
  EXPECT_NEAR(later->GetTransform().Position().x, kEdge, 1e-4);
}

// The object is moved to x 0 by hand and then switched off and on. Placing is tied to activation,
// not to the first wake, so it returns to the right edge at 1.7778.
TEST_F(ScreenFitTest, BorderFitPlacesAgainOnEachActivation) {
  MakeCamera();
  BorderFit* fit = MakeFit("Edge", TextAnchor::MiddleRight);
  fit->GetTransform().SetPosition({0, 1, 0});
  fit->Owner().SetActive(false);
  fit->Owner().SetActive(true);
  EXPECT_NEAR(fit->GetTransform().Position().x, -kEdge, 1e-4);
}

// With no camera the static edge keeps its 0 and the factor its 1, so no made-up measurement is
// left behind for others to use.
TEST_F(ScreenFitTest, BorderFitWithoutACameraWarnsAndLeavesTheFactor) {
  LogRecorder log;
  MakeFit("Edge", TextAnchor::MiddleLeft);
  EXPECT_TRUE(log.Has("no main camera", LogLevel::Warning));
  EXPECT_FLOAT_EQ(BorderFit::PositionX, 0);
  EXPECT_FLOAT_EQ(GeneralSettings::ScreenDifference, 1.0f);
}

// Unlike BorderFit, this one places itself on its first frame, so x is still 9 right after
// activation. The offset is added to the world x with its own sign on both sides: 0.5 on the left
// gives -1.2778, and -0.25 on the right gives 1.5278, both inwards.
TEST_F(ScreenFitTest, BorderAutoPinsToAnEdgeOnItsFirstFrame) {
  MakeCamera();
  struct Case {
    bool left;
    float add;
    float x;
  };
  for (Case c : {Case{true, 0, kEdge}, Case{false, 0, -kEdge}, Case{true, 0.5f, kEdge + 0.5f},
                 Case{false, -0.25f, -kEdge - 0.25f}}) {
    GameObject* g = Make("Auto", nullptr, false);
    g->GetTransform().SetPosition({9, 4, 1});
    auto* a = g->AddComponent<BorderAuto>();
    a->m_isLeft = c.left;
    a->m_addPosX = c.add;
    g->SetActive(true);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 9) << "waits for its first frame";
    Frame();
    Vector3 p = g->GetTransform().Position();
    EXPECT_NEAR(p.x, c.x, 1e-4) << c.left << " " << c.add;
    EXPECT_FLOAT_EQ(p.y, 4);
    EXPECT_FLOAT_EQ(p.z, 1);
  }
}

// --- Edge anchors and width fits ---

// A hub button 0.208 from its edge on the design screen, and where it is on other shapes: as
// far from its edge (or, not following narrower screens, at its design place there).
struct AnchorCase {
  const char* name;
  int width, height;
  TextAnchor anchor;
  bool followNarrower;
  float x;  // design x: -1.57 on the left, 1.57 on the right
};

class EdgeAnchorTest : public ScreenFitTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(EdgeAnchorTest, KeepsItsDistanceFromTheEdgeWithItsCurve) {
  const AnchorCase& c = GetParam();
  // UpperLeft counts as left for an EdgeAnchor, whereas a BorderFit pins it to the right.
  const bool left = c.anchor == TextAnchor::MiddleLeft || c.anchor == TextAnchor::UpperLeft;
  const float design = left ? -1.57f : 1.57f;
  MakeCamera();
  GameObject* g = Make("Button", nullptr, false);
  g->GetTransform().SetPosition({design, 1.5f, -3});
  // The curve holds absolute end points, so the anchor has to shift these along with the object.
  // Otherwise playing the curve would bring the button back to its design x.
  auto* curve = g->AddComponent<AnimationCurveBehaviour>();
  curve->Origin = {design, 0.8f, -3};
  curve->Target = {design, 1.5f, -3};
  auto* anchor = g->AddComponent<EdgeAnchor>();
  anchor->Anchor = c.anchor;
  anchor->FollowNarrower = c.followNarrower;
  g->SetActive(true);
  EXPECT_FLOAT_EQ(g->GetTransform().Position().x, design) << "the design screen";

  // The new size is picked up on the next frame, without switching the object off and on.
  Camera::SetScreenSize(c.width, c.height);
  Frame();
  // The tolerance leaves room for 2732 x 2048, which is 1.33398 and not exactly 4:3; its edge is
  // off by about 0.0007.
  EXPECT_NEAR(g->GetTransform().Position().x, c.x, 1e-3);
  EXPECT_FLOAT_EQ(g->GetTransform().Position().y, 1.5f);
  EXPECT_NEAR(curve->Origin.x, c.x, 1e-3);
  EXPECT_NEAR(curve->Target.x, c.x, 1e-3);
  EXPECT_FLOAT_EQ(curve->Origin.y, 0.8f);
  // Back on the design screen, back at the design place: shifts do not pile up.
  Camera::SetScreenSize(1920, 1080);
  Frame();
  EXPECT_NEAR(g->GetTransform().Position().x, design, 1e-4);
  EXPECT_NEAR(curve->Origin.x, design, 1e-4);
}

// Offsets of the right edge from its design place; the left edge moves by the same amount the
// other way, hence the minus sign in the left cases. At 4:3 a left button goes to -1.57 + 0.444 =
// -1.126, which is again 0.208 from the edge at -1.333.
constexpr float kFourThirds = 4.0f / 3.0f - 16.0f / 9.0f;     // edge offset at 4:3 (-0.444)
constexpr float kTwentyNinths = 20.0f / 9.0f - 16.0f / 9.0f;  // at 20:9 (+0.444)
INSTANTIATE_TEST_SUITE_P(
    Shapes, EdgeAnchorTest,
    ::testing::Values(
        AnchorCase{"LeftOn4by3", 1024, 768, TextAnchor::MiddleLeft, true, -1.57f - kFourThirds},
        AnchorCase{"LeftOn20by9", 2400, 1080, TextAnchor::MiddleLeft, true, -1.57f - kTwentyNinths},
        AnchorCase{"UpperLeftIsLeft", 2400, 1080, TextAnchor::UpperLeft, true,
                   -1.57f - kTwentyNinths},
        AnchorCase{"RightOn4by3", 2732, 2048, TextAnchor::MiddleRight, true, 1.57f + kFourThirds},
        AnchorCase{"RightOn16by10", 1280, 800, TextAnchor::MiddleRight, true,
                   1.57f + 1.6f - 16.0f / 9.0f},
        AnchorCase{"RightOn20by9", 2400, 1080, TextAnchor::MiddleRight, true,
                   1.57f + kTwentyNinths},
        AnchorCase{"OnlyOutwardsStaysOn4by3", 1024, 768, TextAnchor::MiddleRight, false, 1.57f},
        AnchorCase{"OnlyOutwardsMovesOn20by9", 2400, 1080, TextAnchor::MiddleLeft, false,
                   -1.57f - kTwentyNinths}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenFitTest, WidthFitShrinksWhatIsWiderThanTheScreenAndOnlyThat) {
  MakeCamera();
  GameObject* g = Make("Panel", nullptr, false);
  g->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  auto* fit = g->AddComponent<WidthFit>();
  fit->Width = 2.9f;
  fit->Margin = 0.05f;
  g->SetActive(true);
  EXPECT_FLOAT_EQ(fit->Factor(), 1) << "fits 16:9";
  EXPECT_EQ(g->GetTransform().LocalScale(), (Vector3{0.5f, 0.5f, 1}));
  // Widths for a height of 1080. The second is 1728, a 16:10 screen with a view 3.2 wide, which
  // still fits. Wider screens do not enlarge the panel, and coming back to 1440 gives 0.8889
  // again, so the factor is applied to the original scale and does not pile up.
  const std::pair<int, float> shapes[] = {
      {1440, (2 * 4.0f / 3.0f) / 3.0f}, {1280 * 1080 / 800, 1}, {2400, 1}, {1440, 0.8889f}};
  for (auto [width, factor] : shapes) {
    Camera::SetScreenSize(width, 1080);
    Frame();
    SCOPED_TRACE(width);
    EXPECT_NEAR(fit->Factor(), factor, 1e-3);
    EXPECT_NEAR(g->GetTransform().LocalScale().x, 0.5f * factor, 1e-3);
    EXPECT_NEAR(g->GetTransform().LocalScale().y, 0.5f * factor, 1e-3);
    EXPECT_FLOAT_EQ(g->GetTransform().LocalScale().z, 1);
  }
}

// --- The play area above the banner ---

class PlayAreaTest : public ScreenFitTest {
 protected:
  // The strip is loaded before the area is first activated, since activation is what changes the
  // view. The game object stays inactive here, so each test chooses when to open it.
  void SetUp() override {
    ScreenFitTest::SetUp();
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"screen", R"({"bannerStrip": 90})"}}));
    camera = MakeCamera(0);
    game = Make("Game", nullptr, false);
    game->AddComponent<PlayArea>();
  }
  // Window pixels from the top of a world height.
  float RowOf(float y) const { return camera->WorldToWindowPixels({0, y, 0}).y; }

  Camera* camera = nullptr;
  GameObject* game = nullptr;
};

// A strip of 90 on a design height of 1080 is 1/12 of the screen, which leaves 11/12 for the world
// height of 2. The half-height therefore grows to 12/11 = 1.0909, and the camera has to sink by
// 1/11 to keep world y 1 on the top row. At 1080 rows y -1 falls on row 990. Closing undoes both
// changes, so each shape starts from the same view.
TEST_F(PlayAreaTest, TheDesignHeightSitsAboveTheBannerStripWhileTheGameIsOpen) {
  for (auto [w, h] : {std::pair{1920, 1080}, {1024, 768}, {2400, 1080}, {2732, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Camera::SetScreenSize(w, h);
    game->SetActive(true);
    EXPECT_NEAR(RowOf(1), 0, 0.01) << "the top stays";
    EXPECT_NEAR(RowOf(-1), h * 11.0f / 12.0f, 0.01) << "the design bottom meets the strip";
    EXPECT_NEAR(camera->OrthographicSize, 12.0f / 11.0f, 1e-5);
    game->SetActive(false);
    EXPECT_FLOAT_EQ(camera->OrthographicSize, 1);
    EXPECT_EQ(camera->GetTransform().Position(), (Vector3{0, 0, -10}));
  }
}

// On closing, the half-height goes back to 1, but a position set by someone else in the meantime
// is kept exactly. Undoing the downward shift regardless would leave the camera at y 0.0909.
TEST_F(PlayAreaTest, APlacementMadeMeanwhileStandsWhenTheGameCloses) {
  game->SetActive(true);
  camera->GetTransform().SetPosition({10, 0, -10});  // the hub, before the game is hidden
  game->SetActive(false);
  EXPECT_EQ(camera->GetTransform().Position(), (Vector3{10, 0, -10}));
  EXPECT_FLOAT_EQ(camera->OrthographicSize, 1);
}

TEST_F(PlayAreaTest, WithoutAStripTheViewIsLeftAlone) {
  Settings::Instance().Clear();
  game->SetActive(true);
  EXPECT_FLOAT_EQ(camera->OrthographicSize, 1);
  EXPECT_EQ(camera->GetTransform().Position(), (Vector3{0, 0, -10}));
}

// --- Camera manager ---

class CameraManagerTest : public ScreenFitTest {
 protected:
  // Both positions are filled in before the manager is activated, and one frame is run so that a
  // test begins after its first update.
  void SetUp() override {
    ScreenFitTest::SetUp();
    camera = MakeCamera();
    GameObject* g = Make("CameraManager", nullptr, false);
    cm = g->AddComponent<CameraManager>();
    cm->SceneCameraPosition = {0, 0, -10};
    cm->MenuCameraPosition = {30, 0, -10};
    g->SetActive(true);
    Frame();
  }
  Vector3 CameraAt() const { return camera->GetTransform().Position(); }
  Camera* camera = nullptr;
  CameraManager* cm = nullptr;
};

TEST_F(CameraManagerTest, SetPositionsPlaceTheCameraAtOnce) {
  cm->SetMenuCamera();
  EXPECT_EQ(CameraAt(), (Vector3{30, 0, -10}));
  cm->SetSceneCamera();
  EXPECT_EQ(CameraAt(), (Vector3{0, 0, -10}));
}

// The action parameter is accepted but not called. The five frames would reveal a call that was
// merely put off.
TEST_F(CameraManagerTest, SetPositionsDoNotRunTheirAction) {
  int runs = 0;
  cm->SetMenuCamera([&runs] { ++runs; });
  cm->SetSceneCamera([&runs] { ++runs; });
  Frames(5);
  EXPECT_EQ(runs, 0);
}

// Speed is in units per second: at 10, a frame of 0.05 seconds covers 0.5, so the 3 units take far
// fewer than the 40 frames allowed. The x must neither fall back nor pass 3 on the way. The action
// runs once and the routine ends, which the three extra frames confirm.
TEST_F(CameraManagerTest, MoveStepsAtSpeedWithoutOvershootAndRunsTheAction) {
  int arrived = 0;
  cm->Speed = 10;
  cm->MoveCamera({3, 0, -10}, [&arrived] { ++arrived; });
  // The first step happens at once, with the last frame's time.
  float afterStart = CameraAt().x;
  EXPECT_NEAR(afterStart, 10 * Time::DeltaTime(), 1e-4);
  float last = afterStart;
  for (int i = 0; i < 40 && !arrived; ++i) {
    Frame(0.05);
    EXPECT_LE(CameraAt().x, 3 + 1e-5f);
    EXPECT_GE(CameraAt().x, last);
    last = CameraAt().x;
  }
  EXPECT_EQ(arrived, 1);
  EXPECT_NEAR(CameraAt().x, 3, 0.01);
  EXPECT_EQ(cm->RoutineCount(), 0u);
  Frames(3);
  EXPECT_EQ(arrived, 1);
}

// After SetMenuCamera the move is still running and would carry the camera on from the menu
// position. SetSceneCamera ends it, and ten more frames show that nothing pulls the camera away
// again.
TEST_F(CameraManagerTest, SetSceneCameraStopsAMoveButSetMenuCameraDoesNot) {
  cm->MoveCamera({5, 0, -10});
  cm->SetMenuCamera();
  EXPECT_EQ(cm->RoutineCount(), 1u);
  cm->SetSceneCamera();
  EXPECT_EQ(cm->RoutineCount(), 0u);
  Frames(10, 0.05);
  EXPECT_EQ(CameraAt(), (Vector3{0, 0, -10}));
}

// Speed is left at its default, so the loop waits for the action instead of counting steps. Its
// limit of 200 frames is 10 seconds for a distance of 30.
TEST_F(CameraManagerTest, MoveToStartGoesToTheOrigin) {
  cm->SetMenuCamera();
  bool done = false;
  cm->MoveToStart([&done] { done = true; });
  for (int i = 0; i < 200 && !done; ++i) Frame(0.05);
  EXPECT_TRUE(done);
  EXPECT_NEAR(Vector3::Distance(CameraAt(), {0, 0, -10}), 0, 0.01);
}

}  // namespace
}  // namespace farm
