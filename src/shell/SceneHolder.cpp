/*
 * Moves the game between the title, the hub and the mini-games. Awake fills Scenes and picks an
 * entry; later screen changes run as the action of StartFade, behind its cover. _currentIndex and
 * _currentScene name the chosen entry, but _currentScene is a copy, so SyncCopies must follow each
 * load or release of a root. Input blocks cover the moments of change, while blockSceneChange
 * stays set from the opening of a game until the hub is ready for the next one.
 */
#include "shell/SceneHolder.h"

#include <chrono>

#include "ads/AdsPlugin.h"
#include "framework/BaseSceneManager.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "hub/ShopTutorial.h"
#include "hub/X2CoinsScreen.h"
#include "platform/anim/Animator.h"
#include "platform/app/App.h"
#include "platform/app/Settings.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "shell/CameraManager.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/MenuBasket.h"
#include "shell/MiniGameList.h"
#include "shell/PrefKeys.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(SceneHolder);

void SceneHolderItem::Describe(Schema<SceneHolderItem>& s) {
  using Self = SceneHolderItem;
  s.Field("type", &Self::type);
  s.Field("scene", &Self::scene).Required();
  s.Field("character", &Self::character).Required();
}

farm::Character* SceneHolderItem::Character() const { return character.Get(); }

std::string SceneHolderItem::Name() const {
  // A loaded root gives its own name; before that, the root name from the list stands in, so the
  // entry can be logged without being loaded.
  if (GameObject* g = scene.Get()) return g->Name;
  return root;
}

int SceneHolderItem::GetReward() const {
  LogInfo("Add Coins");
  // The upper bound is exclusive, as the index draws in SetRandomScene also rely on, so the reward
  // is 5 to 10. Each call draws again; a caller that needs the same amount later has to keep it.
  return Random::Range(5, 11);
}

void SceneHolder::Describe(Schema<SceneHolder>& s) {
  using Self = SceneHolder;
  s.Field("PlayButton", &Self::PlayButton).Required();
  s.Field("PlayButtonAnimator", &Self::PlayButtonAnimator).Required();
  s.Field("ReturnToStartButton", &Self::ReturnToStartButton).Required();
  s.Field("ShopButton", &Self::ShopButton).Required();
  s.Field("RewardShopButton", &Self::RewardShopButton).Required();
  s.Field("RightButtons", &Self::RightButtons).Required();
  s.Field("LeftButtons", &Self::LeftButtons).Required();
  s.Field("SceneCoins", &Self::SceneCoins).Required();
  s.Field("SwitchCharacterButton", &Self::SwitchCharacterButton).Required();
  s.Field("ShopManager", &Self::ShopManager).Required();
  s.Field("X2CoinsScreen", &Self::X2CoinsScreen).Required();
  s.Field("Basket", &Self::Basket).Required();
  s.Field("FarmManager", &Self::FarmManager).Required();
  s.Field("Fade", &Self::Fade).Required();
  // Entries written here come before the list's (MiniGames), which may be all there are.
  s.Field("Scenes", &Self::Scenes);
  s.Field("CameraManager", &Self::CameraManager).Required();
  s.Field("ReturnButton", &Self::ReturnButton).Required();
  s.Field("MainScene", &Self::MainScene).Required();
  s.Field("StartSceneButton", &Self::StartSceneButton).Required();
  s.Field("switchCharacterButton", &Self::switchCharacterButton).Required();
  s.Field("CoinsMovePosition", &Self::CoinsMovePosition).Required();
  s.Field("shopTutorial", &Self::shopTutorial).Required();
  s.Field("Coin", &Self::Coin).Required();
  s.Field("MiniGames", &Self::MiniGames);
  s.Field("Characters", &Self::Characters);
  s.Method("OnPlayClick", &Self::OnPlayClick);
  s.Method("OpenScene", &Self::OpenSceneCall);
  s.Method("OpenSceneIndex", &Self::OpenSceneIndex);
  s.Method("OnReturnClick", &Self::OnReturnClick);
  s.Method("OnReturnToStartClick", &Self::OnReturnToStartClick);
  s.Method("SwitchCharacter", &Self::SwitchCharacter);
  s.Method("OnShopButtonClick", &Self::OnShopButtonClick);
  s.Method("LevelDone", &Self::LevelDone);
  s.Method("HideCurrentCharacter", &Self::HideCurrentCharacter);
  s.Method("ShowCurrentCharacter", &Self::ShowCurrentCharacter);
  s.Method("OnCloseShop", &Self::OnCloseShop);
}

