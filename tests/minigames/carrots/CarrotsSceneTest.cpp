/*
 * Loads the carrot level's own scene and checks its wiring, a departure in the middle of the
 * moles, and the reset after a finished level. LoadScene fills both the game pointer and the hole
 * list, so it has to come before StartGame and before anything that walks the holes. From there
 * the level is driven through the holes' click handlers, their drop events and FinishStage instead
 * of pointer input, and switching the game's object off and on stands for leaving and coming back.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/carrots/CarrotsFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Dropzone.h"

namespace farm {
namespace {

using testing::CarrotsTest;

// The carrot game's own scene file, with the stand-ins of the game scene's scene holder and
// sticker at the paths it names.
class CarrotsSceneTest : public CarrotsTest {
 protected:
  void LoadScene() {
    Load(R"({"objects": [
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},
      {"include": "scenes/carrots/carrots.json"}]})");
    game = Find<CarrotsSceneManager>("Carrots");
    for (int i = 1; i <= 6; ++i)
      holes_.push_back(Find<Hole>("Carrots/Holes/Hole" + std::to_string(i)));
  }
  GameObject* Get(const std::string& path) { return scene().Find("Carrots/" + path); }
  // Clicks every raised mole in each frame, so wave follows wave until the stage is reached. The
  // cap of 3000 frames ends the loop if the stage never comes, and the caller's own check of
  // Stage() then reports it.
  void HitMolesUntilStage(int stage) {
    for (int frame = 0; frame < 3000 && Stage() < stage; ++frame) {
      for (Hole* h : holes_) {
        if (h->IsMoleUp()) h->OnMoleClick();
      }
      Frame();
    }
  }
};

TEST_F(CarrotsSceneTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  // This has to be an ASSERT because the lines below index stages 1 to 3.
  ASSERT_EQ(game->Stages.size(), 4u);
  EXPECT_EQ(game->Holes.size(), 6u);
  EXPECT_NE(game->SceneHolder.Get(), nullptr);
  EXPECT_NE(game->crosspSticker.Get(), nullptr);
  // Each stage's target matches what the scene can deliver.
  EXPECT_EQ(game->Stages[1].ProgressToDone, 6) << "one sowing per hole";
  EXPECT_EQ(game->Stages[2].ProgressToDone, 6) << "one watering per hole";
  EXPECT_EQ(game->Stages[3].ProgressToDone, 6) << "one carrot per hole";
  for (Hole* h : holes_) {
    EXPECT_NE(h->Mole.Get(), nullptr);
    EXPECT_NE(h->EarthAnimator.Get(), nullptr);
    EXPECT_FALSE(h->EarthAnimator->Enabled()) << "disabled until watered";
    EXPECT_NE(h->Carrot.Get(), nullptr);
    EXPECT_NE(h->SeedsDropzone->GetComponent<Dropzone>(), nullptr);
  }
}

TEST_F(CarrotsSceneTest, LeavingDuringTheMolesAndComingBackStartsClean) {
  LoadScene();
  StartGame();
  ASSERT_EQ(MolesUp(), 1);
  game->Owner().SetActive(false);
  // No frame runs between the deactivation and this count, so the reset must take the mole down
  // within the SetActive call itself.
  EXPECT_EQ(MolesUp(), 0) << "the reset sends the mole down";
  StartGame();
  EXPECT_EQ(MolesUp(), 1) << "one mole, not a mole left over plus a new wave";
}

TEST_F(CarrotsSceneTest, AFinishedLevelIsPutBackForTheNextPlay) {
  LoadScene();
  StartGame();
  HitMolesUntilStage(1);
  ASSERT_EQ(Stage(), 1);
  EXPECT_FALSE(Get("Lawn")->ActiveSelf());
  RunFor(1.0);
  EXPECT_EQ(Get("SeedsHolder")->Children().size(), 1u) << "the packet, let go by the hand";
  // Sow and water by the holes' own operations, as the zones and the water would.
  for (Hole* h : holes_) {
    // Invoking the event skips the dragging. Six holes give six units, which is the target of
    // stage 1, so stage 2 follows.
    h->SeedsDropzone->GetComponent<Dropzone>()->OnDropEvent.Invoke();
  }
  ASSERT_EQ(Stage(), 2);
  for (Hole* h : holes_) {
    EXPECT_TRUE(h->EarthAnimator->Owner().ActiveSelf()) << "sown";
  }
  // The first call ends stage 2 and the second ends stage 3, the last of the four, which starts
  // the level end.
  game->FinishStage();
  game->FinishStage();
  RunFor(2.1);
  EXPECT_TRUE(Get("CharacterSpot/Rays")->ActiveSelf());
  EXPECT_TRUE(Get("CharacterSpot/Character")->ActiveSelf());
  RunFor(5.5);
  EXPECT_EQ(Find<LevelDoneProbe>("Managers/SceneHolder")->Calls(), 1);
  EXPECT_TRUE(log->HasLine("Sticker hidden"));

  // The scene holder hides the level and shows it again later.
  game->Owner().SetActive(false);
  game->Owner().SetActive(true);
  Frame();
  EXPECT_FALSE(Get("CharacterSpot/Rays")->ActiveSelf()) << "the rays go with the reset";
  EXPECT_FALSE(Get("CharacterSpot/Character")->ActiveSelf());
  EXPECT_TRUE(Get("Lawn")->ActiveSelf()) << "the lawn is back for the moles";
  EXPECT_TRUE(Get("SeedsHolder")->Children().empty());
  EXPECT_FALSE(Get("Basket")->ActiveSelf());
  EXPECT_FALSE(Get("Hose")->ActiveSelf());
  for (Hole* h : holes_) {
    EXPECT_FALSE(h->EarthAnimator->Owner().ActiveSelf());
    // A hidden patch could still hold a later picture of its clip and show it in the next play, so
    // the sprite is checked apart from the active flag.
    EXPECT_EQ(h->EarthAnimator->Owner().GetComponent<SpriteRenderer>()->Sprite.Name(),
              "carrots/earth_01");
    EXPECT_FALSE(h->Carrot->ActiveSelf());
  }
  // The flag is static and not part of the scene, so a value left set would outlast this level.
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

}  // namespace
}  // namespace farm
