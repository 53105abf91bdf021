#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/FarmManager.h"
#include "hub/ShopTutorial.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/Settings.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "shell/Character.h"
#include "shell/GameManager.h"
#include "shell/MiniGameList.h"
#include "shell/SceneHolder.h"
#include "shell/ShellFixture.h"

namespace farm {
namespace {

using testing::LogLines;
using testing::ShellTest;
using testing::TempFolder;

// --- The list file ---

struct ListCase {
  const char* name;
  const char* text;
  // Empty: the list reads; else the pointer and a part of the reason of its (first) error.
  const char* pointer;
  const char* reason;
};

class MiniGameListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(MiniGameListCases, ReadsEntriesOrNamesWhereAndWhyNot) {
  const ListCase& c = GetParam();
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  const bool ok = MiniGameList::Parse(c.text, "scenes/minigames.json", entries, errors);
  if (std::string(c.reason).empty()) {
    ASSERT_TRUE(ok) << (errors.empty() ? "" : errors[0].pointer + ": " + errors[0].reason);
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(entries.empty()) << "nothing of a broken list is taken";
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].file, "scenes/minigames.json");
  EXPECT_EQ(errors[0].pointer, c.pointer);
  EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].reason;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MiniGameListCases,
    ::testing::Values(
        ListCase{"two_games_with_comments",
                 "// the games\n{\"games\": [{\"game\": \"carrots\", \"produce\": \"Carrot\"},\n"
                 "  {\"game\": \"fishing\", \"produce\": \"Fish\", \"root\": \"Pond\"}]}",
                 "", ""},
        ListCase{"no_games_yet", R"({"games": []})", "", ""},
        ListCase{"not_json", R"({"games": [)", "", "invalid JSON"},
        ListCase{"not_an_object", R"([])", "", "expected {\"games\""},
        ListCase{"unknown_top_key", R"({"games": [], "extra": 1})", "/extra", "unknown key"},
        ListCase{"no_game_list", R"({"games": {}})", "/games", "expected a list"},
        ListCase{"folder_missing", R"({"games": [{"produce": "Carrot"}]})", "/games/0/game",
                 "folder name"},
        ListCase{"folder_not_lower_case",
                 R"({"games": [{"game": "Carrots", "produce": "Carrot"}]})", "/games/0/game",
                 "lower-case"},
        ListCase{"folder_with_a_path", R"({"games": [{"game": "../hub", "produce": "Carrot"}]})",
                 "/games/0/game", "folder name"},
        ListCase{"listed_twice",
                 R"({"games": [{"game": "carrots", "produce": "Carrot"},
                               {"game": "carrots", "produce": "Apple"}]})",
                 "/games/1/game", "listed twice"},
        ListCase{"unknown_produce", R"({"games": [{"game": "carrots", "produce": "Carot"}]})",
                 "/games/0/produce", "Carrot, Apple"},
        ListCase{"a_decoration_is_no_produce",
                 R"({"games": [{"game": "carrots", "produce": "Fence"}]})", "/games/0/produce",
                 "expected a produce"},
        ListCase{"one_produce_two_games",
                 R"({"games": [{"game": "carrots", "produce": "Carrot"},
                               {"game": "beets", "produce": "Carrot"}]})",
                 "/games/1/produce", "one mini-game per produce"},
        ListCase{"unknown_entry_key",
                 R"({"games": [{"game": "carrots", "produce": "Carrot", "scene": "x"}]})",
                 "/games/0/scene", "unknown key"},
        ListCase{"root_with_a_slash",
                 R"({"games": [{"game": "carrots", "produce": "Carrot", "root": "A/B"}]})",
                 "/games/0/root", "object name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MiniGameListTest, TheRestFollowsFromTheFolderUnlessTheEntryNamesTheRoot) {
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  ASSERT_TRUE(MiniGameList::Parse(
      R"({"games": [{"game": "carrots", "produce": "Carrot"},
                    {"game": "fishing", "produce": "Fish", "root": "Pond"}]})",
      "list.json", entries, errors));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Root, "Carrots");
  EXPECT_EQ(entries[0].Produce, ShopItemType::Carrot);
  EXPECT_EQ(entries[0].SceneFile(), "scenes/carrots/carrots.json");
  EXPECT_EQ(entries[0].CharacterFile(), "scenes/carrots/character.json");
  EXPECT_EQ(entries[0].StandaloneFile(), "scenes/carrots/standalone.json");
  EXPECT_EQ(entries[1].Root, "Pond");
  EXPECT_EQ(entries[1].Produce, ShopItemType::Fish);

  std::vector<MiniGameEntry> some = entries;
  EXPECT_TRUE(MiniGameList::Select(some, {"fishing"}, "--set shell.miniGames", errors));
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].Game, "fishing");
  some = entries;
  EXPECT_FALSE(MiniGameList::Select(some, {"eggs"}, "--set shell.miniGames", errors));
  EXPECT_EQ(errors.back().reason, "'eggs' is not in the list");
}

// --- The scene holder's listed games ---