namespace {

void Forward(const Handle<AnimationCurveBehaviour>& a) { a->StartAnimate(); }
void Back(const Handle<AnimationCurveBehaviour>& a) { a->Revert(); }
void SetActive(const Handle<GameObject>& go, bool active) { go->SetActive(active); }
GameManager& Game() { return GameManager::Instance(); }
// The title's root object: the top of the Play button's tree (test fixtures may have none).
const GameObject* TitleRoot(const Handle<AnimationCurveBehaviour>& playButton) {
  const AnimationCurveBehaviour* button = playButton.Get();
  const GameObject* g = button ? button->GetGameObject() : nullptr;
  while (g && g->Parent()) g = g->Parent();
  return g;
}

void LogErrors(const std::vector<LoadError>& errors) {
  for (const LoadError& e : errors) {
    // With a pointer the line reads "file: pointer: reason", without one "file: reason".
    LogError("{0}{1}: {2}", e.file, e.pointer.empty() ? std::string() : ": " + e.pointer, e.reason);
  }
}

// A broken list or hub character: the game cannot start half-wired.
void StopTheGame(const std::vector<LoadError>& errors) {
  LogErrors(errors);
  // Without a running App the errors are only logged, and the caller still gives up.
  if (App* app = App::Instance()) app->Quit(2);
}

}  // namespace

void SceneHolder::Awake() {
  // The first holder to wake keeps the slot; a later one does not replace it.
  if (!instance_) instance_ = Handle<SceneHolder>(this);
  // The list has to be read before the random choice, which draws from Scenes. After a failure
  // nothing further is set up, since the app has been told to quit.
  if (!MiniGames.empty() && !AddListedGames()) return;
  SetRandomScene();
  FarmManager->CurrentCoins = PrefKeys::ReadCoins();
  FarmManager->UpdateCoins();
  // The shop's component stays awake to run its slides; the part it shows is hidden.
  ShopManager->Parent->Owner().SetActive(false);
}

// Turns the list into entries of Scenes. Each entry's character is loaded now, because the hub
// shows it, while its scene is kept as a file name for LoadScene. Errors are collected over the
// whole list before the game is stopped, so one run reports every broken character file.
bool SceneHolder::AddListedGames() {
  Settings& settings = Settings::Instance();
  eager_ = settings.GetBool("shell.eagerMiniGames", false);
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  if (!MiniGameList::Read(MiniGames, entries, errors) ||
      !MiniGameList::Select(entries, settings.GetStringList("shell.miniGames"),
                            "--set shell.miniGames", errors)) {
    StopTheGame(errors);
    return false;
  }
  Scene* scene = Owner().GetScene();
  GameObject* parent = Characters ? Characters->GetGameObject() : nullptr;
  for (const MiniGameEntry& entry : entries) {
    std::vector<GameObject*> made;
    if (!SceneLoader::LoadFileUnder(*scene, entry.CharacterFile(), parent, errors, &made)) continue;
    farm::Character* character =
        made.size() == 1 ? made[0]->GetComponent<farm::Character>() : nullptr;
    if (!character) {
      errors.push_back({entry.CharacterFile(), "", "expected one object with a Character"});
      // A file that does not hold exactly one Character leaves no stray objects behind.
      for (GameObject* g : made) platform::Destroy(g);
      continue;
    }
    SceneHolderItem item;
    item.type = entry.Produce;
    item.character = character;
    item.game = entry.Game;
    item.file = entry.SceneFile();
    item.root = entry.Root;
    Scenes.push_back(std::move(item));
  }
  if (!errors.empty()) {
    StopTheGame(errors);
    return false;
  }
  // In eager mode each game is loaded at the start and ReleaseScene keeps it, so a broken scene
  // file stops the game here rather than at its opening.
  if (eager_) {
    for (int i = 0; i < static_cast<int>(Scenes.size()); ++i) {
      if (!LoadScene(i)) {
        if (App* app = App::Instance()) app->Quit(2);
        return false;
      }
    }
  }
  return true;
}

