/*
 * Builds the scene in which the carrot game tests run. LoadGame writes the scene as JSON text,
 * with one block for each hole height passed in, loads it and then looks up the manager and the
 * holes so that tests can reach them directly. The other helpers read state through those
 * pointers, through object paths or through the sound log, so LoadGame has to come first. The game
 * loads inactive, StartGame switches it on and lets its first stage begin, and SkipTo moves on
 * from there by finishing stages without playing them.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/carrots/CarrotsSceneManager.h"
#include "minigames/carrots/Hole.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/AssetFile.h"
#include "platform/render/SpriteAtlas.h"

namespace farm::testing {

// The framework's live scene plus the built asset tree (sprites and the carrot game's animator
// controllers), so holes run their real mole and earth animations.
class CarrotsTest : public FrameworkTest {
 protected:
  // The asset root is set before the atlas is loaded, because the sprite file name is relative. A
  // failed load marks the test as failed but does not stop it, since EXPECT_TRUE carries on.
  CarrotsTest() {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    log = std::make_unique<LogRecorder>();
  }

  // A small carrot game "Game" (inactive) with holes at the given local heights, laid out in a
  // row 0.5 apart, and Stage targets {moles, holes, holes, holes}.
  void LoadGame(const std::vector<float>& holeHeights, int moles = 10) {
    // The hole count is also the target of the last three stages, so each of them needs one step
    // of progress per hole. Three holes and three moles give targets of 3, 3, 3 and 3.
    const int n = static_cast<int>(holeHeights.size());
    std::string holes, refs;
    for (int i = 0; i < n; ++i) {
      // Object names count from 1 while the vector counts from 0. Heights {0, 0.2} give Hole1 at
      // (0, 0) and Hole2 at (0.5, 0.2).
      std::string name = "Hole" + std::to_string(i + 1);
      // The comma goes before each entry except the first, so no trailing comma is left, and an
      // empty height list still yields a valid empty JSON array.
      refs += std::string(i ? ", " : "") + "\"Game/Holes/" + name + "#Hole\"";
      // Paths that begin with ./ lead to the hole's own children, so the same text serves each
      // hole. Paths that begin with Game lead to the one manager and the one particle template
      // that the holes share.
      holes += std::string(i ? ",\n" : "") + R"({"name": ")" + name +
               R"(", "transform": {"position": [)" + std::to_string(i * 0.5) + ", " +
               std::to_string(holeHeights[i]) + R"(, 0]},
        "components": [
          {"type": "BoxCollider2D", "Size": [0.3, 0.2], "IsTrigger": true},
          {"type": "Hole", "SceneManager": "Game#CarrotsSceneManager", "Mole": "./Mole",
           "MoleAnimator": "./Mole#Animator", "ScaleScript": "#Scale",
           "EarthAnimator": "./Earth#Animator", "Carrot": "./Carrot",
           "SeedsDropzone": "./Zone", "Particles": "Game/Templates/Sparkle"},
          {"type": "Scale", "MinSize": 0.5, "GrowFactor": 10}],
        "children": [
          {"name": "Mole", "active": false, "components": [
            {"type": "Animator", "Controller": "anim/carrots/mole.json"}]},
          {"name": "Earth", "components": [
            {"type": "SpriteRenderer", "Sprite": "carrots/earth_01"},
            {"type": "Animator", "Controller": "anim/carrots/earth.json", "enabled": false}]},
          {"name": "Zone", "active": false},
          {"name": "Carrot", "active": false}]})";
    }
    // Water and Hay wait at (20, 20), far from the row of holes that starts at x 0, so their
    // triggers touch nothing until a test moves them. The bar slides between y 2 and y 0.8 in 0.2
    // seconds, which is why tests wait 0.3 seconds before they check its position.
    Load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "LevelDoneProbe"}, {"type": "StickerProbe"}]},
      {"name": "Water", "tag": "Water", "transform": {"position": [20, 20, 0]},
       "components": [{"type": "CircleCollider2D", "Radius": 0.05, "IsTrigger": true}]},
      {"name": "Hay", "tag": "Hay", "transform": {"position": [20, 20, 0]},
       "components": [{"type": "CircleCollider2D", "Radius": 0.05, "IsTrigger": true}]},
      {"name": "Game", "active": false, "components": [{"type": "CarrotsSceneManager",
        "Stages": [{"ProgressToDone": )" +
         std::to_string(moles) + R"(}, {"ProgressToDone": )" + std::to_string(n) +
         R"(}, {"ProgressToDone": )" + std::to_string(n) + R"(}, {"ProgressToDone": )" +
         std::to_string(n) + R"(}],
        "SceneHolder": "Holder", "crosspSticker": "Holder#StickerProbe", "Rays": "./Rays",
        "Basket": "./Basket#Reset", "Holes": [)" +
         refs + R"(],
        "RightFitter": "./Fitter", "SeedsHolder": "./Seeds", "Background": "./Lawn#Reset",
        "ProgressBar": "./Bar#ProgressBarBehaviour", "HandSkin": "common/hand",
        "HandItem": "./Templates/Packet", "HandItem2": "./Templates/HoseInHand",
        "Hand": "./Hand#HandController", "Hose": "./Hose#Reset"}],
       "children": [
        {"name": "Basket", "active": false, "transform": {"position": [-4, -0.6, -3]},
         "components": [{"type": "Reset", "IsDisableOnReset": true},
                        {"type": "Move", "Speed": 100, "IsBlockInput": false,
                         "MovePosition": [-4, -0.6, -3]}]},
        {"name": "Fitter", "active": false},
        {"name": "Rays", "active": false},
        {"name": "Seeds"},
        {"name": "Lawn", "components": [{"type": "Reset"}]},
        {"name": "Bar", "active": false, "components": [
          {"type": "ProgressBarBehaviour", "MaskTransform": "./Mask#Transform",
           "AnimationCurveBehaviour": "#AnimationCurveBehaviour"},
          {"type": "AnimationCurveBehaviour", "Origin": [0, 2, 0], "Target": [0, 0.8, 0],
           "Duration": 0.2, "IsBlockInput": false}],
         "children": [{"name": "Mask"}]},
        {"name": "Hand", "active": false, "components": [
          {"type": "SpriteRenderer"},
          {"type": "ClipPlayer", "Clips": ["anim/common/clips/hand_enter.json",
                                           "anim/carrots/clips/hand_leave.json"]},
          {"type": "AnimationBehaviour", "_animation": "#ClipPlayer",
           "Animations": ["anim/common/clips/hand_enter.json", "anim/carrots/clips/hand_leave.json"]},
          {"type": "HandController", "ItemPosition": "./Grip#Transform",
           "_animationBehaviour": "#AnimationBehaviour", "_spriteRenderer": "#SpriteRenderer"}],
         "children": [{"name": "Grip", "transform": {"position": [0, -0.5, 0]}}]},
        {"name": "Hose", "active": false, "transform": {"position": [1, 0, 0]},
         "components": [{"type": "Reset", "IsDisableOnReset": true}, {"type": "DragBehaviour"},
                        {"type": "Move", "Speed": 100, "IsBlockInput": false,
                         "MovePosition": [6, 0, 0]}]},
        {"name": "Templates", "active": false, "children": [
          {"name": "Packet", "components": [
            {"type": "DragBehaviour", "Type": "Seed", "Parent": "Game/Seeds#Transform"}]},
          {"name": "HoseInHand"},
          {"name": "Sparkle"}]},
        {"name": "Holes", "children": [)" +
         holes + R"(]}]}]})");
    // The lookups must follow Load, as the objects do not exist earlier. Holes are appended and
    // the list is not emptied here, so a test that loads a second game has to clear holes_ first
    // or HoleAt would still return the old ones.
    game = Find<CarrotsSceneManager>("Game");
    for (int i = 0; i < n; ++i)
      holes_.push_back(Find<Hole>("Game/Holes/Hole" + std::to_string(i + 1)));
  }

  // Takes a path below Game. Water, Hay and Holder lie outside it and need a full lookup in the
  // scene.
  GameObject* Object(const std::string& path) { return scene().Find("Game/" + path); }
  // The index starts at 0, so HoleAt(0) is the object Hole1. It is not range checked and must stay
  // below the number of heights given to LoadGame.
  Hole* HoleAt(int i) { return holes_[i]; }
  int Stage() const { return game->CurrentStageIndex(); }
  // Returns -1 when no stage is current, which keeps that case apart from a stage with a progress
  // of 0.
  int Progress() { return game->CurrentStage() ? game->CurrentStage()->CurrentProgress : -1; }
  int MolesUp() const {
    int up = 0;
    for (Hole* h : holes_) up += h->IsMoleUp() ? 1 : 0;
    return up;
  }
  // Counts exact name matches over everything the current recorder holds. The number keeps growing
  // through a test, so a second request for a sound is expected as 2, not 1.
  int SoundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : SoundsAsked(*log)) n += s == name ? 1 : 0;
    return n;
  }
  // Activates the game and runs until Stage1 has begun.
  void StartGame() {
    // The additional Step carries the run past the one second mark instead of stopping right on
    // it, where rounding could leave a timer just short.
    game->Owner().SetActive(true);
    RunFor(1.0 + Step);
  }
  // Jumps to `stage` (an index) through FinishStage, from Stage1.
  void SkipTo(int stage) {
    while (Stage() < stage) game->FinishStage();
  }
  // The path is a full scene path without the Game prefix that Object adds, so it can move Hay or
  // any other object too.
  void MoveWaterTo(const std::string& object, Vector3 p) {
    scene().Find(object)->GetTransform().SetPosition(p);
  }

  // Null until LoadGame has run. It points into the loaded scene, as the entries of holes_ do, so
  // these pointers must not be used once that scene is replaced.
  CarrotsSceneManager* game = nullptr;
  std::vector<Hole*> holes_;
  // Replacing the recorder makes SoundCount start again from zero.
  std::unique_ptr<LogRecorder> log;
};

}  // namespace farm::testing