// A hub character named `name` (walks at 20 units a second).
std::string Hero(const std::string& name) {
  return R"({"name": ")" + name + R"(", "active": false, "components": [
    {"type": "Character", "MoveScript": "./#Move", "Cloud": "./Cloud",
     "StartPosition": [-9, 0, 0], "NextLevelPosition": [-6, 0, 0],
     "StartLevelPosition": [-2, 0, 0], "EndPosition": [6, 0, 0], "BasketPosition": "./Spot"},
    {"type": "Move", "Speed": 20, "OnMoveDone": [{"target": "./#Character", "method": "OnMoveDone"}]}],
   "children": [{"name": "Cloud"}, {"name": "Spot"}]})";
}

// The road's shell and hub with a scene holder that takes its games from scenes/minigames.json,
// making their characters under MainScene/Characters.
const char* kRoad = R"({"objects": [
  {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [
    {"type": "Camera"},
    {"type": "CameraManager", "SceneCameraPosition": [0, 0, -10], "MenuCameraPosition": [10, 0, -10]}]},
  {"name": "MainScene", "children": [
    {"name": "Characters"},
    {"name": "FarmManager", "components": [{"type": "FarmManager"}]},
    {"name": "ShopTutorial", "components": [{"type": "ShopTutorial"}]},
    {"name": "Shop", "components": [{"type": "ShopManager",
      "farmManager": "MainScene/FarmManager#FarmManager", "Parent": "MainScene/Shop/Panel"}],
     "children": [{"name": "Panel"}]},
    {"name": "X2CoinsScreen", "components": [{"type": "X2CoinsScreen",
      "sceneHolder": "SceneHolder#SceneHolder"}]},
    {"name": "StartSceneButton"},
    {"name": "Coins", "children": [{"name": "Target", "transform": {"position": [11, 0.8, 0]}}]},
    {"name": "Coin", "active": false, "components": [{"type": "AnimationCurveBehaviour"}]}
  ]},
  {"name": "ReturnButton", "active": false},
  {"name": "Fade", "components": [{"type": "Fade", "FadeSpeed": 0.8}]},
  {"name": "SceneHolder", "components": [{"type": "SceneHolder",
    "MiniGames": "scenes/minigames.json", "Characters": "MainScene/Characters",
    "FarmManager": "MainScene/FarmManager#FarmManager",
    "ShopManager": "MainScene/Shop#ShopManager",
    "shopTutorial": "MainScene/ShopTutorial#ShopTutorial",
    "X2CoinsScreen": "MainScene/X2CoinsScreen#X2CoinsScreen",
    "Fade": "Fade#Fade", "CameraManager": "Main Camera#CameraManager",
    "ReturnButton": "ReturnButton", "MainScene": "MainScene",
    "StartSceneButton": "MainScene/StartSceneButton",
    "CoinsMovePosition": "MainScene/Coins/Target",
    "Coin": "MainScene/Coin#AnimationCurveBehaviour"}]}
]})";

class ListedGamesTest : public ShellTest {
 protected:
  ListedGamesTest() {
    EXPECT_TRUE(PrefStore::Instance().Open(data_.Path()));
    GoLive();
    AnimationSystem::Install(scene());
    sounds = MakeSoundManager({});
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
    Settings::Instance().Clear();
  }
  ~ListedGamesTest() override {
    PrefStore::Instance().DeleteAll();
    Settings::Instance().Clear();
  }

  // A mini-game in its folder: its root object (with a field under it) and its hub character.
  void WriteGame(const std::string& game, const std::string& root) {
    assets_.Write(
        "scenes/" + game + "/" + game + ".json",
        R"({"name": ")" + root + R"(", "active": false, "children": [{"name": "Field"}]})");
    assets_.Write("scenes/" + game + "/character.json", Hero(root));
  }
  void WriteList(const std::string& entries) {
    assets_.Write("scenes/minigames.json", R"({"games": [)" + entries + "]}");
  }
  void SetShell(const std::string& settings) {
    std::string error;
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"shell", settings}}, &error)) << error;
  }
  void Load() {
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadText(scene(), kRoad, "road.json", errors))
        << SceneLoader::FormatErrors(errors);
    scene().Go();
    holder = scene().Find("SceneHolder")->GetComponent<SceneHolder>();
    Frame();
  }
  void ToHub() {
    holder->OnPlayClick();
    RunFor(1.2 + 2.6);
  }
  // The level end of the open game, through the fade, the coin sequence and the next walk-in.
  void FinishLevel() {
    holder->LevelDone();
    RunFor(1.25 + 9.5);
  }
  std::vector<std::string> CharacterNames() {
    std::vector<std::string> names;
    for (auto& c : scene().Find("MainScene/Characters")->Children()) names.push_back(c->Name);
    return names;
  }

  TempFolder data_;
  SoundManager* sounds = nullptr;
  SceneHolder* holder = nullptr;
};