bool SceneHolder::HasMiniGame(ShopItemType type) const {
  for (const SceneHolderItem& item : Scenes) {
    if (item.type == type && item.IsSet()) return true;
  }
  return false;
}

// Makes sure that the entry has a root, loading it on first need. Returns true at once when it is
// already there, and false for a bad index, for an entry with neither root nor file, or for a
// failed load.
bool SceneHolder::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(Scenes.size())) return false;
  SceneHolderItem& item = Scenes[static_cast<size_t>(index)];
  if (item.scene) return true;
  if (item.file.empty()) return false;
  const auto started = std::chrono::steady_clock::now();
  std::vector<LoadError> errors;
  std::vector<GameObject*> made;
  if (SceneLoader::LoadFileUnder(*Owner().GetScene(), item.file, nullptr, errors, &made)) {
    // The file must make a single root with the listed name; otherwise whatever it made is
    // destroyed and the entry stays unloaded, so a later opening tries again.
    if (made.size() == 1 && made[0]->Name == item.root) {
      item.scene = made[0];
    } else {
      errors.push_back({item.file, "", "expected one root object named '" + item.root + "'"});
      for (GameObject* g : made) platform::Destroy(g);
    }
  }
  if (!item.scene) {
    LogError("Mini-game {0} cannot be loaded:", item.game);
    LogErrors(errors);
    Trace::Write("minigame", {{"game", item.game}, {"event", "failed"}});
    return false;
  }
  // Ready for its first activation; a loaded root is inactive until it is opened.
  item.scene->SetActive(false);
  // _currentScene was usually copied before the load and still holds an empty scene handle.
  SyncCopies(index);
  Trace::Write(
      "minigame",
      {{"game", item.game},
       {"event", "loaded"},
       {"ms", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                  .count()}});
  return true;
}

// Lets a closed game's root go; LoadScene reads it again from its file at the next opening. An
// entry without a file is kept, because there would be nothing to load it from.
void SceneHolder::ReleaseScene(int index) {
  if (eager_ || index < 0 || index >= static_cast<int>(Scenes.size())) return;
  SceneHolderItem& item = Scenes[static_cast<size_t>(index)];
  GameObject* root = item.scene.Get();
  if (!root || item.file.empty()) return;
  // Destruction waits for the end of the frame, so the root is deactivated to disappear at once.
  root->SetActive(false);
  platform::Destroy(root);
  // An emptied handle makes LoadScene load afresh instead of taking the dying root for a loaded
  // one.
  item.scene.Reset();
  SyncCopies(index);
  Trace::Write("minigame", {{"game", item.game}, {"event", "released"}});
}

// Copies the entry's scene handle into _currentScene and _previousScene where they are copies of
// that entry. They carry no index, so the match is made on file, game, type and character
// together.
void SceneHolder::SyncCopies(int index) {
  const SceneHolderItem& item = Scenes[static_cast<size_t>(index)];
  for (SceneHolderItem* copy : {&_currentScene, &_previousScene}) {
    if (copy->file == item.file && copy->game == item.game && copy->type == item.type &&
        copy->character == item.character) {
      copy->scene = item.scene;
    }
  }
}

