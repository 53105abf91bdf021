/*
 * Plays the road between the hub and its mini-games: choosing a game, opening it behind a fade,
 * going back or finishing the level, and paying coins. A whole scene is put together as JSON text,
 * loaded and driven through the SceneHolder's calls while time runs on; stored coins, the current
 * entry, active objects, input blocks and the log show the outcome. A second group takes its games
 * from a list file and adds loading, releasing and broken files. Stored values, settings and the
 * list must be in place before the road is loaded, because the start reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "hub/ShopTutorial.h"
#include "hub/X2CoinsScreen.h"
#include "minigames/LevelEndProbes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/Settings.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "shell/Character.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "shell/SceneHolder.h"
#include "shell/ShellFixture.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {
namespace {

using testing::ScratchFolder;
using testing::ShellTest;

// A hub character (walks at 20 units a second).
std::string HeroJson(const std::string& name) {
  // References that begin with ./ start at the object itself, so the same text serves under any
  // name and any parent. The character starts inactive and has to be shown by the holder.
  return R"({"name": ")" + name + R"(", "active": false, "components": [
    {"type": "Character", "MoveScript": "./#Move", "Cloud": "./Cloud",
     "StartPosition": [-9, 0, 0], "NextLevelPosition": [-6, 0, 0],
     "StartLevelPosition": [-2, 0, 0], "EndPosition": [6, 0, 0], "BasketPosition": "./Spot",
     "CharacterAnimator": "./#Animator", "CoinParticles": "./Coins#ParticleBurst"},
    {"type": "Move", "Speed": 20, "OnMoveDone": [{"target": "./#Character", "method": "OnMoveDone"}]},
    {"type": "Animator"}],
   "children": [{"name": "Cloud"}, {"name": "Spot"},
                {"name": "Coins", "active": false, "components": [{"type": "ParticleBurst"}]}]})";
}

// A button group that slides without holding the input block.
std::string ButtonJson(const std::string& name) {
  // The name goes into the text as it is, so it must not need JSON escaping.
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "AnimationCurveBehaviour", "IsBlockInput": false}]})";
}

// The five decoration slots of the farm, each on a renderer of its own.
std::string SlotsJson() {
  // Makes references such as MainScene/Farm/Fence#SpriteRenderer. They resolve because
  // SlotRenderersJson creates an object for each of the same five names, so the two lists must
  // stay alike.
  std::string slots;
  for (const char* type : {"Background", "Fence", "Road", "Hay", "House"}) {
    slots += std::string(slots.empty() ? "" : ", ") + R"({"Type": ")" + type +
             R"(", "SpriteRenderer": "MainScene/Farm/)" + type + R"(#SpriteRenderer"})";
  }
  return "[" + slots + "]";
}
std::string SlotRenderersJson() {
  // Returned without brackets, as Road puts the text inside a children list of its own.
  std::string out;
  for (const char* type : {"Background", "Fence", "Road", "Hay", "House"}) {
    out += std::string(out.empty() ? "" : ", ") + R"({"name": ")" + type +
           R"(", "components": [{"type": "SpriteRenderer"}]})";
  }
  return out;
}

// The road with `games` mini-games (A, B, C ...), the hub with its coin parts, a shop that stays
// closed, the offer, the buttons, the hub basket and a fade.
std::string Road(int games) {
  // Game i gets the letter 'A' + i, an inactive root, a character named after it and an entry.
  // Carrot and Apple take turns, so Road(3) gives A Carrot, B Apple and C Carrot.
  std::string roots, heroes, entries;
  for (int i = 0; i < games; ++i) {
    std::string n(1, static_cast<char>('A' + i));
    // Each root ends with a comma because MainScene follows in the same list. Heroes and entries
    // fill lists of their own and take commas only between items, so with no games both lists are
    // simply empty.
    roots.append(R"({"name": ")").append(n).append(R"(", "active": false},)");
    heroes += (i ? "," : "") + HeroJson(n + "Hero");
    entries += std::string(i ? "," : "") + R"({"type": ")" + (i % 2 ? "Apple" : "Carrot") +
               R"(", "scene": ")" + n + R"(", "character": "MainScene/Heroes/)" + n +
               R"(Hero#Character"})";
  }
  std::string buttons;
  for (const char* b : {"Play", "ReturnToStart", "ShopButton", "RewardShop", "Right", "Left",
                        "SceneCoins", "Switch"}) {
    // PlayPicture follows in the same list, so the last button needs its comma too.
    buttons += ButtonJson(b) + ", ";
  }
  // ListedRoad replaces two pieces of this text, the opening of MainScene and the empty Scenes
  // list, and finds them by their exact spelling. A change to either must be made there as well.
  return R"({"objects": [
    {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [
      {"type": "Camera"},
      {"type": "CameraManager", "SceneCameraPosition": [0, 0, -10], "MenuCameraPosition": [10, 0, -10]}]},
    )" + roots +
         R"(
    {"name": "MainScene", "active": false, "children": [
      {"name": "Heroes", "children": [)" +
         heroes + R"(]},
      {"name": "Farm", "children": [)" +
         SlotRenderersJson() + R"(]},
      {"name": "FarmManager", "components": [{"type": "FarmManager",
        "ParticleTemplate": "MainScene/Sparkle#Transform", "SceneHolder": "SceneHolder#SceneHolder",
        "ShopManager": "MainScene/Shop#ShopManager", "RewardShopManager": "MainScene/Shop#ShopManager",
        "ShopButtonSpriteRenderer": "MainScene/Farm/Fence#SpriteRenderer",
        "shopNotifications": "MainScene/Notifications#ShopNotifications",
        "FarmItems": )" +
         SlotsJson() + R"(}]},
      {"name": "Sparkle", "active": false},
      {"name": "Notifications", "components": [{"type": "ShopNotifications",
        "farmManager": "MainScene/FarmManager#FarmManager",
        "mainSceneShopNotificationIcon": "MainScene/Notifications/Icon"}],
       "children": [{"name": "Icon", "active": false}]},
      {"name": "ShopTutorial", "components": [{"type": "ShopTutorial"}]},
      {"name": "Shop", "components": [{"type": "ShopManager",
        "farmManager": "MainScene/FarmManager#FarmManager", "Parent": "MainScene/Shop/Panel",
        "SceneHolder": "SceneHolder#SceneHolder", "Shop": "MainScene/Shop/Panel#AnimationCurveBehaviour",
        "Background": "MainScene/Shop/Panel#Disolve", "Container": "MainScene/Shop/Panel",
        "shopNotifications": "MainScene/Notifications#ShopNotifications"}],
       "children": [{"name": "Panel", "components": [
         {"type": "AnimationCurveBehaviour", "IsBlockInput": false}, {"type": "Disolve"}]}]},
      {"name": "X2CoinsScreen", "components": [{"type": "X2CoinsScreen",
        "sceneHolder": "SceneHolder#SceneHolder",
        "X2CoinsScreenBackground": "MainScene/X2CoinsScreen/Dim#Disolve",
        "X2CoinScreen": "MainScene/X2CoinsScreen/Panel#AnimationCurveBehaviour",
        "coinX2": "MainScene/X2CoinsScreen/Panel#TextRenderer"}],
       "children": [
         {"name": "Dim", "active": false, "components": [{"type": "Disolve"}]},
         {"name": "Panel", "components": [
           {"type": "AnimationCurveBehaviour", "IsBlockInput": false}, {"type": "TextRenderer"}]}]},
      {"name": "StartSceneButton"},
      {"name": "Buttons", "children": [)" +
         buttons + R"({"name": "PlayPicture", "components": [{"type": "Animator"}]}]},
      {"name": "MenuBasket", "active": false, "components": [
        {"type": "MenuBasket", "MoveScript": "./#Move"}, {"type": "Move", "Speed": 20}]},
      {"name": "Coins", "children": [{"name": "Target", "transform": {"position": [11, 0.8, 0]}}]},
      {"name": "Coin", "active": false, "components": [{"type": "AnimationCurveBehaviour"}]}
    ]},
    {"name": "ReturnButton", "active": false},
    {"name": "Fade", "components": [{"type": "Fade", "FadeSpeed": 0.8, "RaycastBlock": "Fade/Blocker"}],
     "children": [{"name": "Blocker", "active": false}]},
    {"name": "SceneHolder", "components": [{"type": "SceneHolder",
      "Scenes": [)" +
         entries + R"(],
      "FarmManager": "MainScene/FarmManager#FarmManager",
      "ShopManager": "MainScene/Shop#ShopManager",
      "shopTutorial": "MainScene/ShopTutorial#ShopTutorial",
      "X2CoinsScreen": "MainScene/X2CoinsScreen#X2CoinsScreen",
      "Fade": "Fade#Fade", "CameraManager": "Main Camera#CameraManager",
      "ReturnButton": "ReturnButton", "MainScene": "MainScene",
      "StartSceneButton": "MainScene/StartSceneButton",
      "CoinsMovePosition": "MainScene/Coins/Target",
      "Coin": "MainScene/Coin#AnimationCurveBehaviour",
      "PlayButton": "MainScene/Buttons/Play#AnimationCurveBehaviour",
      "PlayButtonAnimator": "MainScene/Buttons/PlayPicture#Animator",
      "ReturnToStartButton": "MainScene/Buttons/ReturnToStart#AnimationCurveBehaviour",
      "ShopButton": "MainScene/Buttons/ShopButton#AnimationCurveBehaviour",
      "RewardShopButton": "MainScene/Buttons/RewardShop#AnimationCurveBehaviour",
      "RightButtons": "MainScene/Buttons/Right#AnimationCurveBehaviour",
      "LeftButtons": "MainScene/Buttons/Left#AnimationCurveBehaviour",
      "SceneCoins": "MainScene/Buttons/SceneCoins#AnimationCurveBehaviour",
      "SwitchCharacterButton": "MainScene/Buttons/Switch#AnimationCurveBehaviour",
      "switchCharacterButton": "MainScene/Buttons/Switch",
      "Basket": "MainScene/MenuBasket#MenuBasket"}]}
  ]})";
}

// A mini-game of one stage that a single step finishes.
class OneStepGame : public BaseSceneManager {
 protected:
  // Nothing to show for progress or stages: the test that uses this class is about the level end
  // of the base class.
  void OnUpdateProgress(int, int) override {}
  void OnStageChange(StageType) override {}
};

class SceneHolderTest : public ShellTest {
 protected:
  SceneHolderTest() {
    // The store is opened on a scratch folder of this test, so coins and tutorial state start out
    // empty and do not carry over from one test to the next.
    EXPECT_TRUE(PrefStore::Instance().Open(data_.Path()));
    GoLive();
    AnimationSystem::Install(scene());
    sounds = MakeSoundManager({});
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
  }

  void Load(int games) {
    // Not called by the constructor, so that a test can first store coins or tutorial state for
    // the start to find. holder, farmManager and tutorial are null until this has run.
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadText(scene(), Road(games), "road.json", errors))
        << SceneLoader::FormatErrors(errors);
    scene().Go();
    holder = scene().Find("SceneHolder")->GetComponent<SceneHolder>();
    farmManager = scene().Find("MainScene/FarmManager")->GetComponent<FarmManager>();
    tutorial = scene().Find("MainScene/ShopTutorial")->GetComponent<ShopTutorial>();
    Frame();
  }
  // Play, then the fade to the hub clears.
  void ToHub() {
    holder->OnPlayClick();
    // At FadeSpeed 0.8 a half takes 1.25 s and a whole fade 2.5 s, so 2.6 s leaves 0.1 s to spare.
    // The 1.2 s cover what Play does before the fade begins.
    RunFor(1.2 + 2.6);
  }
  // Opens the chosen mini-game and waits until its fade has cleared.
  void OpenChosen() {
    holder->OpenScene();
    RunFor(2.6);
  }
  // The level end of the open mini-game, through the fade, up to the coin sequence's start.
  void FinishLevel() {
    holder->LevelDone();
    // One half of the fade: at full cover the hub has just been put back, and the coin tests count
    // their times from here.
    RunFor(1.25);
  }
  std::string Chosen() const {
    // An entry without a loaded root gives an empty name, as a listed game does while it is not
    // open. The tests of listed games ask the entry for its Name() instead.
    GameObject* root = holder->CurrentScene().Scene();
    return root ? root->Name : "";
  }
  // The default of -1 tells a balance that was never stored from a stored 0.
  int Coins() const { return PrefStore::Instance().GetInt("Coins", -1); }
  // Notes every flying coin seen so far; returns how many are in flight.
  int Spawned() {
    int n = 0;
    for (auto* a : scene().FindObjectsOfType<AnimationCurveBehaviour>()) {
      // Buttons and panels carry the same component, so the name picks out the coins.
      if (a->Owner().Name != "Coin") continue;
      const ObjectId id = a->Owner().Id();
      // Index and generation are packed into one 64-bit key, the index in the upper half. A coin
      // seen in many frames is entered once, while one that takes over a used index under a new
      // generation counts as another.
      seenCoins.insert((uint64_t{id.index} << 32) | id.generation);
      ++n;
    }
    return n;
  }
  std::set<uint64_t> seenCoins;

  ScratchFolder data_;
  SoundManager* sounds = nullptr;
  SceneHolder* holder = nullptr;
  FarmManager* farmManager = nullptr;
  ShopTutorial* tutorial = nullptr;
};

TEST_F(SceneHolderTest, TheStoredBalanceIsShownFromTheStart) {
  PrefStore::Instance().SetInt("Coins", 42);
  Load(2);
  EXPECT_EQ(farmManager->CurrentCoins, 42);
  EXPECT_EQ(Coins(), 42);
}

TEST_F(SceneHolderTest, TheSameMiniGameNeverComesTwiceInARow) {
  Load(3);
  std::map<std::string, int> firsts;
  std::string last = Chosen();
  firsts[last]++;
  ToHub();
  // With three games, a choice that ignored the last one would get through twelve switches with a
  // chance of (2/3)^12, below 1 %. The 1.6 s let each switch finish before the next is asked for.
  for (int i = 0; i < 12; ++i) {
    holder->SwitchCharacter();
    RunFor(1.6);
    EXPECT_NE(Chosen(), last) << "switch " << i;
    last = Chosen();
  }
}

TEST_F(SceneHolderTest, TheFirstChoiceIsUniform) {
  std::map<std::string, int> counts;
  // What the holder wakes with: the balance's farm and a closed shop.
  auto* farm = Make("Farm")->AddComponent<FarmManager>();
  auto* shop = Make("Shop")->AddComponent<ShopManager>();
  shop->Parent = &Make("ShopParent", nullptr, false)->GetTransform();
  // Each seed gives one choice among three games, so about 100 of the 300 go to each. The usual
  // spread is about 8, so the bounds lie more than three times that away, and fixed seeds make the
  // result repeatable.
  for (uint64_t seed = 0; seed < 300; ++seed) {
    Random::Seed(seed);
    SceneHolder probe;
    SceneHolderItem a, b, c;
    GameObject* ga = Make("A", nullptr, false);
    GameObject* gb = Make("B", nullptr, false);
    GameObject* gc = Make("C", nullptr, false);
    a.scene = ga;
    b.scene = gb;
    c.scene = gc;
    // Made inactive so that its fields can be filled first. SetActive(true) wakes it, and the
    // choice is made there from the seed set above, which is why the current entry can be read at
    // once.
    GameObject* h = Make("Holder", nullptr, false);
    auto* sh = h->AddComponent<SceneHolder>();
    sh->Scenes = {a, b, c};
    sh->FarmManager = farm;
    sh->ShopManager = shop;
    h->SetActive(true);
    counts[sh->CurrentScene().Scene()->Name]++;
    // The roots and the holder are replaced in each round; the farm and the shop serve all rounds.
    for (GameObject* g : {ga, gb, gc, h}) Destroy(g);
    Frame();
  }
  for (const char* name : {"A", "B", "C"}) {
    EXPECT_GT(counts[name], 70) << name;
    EXPECT_LT(counts[name], 130) << name;
  }
}

TEST_F(SceneHolderTest, ASingleMiniGameIsChosenAgain) {
  Load(1);
  ToHub();
  // There is no other game to change to, so the rule against the same game twice has to give way,
  // without leaving input blocked.
  holder->SwitchCharacter();
  RunFor(1.6);
  EXPECT_EQ(Chosen(), "A");
  EXPECT_FALSE(GameManager::IsBlockInput());
}

TEST_F(SceneHolderTest, PlayTwiceQuicklyStartsOneSequence) {
  Load(2);
  holder->OnPlayClick();
  // The second click comes in the same frame as the first. One sequence ends with the character
  // shown, NextLevel as its last move and no input block left over.
  holder->OnPlayClick();
  RunFor(1.2 + 2.6);
  EXPECT_TRUE(holder->CurrentScene().Character()->Owner().ActiveSelf());
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_EQ(holder->CurrentScene().Character()->MoveType, CharacterMove::NextLevel);
}

TEST_F(SceneHolderTest, OpeningIsRefusedOutOfRangeBlockedOrDuringAChange) {
  Load(2);
  ToHub();
  // With two games the valid indices are 0 and 1. A refused call must leave blockSceneChange
  // unset, or the valid call further down would be refused as well.
  holder->OpenScene(5);
  holder->OpenScene(-1);
  EXPECT_FALSE(holder->blockSceneChange);
  GameManager::BlockInput();
  holder->OpenScene(0);
  EXPECT_FALSE(holder->blockSceneChange) << "input is blocked";
  GameManager::UnblockInput();
  holder->OpenScene();
  // The flag goes up within the call itself, before a frame has run, and stays up while the game
  // is open.
  EXPECT_TRUE(holder->blockSceneChange);
  RunFor(2.6);
  const std::string open = Chosen();
  EXPECT_TRUE(scene().Find(open)->ActiveSelf());
  EXPECT_FALSE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_TRUE(scene().Find("ReturnButton")->ActiveSelf());
  // Asks for the game that is not open, so a call that was taken would show as a change of the
  // active root.
  holder->OpenScene(open == "A" ? 1 : 0);
  RunFor(2.6);
  EXPECT_TRUE(scene().Find(open)->ActiveSelf()) << "a change is still under way";
}

TEST_F(SceneHolderTest, TheFirstLevelEverPaysTheTutorialAmountWithoutAnOffer) {
  Load(2);
  ToHub();
  OpenChosen();
  FinishLevel();
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_FALSE(scene().Find("MainScene/X2CoinsScreen")->GetComponent<X2CoinsScreen>()->IsOpen());
  // Counted from the start of the coin sequence, 4.45 s is just before the payment and 4.55 s just
  // after it. Coins() gives 0 and not -1 here, so a balance of zero has been stored by then.
  RunFor(1.5 + 1.5 + 1.0 + 0.45);
  EXPECT_EQ(Coins(), 0) << "not before the third coin's sound";
  RunFor(0.1);
  EXPECT_EQ(Coins(), tutorial->coinsAmountRequiredForFirstShopPurchase);
  EXPECT_TRUE(tutorial->IsCompleted());
}

TEST_F(SceneHolderTest, ALaterLevelPaysFiveToTenOnceAfterThreeCoins) {
  // With this state stored the level pays the ordinary amount and not the tutorial's. Both values
  // go in before Load, so that the start finds them.
  PrefStore::Instance().SetInt(ShopTutorial::SHOP_TUTORIAL_STATE_SAVE_KEY, 1);
  PrefStore::Instance().SetInt("Coins", 100);
  Load(2);
  ToHub();
  OpenChosen();
  FinishLevel();
  // Input stays blocked to the end of the 8.89 s sequence; the balance grows once.
  std::set<int> balances;
  // 540 frames are 9 s, slightly more than the sequence. The block is asserted for the first 530
  // frames, 8.83 s, which leaves out the moments around its end.
  for (int i = 0; i < 9 * 60; ++i) {
    Frame();
    Spawned();
    balances.insert(Coins());
    if (i < 8 * 60 + 50) {
      ASSERT_TRUE(GameManager::IsBlockInput()) << "frame " << i;
    }
  }
  EXPECT_EQ(seenCoins.size(), 3u) << "three coins fly";
  // The set holds the old 100 and the new balance. Paying coin by coin would put four values into
  // it.
  EXPECT_EQ(balances.size(), 2u) << "the balance changes once";
  EXPECT_GE(Coins(), 105);
  EXPECT_LE(Coins(), 110);
  EXPECT_EQ(farmManager->CurrentCoins, Coins());
  RunFor(0.5);
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_FALSE(holder->blockSceneChange);
}

TEST_F(SceneHolderTest, BackFromAMiniGameEarnsNothingAndTheNextWalksInOnce) {
  PrefStore::Instance().SetInt("Coins", 7);
  Load(3);
  ToHub();
  const std::string first = Chosen();
  OpenChosen();
  // Taken before the return, because CurrentScene() moves on to the next entry while the screen is
  // covered.
  Character* leaving = holder->CurrentScene().Character();
  testing::LogRecorder log;
  holder->OnReturnClick();
  // Stops at full cover, when the hub is back and the next character has just set out.
  RunFor(1.25);
  EXPECT_NE(Chosen(), first);
  Character* next = holder->CurrentScene().Character();
  ASSERT_NE(next, leaving);
  EXPECT_FALSE(leaving->Owner().ActiveSelf());
  ASSERT_TRUE(next->Owner().ActiveInHierarchy()) << "in the hub, shown";
  EXPECT_EQ(next->MoveType, CharacterMove::NextLevel);
  // It walks from its entry towards its place while the fade clears (once: no second start
  // from NextLevelPosition), arrives and shows its cloud.
  const float x = next->GetTransform().Position().x;
  EXPECT_LT(x, next->StartLevelPosition.x);
  // From -6 to -2 at 20 units a second takes 0.2 s: after 0.1 s the character is midway, and after
  // 0.4 s it must stand at its place.
  RunFor(0.1);
  EXPECT_GT(next->GetTransform().Position().x, x);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(next->GetTransform().Position().x, next->StartLevelPosition.x);
  EXPECT_TRUE(next->Cloud->ActiveSelf());
  EXPECT_FALSE(log.Has("Cannot move"));
  RunFor(1.0);
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_FALSE(holder->blockSceneChange);
  // Still the balance stored before the load, as going back does not finish a level.
  EXPECT_EQ(Coins(), 7);
  EXPECT_FALSE(scene().Find(first)->ActiveSelf());
}

TEST_F(SceneHolderTest, SwitchingWaitsWhileASceneChangeIsUnderWay) {
  Load(3);
  ToHub();
  holder->OpenScene();
  const std::string open = Chosen();
  RunFor(2.6);
  // The flag set by opening stays up as long as the game is open, and that is what holds the
  // switch back.
  ASSERT_TRUE(holder->blockSceneChange);
  holder->SwitchCharacter();
  RunFor(1.6);
  EXPECT_EQ(Chosen(), open);
}

// From the last stage's end until the level end hands over, the back button does nothing: the
// level ends as it should, through the fade and with its coins.
TEST_F(SceneHolderTest, TheBackButtonWaitsForTheLevelEndWhichPays) {
  // With a single game the chosen root is sure to be A, to which the game component is added by
  // hand.
  Load(1);
  // The level end's parts: a basket to send away, rays and a sticker that is never ready.
  GameObject* root = scene().Find("A");
  // Added while A is still inactive, so that the stages and references are set before the game is
  // opened.
  auto* game = root->AddComponent<OneStepGame>();
  game->Stages = {SceneStage{}};
  game->SceneHolder.Set(holder);
  game->Basket = Make("Basket", root)->AddComponent<Reset>();
  game->Rays = Make("Rays", root, false);
  game->crosspSticker.Set(Make("Sticker", root)->AddComponent<StickerProbe>());
  // Marks the tutorial as done, so that the level pays 5 to 10 coins and not the tutorial amount.
  tutorial->SetIsCompleted(true);
  ToHub();
  OpenChosen();
  // Gives the opened game time to reach its first stage; the ASSERT ends the test if it has not.
  RunFor(1.1);
  ASSERT_EQ(game->CurrentStageIndex(), 0);
  // One step completes the only stage and with it the level.
  game->UpdateProgress();
  ASSERT_TRUE(game->IsLevelEnd());
  testing::LogRecorder log;
  // Taps at once, a second in and just before the level end blocks input: none is taken.
  holder->OnReturnClick();
  RunFor(1.0);
  holder->OnReturnClick();
  RunFor(0.9);
  EXPECT_FALSE(GameManager::IsBlockInput()) << "nothing has blocked input yet";
  // This tap comes 1.9 s after the level's end with input still free, so what refuses it is the
  // level end itself and not the input block.
  holder->OnReturnClick();
  // Longer than the 1.25 s to full cover, so a tap taken at any of the three moments would have
  // closed the game by now.
  RunFor(1.3);
  EXPECT_TRUE(scene().Find("ReturnButton")->ActiveSelf());
  EXPECT_TRUE(scene().Find("A")->ActiveSelf());
  EXPECT_FALSE(log.Has("BackButton"));
  // Covers the rest of the level end, the 1.25 s to full cover and the 8.89 s coin sequence.
  RunFor(4 + 1.25 + 8.9);
  EXPECT_TRUE(log.Has("Add Coins"));
  EXPECT_FALSE(scene().Find("A")->ActiveSelf());
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_GE(Coins(), 5);
  EXPECT_LE(Coins(), 10);

  // The next level's back button works again from its first stage.
  OpenChosen();
  // A is the only game, so the same OneStepGame is open again. Its finished level must no longer
  // hold the button back.
  holder->OnReturnClick();
  RunFor(1.3);
  EXPECT_FALSE(scene().Find("ReturnButton")->ActiveSelf());
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

// Opened by index (a design-time binding), the game opened becomes the current entry: the level
// end's analytics and the coin sequence's basket then name its produce, not the one chosen before.
TEST_F(SceneHolderTest, TheGameOpenedByIndexIsTheCurrentEntry) {
  Load(2);
  ToHub();
  const int chosen = holder->CurrentIndex();
  // With two games, 1 - index is the other one. Its produce differs too, A having Carrot and B
  // Apple, so an entry left at the old choice would show in Type().
  const int other = 1 - chosen;
  holder->OpenScene(other);
  RunFor(2.6);
  EXPECT_EQ(holder->CurrentIndex(), other);
  EXPECT_EQ(holder->CurrentScene().Type(), holder->Scenes[static_cast<size_t>(other)].Type());
  EXPECT_EQ(holder->CurrentScene().Scene(), holder->Scenes[static_cast<size_t>(other)].Scene());
  EXPECT_TRUE(holder->CurrentScene().Scene()->ActiveSelf());
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

using testing::LogRecorder;

// --- Mini-games from the list ---

// The road whose scene holder takes its games from scenes/minigames.json, making their
// characters under MainScene/Heroes, with the hub shown from the start as in the game.
std::string ListedRoad() {
  std::string road = Road(0);
  // A piece no longer found in Road's text is reported by the EXPECT; the check for npos then
  // keeps string::replace from throwing.
  auto replace = [&road](const std::string& from, const std::string& to) {
    auto at = road.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) road.replace(at, from.size(), to);
  };
  // Road(0) has no entries, so its Scenes list is written as an empty pair of brackets. The list
  // file and the parent for the characters take its place.
  replace(R"("Scenes": [],)",
          R"("MiniGames": "scenes/minigames.json", "Characters": "MainScene/Heroes",)");
  replace(R"({"name": "MainScene", "active": false,)", R"({"name": "MainScene",)");
  return road;
}

// Adds files to the road: a test writes the games and the list into its asset folder, may set the
// shell settings, and calls LoadListed last.
class ListedGamesTest : public SceneHolderTest {
 protected:
  // A mini-game in its folder: its root object (with a field under it) and its hub character.
  void WriteGame(const std::string& game, const std::string& root) {
    // The root must be the one the entry expects: the folder name with a capital first letter,
    // alpha giving Alpha, or the root the entry names, as Pond for fishing. The hub character gets
    // the same name, which CharacterNames() reads back.
    assets_.Write(
        "scenes/" + game + "/" + game + ".json",
        R"({"name": ")" + root + R"(", "active": false, "children": [{"name": "Field"}]})");
    assets_.Write("scenes/" + game + "/character.json", HeroJson(root));
  }
  void WriteList(const std::string& entries) {
    // Takes the entries as comma-separated JSON objects and adds the brackets around them.
    assets_.Write("scenes/minigames.json", R"({"games": [)" + entries + "]}");
  }
  void SetShell(const std::string& settings) {
    // To be called before LoadListed, as the start narrows the list and decides on eager loading.
    // An empty miniGames list leaves no game out.
    std::string error;
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"shell", settings}}, &error)) << error;
  }
  void LoadListed() {
    // Fills in holder only; farmManager and tutorial stay null in these tests.
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadText(scene(), ListedRoad(), "road.json", errors))
        << SceneLoader::FormatErrors(errors);
    scene().Go();
    holder = scene().Find("SceneHolder")->GetComponent<SceneHolder>();
    Frame();
  }
  // The level end of the open game, through the fade, the coin sequence and the next walk-in.
  void FinishWholeLevel() {
    holder->LevelDone();
    // 1.25 s to full cover, then 9.5 s for the 8.89 s coin sequence and the walk-in of the next
    // character.
    RunFor(1.25 + 9.5);
  }
  std::vector<std::string> CharacterNames() {
    std::vector<std::string> names;
    for (auto& c : scene().Find("MainScene/Heroes")->Children()) names.push_back(c->Name);
    return names;
  }
};

TEST_F(ListedGamesTest, EachListedGameGetsItsEntryAndItsCharacterAndLoadsOnlyWhenOpened) {
  WriteGame("alpha", "Alpha");
  WriteGame("beta", "Beta");
  WriteList(R"({"game": "alpha", "produce": "Carrot"}, {"game": "beta", "produce": "Apple"})");
  LoadListed();
  ASSERT_EQ(holder->Scenes.size(), 2u);
  EXPECT_EQ(holder->Scenes[0].type, ShopItemType::Carrot);
  EXPECT_EQ(holder->Scenes[1].type, ShopItemType::Apple);
  // The characters are made at the start, in the order of the list, although no game is loaded
  // yet: the hub shows them before a game is opened.
  EXPECT_EQ(CharacterNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(holder->Scenes[1].Character(),
            scene().Find("MainScene/Heroes/Beta")->GetComponent<Character>());
  EXPECT_TRUE(holder->HasMiniGame(ShopItemType::Apple));
  EXPECT_FALSE(holder->HasMiniGame(ShopItemType::Fish));
  // Find returns inactive objects too, so null means that the game is not in the scene at all and
  // not merely hidden.
  EXPECT_EQ(scene().Find("Alpha"), nullptr) << "no game is loaded at the start";
  EXPECT_EQ(scene().Find("Beta"), nullptr);

  ToHub();
  const std::string chosen = holder->CurrentScene().Name();
  const std::string other = chosen == "Alpha" ? "Beta" : "Alpha";
  holder->OpenScene();
  // 1.0 s lies before full cover at 1.25 s, and the 0.3 s added below lie past it, so the two
  // checks pin the loading to the covered moment.
  RunFor(1.0);
  EXPECT_EQ(scene().Find(chosen), nullptr) << "loaded behind the fade, at full cover";
  RunFor(0.3);
  ASSERT_NE(scene().Find(chosen), nullptr);
  EXPECT_TRUE(scene().Find(chosen)->ActiveSelf());
  EXPECT_EQ(holder->CurrentScene().Scene(), scene().Find(chosen));
  EXPECT_EQ(scene().Find(other), nullptr) << "only the opened game";
  EXPECT_FALSE(scene().Find("MainScene")->ActiveSelf());

  FinishWholeLevel();
  EXPECT_EQ(scene().Find(chosen), nullptr) << "let go after its level";
  EXPECT_FALSE(holder->Scenes[0].IsLoaded());
  EXPECT_FALSE(holder->Scenes[1].IsLoaded());
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_EQ(holder->CurrentScene().Name(), other) << "a different one comes next";
  EXPECT_FALSE(holder->blockSceneChange);
  EXPECT_FALSE(GameManager::IsBlockInput());

  // The second game is opened to check the other way out: finishing a level lets a game go, and so
  // does the back button.
  holder->OpenScene();
  RunFor(2.6);
  ASSERT_NE(scene().Find(other), nullptr);
  EXPECT_TRUE(scene().Find(other)->ActiveSelf());
  holder->OnReturnClick();
  RunFor(1.3);
  EXPECT_EQ(scene().Find(other), nullptr) << "let go when the child goes back";
}

TEST_F(ListedGamesTest, WithTheEagerSettingEveryGameIsLoadedAtTheStartAndKept) {
  SetShell(R"({"eagerMiniGames": true, "miniGames": []})");
  WriteGame("alpha", "Alpha");
  WriteGame("beta", "Beta");
  WriteList(R"({"game": "alpha", "produce": "Carrot"}, {"game": "beta", "produce": "Apple"})");
  LoadListed();
  EXPECT_TRUE(holder->EagerScenes());
  for (const char* root : {"Alpha", "Beta"}) {
    ASSERT_NE(scene().Find(root), nullptr) << root;
    EXPECT_FALSE(scene().Find(root)->ActiveSelf()) << root << " waits to be opened";
  }
  ToHub();
  const std::string chosen = holder->CurrentScene().Name();
  // Kept as a pointer, because comparing it after the level tells the same object from one loaded
  // anew under the same name.
  GameObject* root = scene().Find(chosen);
  holder->OpenScene();
  RunFor(1.3);
  EXPECT_TRUE(root->ActiveSelf());
  FinishWholeLevel();
  EXPECT_EQ(scene().Find(chosen), root) << "the same objects stay for the next level";
  EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(ListedGamesTest, TheSettingNarrowsTheListAndOneGameIsChosenAgain) {
  // alpha is written and listed as well, so its absence below comes from the setting and not from
  // a lacking file.
  SetShell(R"({"eagerMiniGames": false, "miniGames": ["beta"]})");
  WriteGame("alpha", "Alpha");
  WriteGame("beta", "Beta");
  WriteList(R"({"game": "alpha", "produce": "Carrot"}, {"game": "beta", "produce": "Apple"})");
  LoadListed();
  ASSERT_EQ(holder->Scenes.size(), 1u);
  EXPECT_EQ(CharacterNames(), (std::vector<std::string>{"Beta"}));
  ToHub();
  holder->SwitchCharacter();
  RunFor(2.0);
  EXPECT_EQ(holder->CurrentScene().Name(), "Beta") << "with one game, the same one again";
  EXPECT_TRUE(holder->CurrentScene().Character()->Owner().ActiveSelf()) << "it walks in again";
  EXPECT_FALSE(GameManager::IsBlockInput());
}

TEST_F(ListedGamesTest, AnEntryMayNameItsRootObject) {
  // Folder and root differ here: the file is scenes/fishing/fishing.json and the object in it is
  // Pond.
  WriteGame("fishing", "Pond");
  WriteList(R"({"game": "fishing", "produce": "Fish", "root": "Pond"})");
  LoadListed();
  ToHub();
  holder->OpenScene();
  RunFor(1.3);
  ASSERT_NE(scene().Find("Pond"), nullptr);
  EXPECT_TRUE(scene().Find("Pond")->ActiveSelf());
}

struct BrokenGameCase {
  const char* name;
  const char* sceneText;  // the game's scene file; null: none
  const char* reason;
};

class BrokenGameTest : public ListedGamesTest,
                       public ::testing::WithParamInterface<BrokenGameCase> {};

// A game whose scene cannot be loaded when it is opened: the error names the file and why, and
// the child stays in the hub with the same character, free to play on.
TEST_P(BrokenGameTest, TheHubStaysAndTheErrorNamesTheFile) {
  const BrokenGameCase& c = GetParam();
  // Starts from a complete game and then spoils the scene file alone. The character file stays
  // good, so the hub starts as usual and the failure comes only on opening.
  WriteGame("alpha", "Alpha");
  if (c.sceneText) {
    assets_.Write("scenes/alpha/alpha.json", c.sceneText);
  } else {
    std::filesystem::remove(assets_.Path() + "/scenes/alpha/alpha.json");
  }
  WriteList(R"({"game": "alpha", "produce": "Carrot"})");
  LoadListed();
  ToHub();
  LogRecorder log;
  holder->OpenScene();
  // Time for a whole fade, as the load fails at full cover and the screen must clear again over
  // the hub.
  RunFor(2.6);
  EXPECT_TRUE(log.Has("scenes/alpha/alpha.json", LogLevel::Error));
  EXPECT_TRUE(log.Has(c.reason, LogLevel::Error)) << c.reason;
  EXPECT_EQ(scene().Find("Alpha"), nullptr);
  EXPECT_EQ(scene().Find("Other"), nullptr) << "nothing of the broken file stays";
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_FALSE(scene().Find("ReturnButton")->ActiveSelf());
  // Both blocks must be lifted on this path too, or the child could neither open a game nor switch
  // characters.
  EXPECT_FALSE(holder->blockSceneChange);
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_TRUE(holder->CurrentScene().Character()->Owner().ActiveSelf());
}

// The second row refers to Alpha/Nowhere, which the file does not hold. In the third the JSON
// reads well but the root is called Other, while an entry without a root expects Alpha.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenGameTest,
    ::testing::Values(BrokenGameCase{"missing", nullptr, "cannot read"},
                      BrokenGameCase{"dangling_reference",
                                     R"({"name": "Alpha", "active": false, "children": [
                          {"name": "Field", "components": [{"type": "Move",
                           "MoveTransformPositiom": "Alpha/Nowhere#Transform"}]}]})",
                                     "names no object"},
                      BrokenGameCase{"another_root", R"({"name": "Other", "active": false})",
                                     "expected one root object named 'Alpha'"}),
    [](const auto& info) { return std::string(info.param.name); });

// file and reason are looked for in the first error logged, so a row also says which problem has
// to be found first.
struct BrokenListCase {
  const char* name;
  const char* list;       // null: no list file
  const char* character;  // alpha's character file; null: none
  const char* settings;   // the shell settings
  const char* file;
  const char* reason;
};

class BrokenListTest : public ListedGamesTest,
                       public ::testing::WithParamInterface<BrokenListCase> {};

// A broken list or hub character: the error names the file, the place and why, and no game of
// the list is taken (a game run stops with exit status 2).
TEST_P(BrokenListTest, NoGameIsTakenAndTheErrorNamesTheFile) {
  const BrokenListCase& c = GetParam();
  WriteGame("alpha", "Alpha");
  // No list has been written up to here, so a null list means that the file does not exist.
  if (c.list) assets_.Write("scenes/minigames.json", c.list);
  if (c.character) {
    assets_.Write("scenes/alpha/character.json", c.character);
  } else {
    std::filesystem::remove(assets_.Path() + "/scenes/alpha/character.json");
  }
  if (c.settings) SetShell(c.settings);
  // Set up before the load, because the errors are logged while the scene starts. The road itself
  // still loads, just without games.
  LogRecorder log;
  LoadListed();
  EXPECT_TRUE(holder->Scenes.empty());
  const std::vector<std::string> errors = log.At(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// A correct list, for the rows that break something else.
const char* kAlpha = R"({"games": [{"game": "alpha", "produce": "Carrot"}]})";

// The rows also pin the order of the checks. no_list and unknown_produce have no character file
// either, yet the list is named first; in the last row the character lacks its component, yet the
// error is about the setting. So the list is read, then narrowed, and the characters come after
// that.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenListTest,
    ::testing::Values(BrokenListCase{"no_list", nullptr, nullptr, nullptr, "scenes/minigames.json",
                                     "cannot read the list of mini-games"},
                      BrokenListCase{"unknown_produce",
                                     R"({"games": [{"game": "alpha", "produce": "Carot"}]})",
                                     nullptr, nullptr, "scenes/minigames.json: /games/0/produce",
                                     "expected a produce"},
                      BrokenListCase{"no_character_file", kAlpha, nullptr, nullptr,
                                     "scenes/alpha/character.json", "cannot read"},
                      BrokenListCase{"a_character_without_its_component", kAlpha,
                                     R"({"name": "Alpha", "active": false})", nullptr,
                                     "scenes/alpha/character.json",
                                     "expected one object with a Character"},
                      BrokenListCase{"a_game_the_setting_names_but_the_list_does_not", kAlpha,
                                     "{\"name\": \"Alpha\"}",
                                     R"({"eagerMiniGames": false, "miniGames": ["zeta"]})",
                                     "--set shell.miniGames: /0", "'zeta' is not in the list"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