TEST_F(ListedGamesTest, EachListedGameGetsItsEntryAndItsCharacterAndLoadsOnlyWhenOpened) {
  WriteGame("alpha", "Alpha");
  WriteGame("beta", "Beta");
  WriteList(R"({"game": "alpha", "produce": "Carrot"}, {"game": "beta", "produce": "Apple"})");
  Load();
  ASSERT_EQ(holder->Scenes.size(), 2u);
  EXPECT_EQ(holder->Scenes[0].type, ShopItemType::Carrot);
  EXPECT_EQ(holder->Scenes[1].type, ShopItemType::Apple);
  EXPECT_EQ(CharacterNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(holder->Scenes[1].Character(),
            scene().Find("MainScene/Characters/Beta")->GetComponent<Character>());
  EXPECT_TRUE(holder->HasMiniGame(ShopItemType::Apple));
  EXPECT_FALSE(holder->HasMiniGame(ShopItemType::Fish));
  EXPECT_EQ(scene().Find("Alpha"), nullptr) << "no game is loaded at the start";
  EXPECT_EQ(scene().Find("Beta"), nullptr);

  ToHub();
  const std::string chosen = holder->CurrentScene().Name();
  const std::string other = chosen == "Alpha" ? "Beta" : "Alpha";
  holder->OpenScene();
  RunFor(1.0);
  EXPECT_EQ(scene().Find(chosen), nullptr) << "loaded behind the fade, at full cover";
  RunFor(0.3);
  ASSERT_NE(scene().Find(chosen), nullptr);
  EXPECT_TRUE(scene().Find(chosen)->ActiveSelf());
  EXPECT_EQ(holder->CurrentScene().Scene(), scene().Find(chosen));
  EXPECT_EQ(scene().Find(other), nullptr) << "only the opened game";
  EXPECT_FALSE(scene().Find("MainScene")->ActiveSelf());

  FinishLevel();
  EXPECT_EQ(scene().Find(chosen), nullptr) << "let go after its level";
  EXPECT_FALSE(holder->Scenes[0].IsLoaded());
  EXPECT_FALSE(holder->Scenes[1].IsLoaded());
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_EQ(holder->CurrentScene().Name(), other) << "a different one comes next";
  EXPECT_FALSE(holder->blockSceneChange);
  EXPECT_FALSE(GameManager::IsBlockInput());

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
  Load();
  EXPECT_TRUE(holder->EagerScenes());
  for (const char* root : {"Alpha", "Beta"}) {
    ASSERT_NE(scene().Find(root), nullptr) << root;
    EXPECT_FALSE(scene().Find(root)->ActiveSelf()) << root << " waits to be opened";
  }
  ToHub();
  const std::string chosen = holder->CurrentScene().Name();
  GameObject* root = scene().Find(chosen);
  holder->OpenScene();
  RunFor(1.3);
  EXPECT_TRUE(root->ActiveSelf());
  FinishLevel();
  EXPECT_EQ(scene().Find(chosen), root) << "the same objects stay for the next level";
  EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(ListedGamesTest, TheSettingNarrowsTheListAndOneGameIsChosenAgain) {
  SetShell(R"({"eagerMiniGames": false, "miniGames": ["beta"]})");
  WriteGame("alpha", "Alpha");
  WriteGame("beta", "Beta");
  WriteList(R"({"game": "alpha", "produce": "Carrot"}, {"game": "beta", "produce": "Apple"})");
  Load();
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
  WriteGame("fishing", "Pond");
  WriteList(R"({"game": "fishing", "produce": "Fish", "root": "Pond"})");
  Load();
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
  WriteGame("alpha", "Alpha");
  if (c.sceneText) {
    assets_.Write("scenes/alpha/alpha.json", c.sceneText);
  } else {
    std::filesystem::remove(assets_.Path() + "/scenes/alpha/alpha.json");
  }
  WriteList(R"({"game": "alpha", "produce": "Carrot"})");
  Load();
  ToHub();
  LogLines log;
  holder->OpenScene();
  RunFor(2.6);
  EXPECT_TRUE(log.Has("scenes/alpha/alpha.json", LogLevel::Error));
  EXPECT_TRUE(log.Has(c.reason, LogLevel::Error)) << c.reason;
  EXPECT_EQ(scene().Find("Alpha"), nullptr);
  EXPECT_EQ(scene().Find("Other"), nullptr) << "nothing of the broken file stays";
  EXPECT_TRUE(scene().Find("MainScene")->ActiveSelf());
  EXPECT_FALSE(scene().Find("ReturnButton")->ActiveSelf());
  EXPECT_FALSE(holder->blockSceneChange);
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_TRUE(holder->CurrentScene().Character()->Owner().ActiveSelf());
}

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
  if (c.list) assets_.Write("scenes/minigames.json", c.list);
  if (c.character) {
    assets_.Write("scenes/alpha/character.json", c.character);
  } else {
    std::filesystem::remove(assets_.Path() + "/scenes/alpha/character.json");
  }
  if (c.settings) SetShell(c.settings);
  LogLines log;
  Load();
  EXPECT_TRUE(holder->Scenes.empty());
  const std::vector<std::string> errors = log.At(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

const char* kAlpha = R"({"games": [{"game": "alpha", "produce": "Carrot"}]})";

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