GameObject* SceneHolder::RootOf(const SceneHolderItem& item) const {
  if (GameObject* g = item.scene.Get()) return g;
  // Entries without a file share the same empty name, so the search below could return the root of
  // an unrelated game.
  if (item.file.empty()) return nullptr;
  for (const SceneHolderItem& entry : Scenes) {
    // Finds the root through Scenes when the copy's own handle is empty.
    if (entry.file == item.file) return entry.scene.Get();
  }
  return nullptr;
}

// Notes what to pay back if the game being opened fails to load. It has to be called after the
// opening has begun and before the fade's action runs, since EnterScene takes the note and clears
// it.
void SceneHolder::RefundIfNotOpened(farm::ShopManager* shop, int coins) {
  // Only for an opening still behind its fade; one already done needs nothing given back.
  if (!entering_) return;
  refundShop_ = shop;
  refundCoins_ = coins;
}

void SceneHolder::OnDestroy() {
  // A second holder going away must not unregister the first.
  if (instance_.Get() == this) instance_.Reset();
}

void SceneHolder::Start() {
  Game().PlayBackgroundSound("StartScene");
  // Every screen's root object, then the one shown first.
  nlohmann::json roots = nlohmann::json::array();
  if (const GameObject* title = TitleRoot(PlayButton)) roots.push_back(title->Path());
  if (const GameObject* hub = MainScene.Get()) roots.push_back(hub->Path());
  // Games not loaded yet have no root to name, so without eager loading the list may hold just the
  // title and the hub.
  for (const SceneHolderItem& item : Scenes) {
    if (const GameObject* game = item.Scene()) roots.push_back(game->Path());
  }
  Trace::Write("screens", {{"roots", std::move(roots)}});
  TraceScreen("title", TitleRoot(PlayButton));
}

void SceneHolder::TraceScreen(const std::string& name, const GameObject* root) {
  Trace::Write("screen", {{"name", name}, {"root", root ? root->Path() : std::string()}});
}

void SceneHolder::LeaveHub() { _hubLeft = true; }

void SceneHolder::ShowInterstitial() {
  if (AdsPlugin* ads = AdsPlugin::InstanceIfAny()) ads->ShowInterstitialAd();
}

// Runs action while the screen is covered and onDone once the fade has cleared. Callers block
// input themselves beforehand and release that block in action or in onDone.
void SceneHolder::StartFade(std::function<void()> action, std::function<void()> onDone) {
  // A slide that ends during the fade releases plain blocks; the hold keeps the flag set until
  // the fade has cleared, so nothing that waits for it (a delayed shop opening) slips in while
  // the screen changes.
  auto hold = std::make_shared<GameManager::InputHold>();
  StartRoutine(Fade->BeginFade(std::move(action),
                               [hold = std::move(hold), onDone = std::move(onDone)]() mutable {
                                 // The hold goes first, so that an UnblockInput in onDone is not
                                 // held back by it.
                                 hold.reset();
                                 if (onDone) onDone();
                               }));
}

// Slides the hub's buttons out when leave is true and back in when it is false. The coin display
// is moved separately, because after a level it has to be visible while the buttons are still
// away.
void SceneHolder::HubButtons(bool leave, bool withCoins) {
  for (auto* h : {&ReturnToStartButton, &SwitchCharacterButton, &ShopButton, &RewardShopButton}) {
    leave ? Forward(*h) : Back(*h);
  }
  if (withCoins) leave ? Forward(SceneCoins) : Back(SceneCoins);
}

void SceneHolder::SetRandomScene() {
  const int count = static_cast<int>(Scenes.size());
  if (count == 0) return;
  int index;
  // With no earlier choice there is nothing to avoid, so the draw covers all entries.
  if (_currentIndex < 0 || !_currentScene.IsSet()) {
    index = Random::Range(0, count);
  } else if (count == 1) {
    // A single mini-game is chosen again.
    index = 0;
  } else {
    // Draws from one entry fewer and skips over the current one. With 4 entries and the current at
    // 1, the draw gives 0, 1 or 2, which become 0, 2 and 3, so the same game does not come twice
    // in a row and the others stay equally likely.
    index = Random::Range(0, count - 1);
    if (index >= _currentIndex) ++index;
  }
  _currentIndex = index;
  _currentScene = Scenes[index];
}

void SceneHolder::SetNextScene() {
  SetRandomScene();
  const std::string name = _currentScene.Name();
  LogInfo("Set scene {0}", name.empty() ? std::string("(none)") : name);
  ActivateCharacter();
}

void SceneHolder::ActivateCharacter() {
  _currentScene.character->Move(CharacterMove::NextLevel, 0);
}

void SceneHolder::OnPlayClick() {
  if (GameManager::IsBlockInput()) return;
  // Blocked before the routine starts, so a second press during its waits is ignored.
  GameManager::BlockInput();
  StartRoutine(PlayRoutine());
}

Routine SceneHolder::PlayRoutine() {
  // From the press until the fade takes over: the title buttons' slides release plain blocks.
  GameManager::InputHold hold;
  Game().PlayUiSoundOn("EnterButton", 0);
  co_await Seconds(0.8f);
  Forward(LeftButtons);
  Forward(RightButtons);
  Forward(PlayButton);
  co_await Seconds(0.4f);
  // The fade starts 1.2 s after the press. StartFade takes its own hold before this routine's hold
  // ends, which leaves no gap in the blocking.
  StartFade(
      [this] {
        ShowInterstitial();
        _hubLeft = false;
        TraceScreen("hub", MainScene.Get());
        ActivateCharacter();
        CameraManager->SetMenuCamera();
        HubButtons(false, true);
        Game().PlayUiSoundOn("SingingBirds", 1);
        Game().PlayBackgroundSound("GameChooseMenu");
      },
      [] { GameManager::UnblockInput(); });
}

void SceneHolder::OpenScene() { OpenScene(_currentIndex); }

void SceneHolder::OpenScene(int index) {
  if (blockSceneChange || GameManager::IsBlockInput()) return;
  if (index < 0 || index >= static_cast<int>(Scenes.size())) return;
  OpenSceneAt(index);
}

void SceneHolder::OpenScene(ShopItemType type) {
  // Closed before OpenSceneAt blocks input, because the shop ignores a close while input is
  // blocked.
  ShopManager->Close();
  if (blockSceneChange) return;
  for (int i = 0; i < static_cast<int>(Scenes.size()); ++i) {
    // The first entry of the type is opened. If there is none, the choice stays as it was and no
    // game opens.
    if (Scenes[i].type != type) continue;
    _currentIndex = i;
    // The old choice is remembered so that EnterScene can hide its root and release it.
    _previousScene = _currentScene;
    _currentScene = Scenes[i];
    OpenSceneAt(i);
    return;
  }
}

// Common end of both ways to open a game. entering_ marks the time until the fade's action runs,
// in which a refund can be noted. blockSceneChange outlasts the fade: it is cleared after a failed
// load, after the level's end sequence, or after a return to the hub.
void SceneHolder::OpenSceneAt(int index) {
  blockSceneChange = true;
  entering_ = true;
  GameManager::BlockInput();
  LeaveHub();
  StartFade(
      [this, index] {
        FarmManager->HideShops();
        EnterScene(index);
      },
      [] { GameManager::UnblockInput(); });
  Game().StopSecondSound(SoundType::UI);
  Game().StopSound(SoundType::Background, 0);
  Game().PlaySound(SoundType::Random, "", 0);
}

// Swaps the hub for the game while the fade covers the screen. The hub is deactivated last, after
// the load has succeeded, so a failed load can simply leave it in place.
void SceneHolder::EnterScene(int index) {
  // Taken into locals and cleared on every path, so that a refund noted for this opening cannot be
  // paid at a later one.
  Handle<farm::ShopManager> refundShop = refundShop_;
  const int refund = refundCoins_;
  refundShop_.Reset();
  refundCoins_ = 0;
  entering_ = false;
  if (GameObject* previous = RootOf(_previousScene)) {
    previous->SetActive(false);
    for (int i = 0; i < static_cast<int>(Scenes.size()); ++i) {
      // Releasing the entry about to be opened would only force it to be loaded again.
      if (Scenes[static_cast<size_t>(i)].scene.Get() == previous && i != index) ReleaseScene(i);
    }
  }
  // An opening by index does not set _previousScene, so an old value would be handled again there.
  _previousScene = SceneHolderItem{};
  if (index >= static_cast<int>(Scenes.size())) {
    LogInfo("Scene with {0} index not exist", index);
    return;
  }
  if (!LoadScene(index)) {
    // The hub stays, and its shops may open again; a purchase that meant to open the game is
    // given back.
    _hubLeft = false;
    if (farm::ShopManager* shop = refundShop.Get(); shop && refund > 0) shop->AddCoins(refund);
    blockSceneChange = false;
    Game().StopSound(SoundType::Background, 0);
    Game().PlayBackgroundSound("GameChooseMenu");
    // Chosen in the shop, its character comes to the hub in place of the one sent away.
    if (farm::Character* c = _currentScene.Character(); c && !c->Owner().ActiveInHierarchy()) {
      ActivateCharacter();
    }
    return;
  }
  if (farm::CameraManager* cam = CameraManager.Get()) cam->SetSceneCamera();
  ShowInterstitial();
  _currentIndex = index;
  // The chosen entry is the one opened, also when it is opened by index.
  _currentScene = Scenes[static_cast<size_t>(index)];
  if (GameObject* root = Scenes[static_cast<size_t>(index)].Scene()) {
    root->SetActive(true);
    TraceScreen(root->Name, root);
  }
  SetActive(MainScene, false);
  SetActive(ReturnButton, true);
}

// Shows the hub in place of the current game. It has to run before SetRandomScene, because the
// game to release is found through _currentIndex.
void SceneHolder::OpenMainScene() {
  _hubLeft = false;
  TraceScreen("hub", MainScene.Get());
  CameraManager->SetMenuCamera();
  // ReleaseScene leaves eager games and those without a file alone; this line is what hides them.
  if (GameObject* root = RootOf(_currentScene)) root->SetActive(false);
  ReleaseScene(_currentIndex);
  SetActive(ReturnButton, false);
  SetActive(MainScene, true);
  Game().StopSecondSound(SoundType::UI);
  Game().PlayUiSoundOn("SingingBirds", 1);
  Game().PlayBackgroundSound("GameChooseMenu");
  Game().StopRepeatSound();
}

void SceneHolder::BackToHub() {
  OpenMainScene();
  ActivateCharacter();
  // The buttons are sent away and the coins brought in, so the reward can be seen arriving.
  // LeveDone slides the buttons back at the end of its sequence.
  HubButtons(true, false);
  Back(SceneCoins);
}

// Ends a finished level behind a fade and goes one of two ways. With the tutorial completed and a
// rewarded ad ready, MenuShow offers the extra coins; otherwise the hub opens and LeveDone pays
// directly.
void SceneHolder::LevelDone() {
  if (AdsPlugin* ads = AdsPlugin::InstanceIfAny()) ads->LevelDone();
  ShowInterstitial();
  GameManager::BlockInput();
  StartFade([this] {
    const bool tutorialDone = shopTutorial->IsCompleted();
    AdsPlugin* ads = AdsPlugin::InstanceIfAny();
    if (tutorialDone && ads && ads->RewardedAdIsReady()) {
      StartRoutine(MenuShow());
      return;
    }
    // Stored before LeveDone starts, since PayReward takes the amount from here.
    X2CoinsScreen->coinAdd = _currentScene.GetReward();
    GameManager::BlockInputForTime(8);
    BackToHub();
    GameManager::UnblockInput();
    StartRoutine(LeveDone());
  });
}

Routine SceneHolder::MenuShow() {
  {
    // Until the offer opens: the hub buttons' slides release plain blocks.
    GameManager::InputHold hold;
    // The hold lasts to the closing brace, 1.5 s after the hub appears; it must be gone by the
    // time the offer needs input.
    BackToHub();
    co_await Seconds(1.5f);
  }
  X2CoinsScreen->OpenX2CoinsScreen(_currentScene.GetReward());
  // The block taken in LevelDone is lifted only after the offer has been opened.
  GameManager::UnblockInput();
}

Routine SceneHolder::LeveDone() {
  // Input stays blocked for the whole sequence, whatever else unblocks meanwhile (the 8 s timed
  // block of the direct path, a walk or a slide that ends, the offer's close).
  GameManager::InputHold hold;
  // The waits of this routine add up to 1.5 + 1.5 + 3 x 0.5 + 2 + 1.5 + 0.89 = 8.89 s, longer than
  // the 8 s timed block, so it is the hold that covers the end.
  co_await Seconds(1.5f);
  const Handle<farm::Character> character = _currentScene.character;
  Basket->SetItem(_currentScene.type);
  Basket->Owner().SetActive(true);
  platform::Transform& anchor = *character->BasketPosition;
  // The basket joins the anchor's parent before it starts to move to the anchor's position.
  Basket->SetParent(anchor.Parent());
  const Vector3 p = anchor.Position();
  Basket->StartMove(p.x, p.y, p.z);
  Game().PlayFarmSound("BasketLeft", 2);
  co_await Seconds(1.5f);
  const Vector3 from = character->GetTransform().Position();
  // The three coins are for show and do not depend on the amount; the balance changes in one step
  // in PayReward.
  for (int i = 0; i < 3; ++i) {
    SpawnCoin(from);
    co_await Seconds(0.5f);
    Game().PlayFarmSound("GainCoins", 3);
  }
  PayReward();
  _currentScene.character->HideCloud();
  co_await Seconds(2);
  _currentScene.character->Move(CharacterMove::End, 0);
  co_await Seconds(1.5f);
  HubButtons(false, false);
  co_await Seconds(0.89f);
  Basket->ResetToDefault();
  // Comes after the walk to the end, because it replaces _currentScene and the calls above still
  // need the old character.
  SetNextScene();
  // From here on another game may be opened.
  blockSceneChange = false;
  // The hold ends here and releases the input block.
}

void SceneHolder::PayReward() {
  // Until the tutorial is completed, the level pays the fixed amount needed for the first purchase
  // and coinAdd is ignored. Completing it here makes later levels pay coinAdd.
  if (shopTutorial->IsCompleted()) {
    ShopManager->AddCoins(X2CoinsScreen->coinAdd);
    return;
  }
  ShopManager->AddCoins(shopTutorial->coinsAmountRequiredForFirstShopPurchase);
  shopTutorial->SetIsCompleted(true);
}

void SceneHolder::SpawnCoin(Vector3 position) {
  GameObject* copy = Instantiate(Coin->Owner(), position, Quaternion::Identity());
  // The copy is shown even if the Coin template itself is kept inactive.
  copy->SetActive(true);
  auto* anim = copy->GetComponent<AnimationCurveBehaviour>();
  // The flight begins 0.3 above the given point, so a y of 1.0 starts at 1.3, and at a fixed z of
  // -6.
  anim->Origin = {position.x, position.y + 0.3f, -6};
  anim->Target = CoinsMovePosition->Position();
  anim->Duration = 1;
  // The delay equals Duration, so the coin goes when its flight ends.
  Destroy(copy, 1);
  anim->StartAnimate();
}

// True while the current game is on screen and its manager reports the end of the level. A missing
// root or manager counts as not ending, which leaves the return button usable.
bool SceneHolder::LevelEnding() const {
  GameObject* root = _currentScene.Scene();
  const auto* manager = root ? root->GetComponent<BaseSceneManager>() : nullptr;
  return manager && root->ActiveInHierarchy() && manager->IsLevelEnd();
}

void SceneHolder::OnReturnClick() {
  // From the last stage's end the level belongs to its end sequence, which pays it.
  if (GameManager::IsBlockInput() || LevelEnding()) return;
  GameManager::BlockInput();
  Game().PlayUiSoundOn("BackButton", 0);
  StartFade(
      [this] {
        ShowInterstitial();
        SetActive(ReturnButton, false);
        if (GameObject* root = RootOf(_currentScene)) root->SetActive(false);
        // Uses _currentIndex, so it has to come before SetNextScene picks another entry.
        ReleaseScene(_currentIndex);
        _currentScene.character->Move(CharacterMove::Start, 0);
        // The old character is hidden at once instead of walking off, since the screen is covered.
        _currentScene.character->Owner().SetActive(false);
        // The hub first, so that the next character can walk: it walks in once, while the
        // fade clears.
        OpenMainScene();
        SetNextScene();
      },
      [this] {
        GameManager::UnblockInput();
        // Cleared only when the fade is over, so no game can be opened during the change.
        blockSceneChange = false;
      });
}

void SceneHolder::SwitchCharacter() {
  if (GameManager::IsBlockInput() || blockSceneChange) return;
  GameManager::BlockInput();
  StartRoutine(SwitchRoutine());
}

// Sends the current character away and brings in the next without a fade. The 1.5 s wait gives the
// old one time to leave before SetNextScene replaces it; with a single entry the same character
// returns.
Routine SceneHolder::SwitchRoutine() {
  _currentScene.character->HideCloud();
  _currentScene.character->Move(CharacterMove::End, 0);
  co_await Seconds(1.5f);
  Basket->ResetToDefault();
  SetNextScene();
  GameManager::UnblockInput();
}

void SceneHolder::OnReturnToStartClick() {
  if (GameManager::IsBlockInput()) return;
  // The shop ignores a close while input is blocked: close it first.
  ShopManager->Close();
  GameManager::BlockInput();
  LeaveHub();
  Game().PlayUiSoundOn("BackButton", 0);
  // The buttons start to leave together with the fade, not behind it. The chosen entry is kept, so
  // Play brings the same character back.
  HubButtons(true, true);
  StartFade(
      [this] {
        LogInfo("Reklama");
        ShowInterstitial();
        FarmManager->HideShops();
        // Already behind the cover: the store mode's view goes without a fade of its own.
        FarmManager->HideStoreModeView();
        CameraManager->SetSceneCamera();
        TraceScreen("title", TitleRoot(PlayButton));
        Back(LeftButtons);
        Back(RightButtons);
        Back(PlayButton);
        PlayButtonAnimator->SetEnabled(true);
        Game().StopSecondSound(SoundType::UI);
        Game().PlayBackgroundSound("StartScene");
      },
      [] { GameManager::UnblockInput(); });
}

// Takes the character off the hub together with the two buttons that act on it;
// ShowCurrentCharacter undoes exactly this.
void SceneHolder::HideCurrentCharacter() {
  SetActive(StartSceneButton, false);
  SetActive(switchCharacterButton, false);
  _currentScene.character->Owner().SetActive(false);
}

void SceneHolder::ShowCurrentCharacter() {
  SetActive(StartSceneButton, true);
  SetActive(switchCharacterButton, true);
  _currentScene.character->Owner().SetActive(true);
}

void SceneHolder::OnCloseShop() {
  _currentScene.character->Owner().SetActive(true);
  // LeveDone moves the basket under a character's anchor parent, so the parent is looked up at
  // this moment, and there may be none.
  if (platform::Transform* parent = Basket->GetTransform().Parent())
    parent->Owner().SetActive(true);
  SetActive(StartSceneButton, true);
}

}  // namespace farm
