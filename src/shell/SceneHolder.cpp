#include "shell/SceneHolder.h"

#include "ads/AdsPlugin.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "hub/ShopTutorial.h"
#include "hub/X2CoinsScreen.h"
#include "platform/anim/Animator.h"
#include "platform/core/Trace.h"
#include "shell/CameraManager.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/MenuBasket.h"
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

int SceneHolderItem::GetReward() const {
  LogInfo("Add Coins");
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
  s.Field("Scenes", &Self::Scenes).MinLength(1);
  s.Field("CameraManager", &Self::CameraManager).Required();
  s.Field("ReturnButton", &Self::ReturnButton).Required();
  s.Field("MainScene", &Self::MainScene).Required();
  s.Field("StartSceneButton", &Self::StartSceneButton).Required();
  s.Field("switchCharacterButton", &Self::switchCharacterButton).Required();
  s.Field("CoinsMovePosition", &Self::CoinsMovePosition).Required();
  s.Field("shopTutorial", &Self::shopTutorial).Required();
  s.Field("Coin", &Self::Coin).Required();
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

}  // namespace

void SceneHolder::Awake() {
  if (!instance_) instance_ = Handle<SceneHolder>(this);
  SetRandomScene();
  FarmManager->CurrentCoins = PrefKeys::ReadCoins();
  FarmManager->UpdateCoins();
  // The shop's component stays awake to run its slides; the part it shows is hidden.
  ShopManager->Parent->Owner().SetActive(false);
}

void SceneHolder::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void SceneHolder::Start() {
  Game().PlayBackgroundSound("StartScene");
  TraceScreen("title", TitleRoot(PlayButton));
}

void SceneHolder::TraceScreen(const std::string& name, const GameObject* root) {
  Trace::Write("screen", {{"name", name}, {"root", root ? root->Path() : std::string()}});
}

void SceneHolder::LeaveHub() { _hubLeft = true; }

void SceneHolder::ShowInterstitial() {
  if (AdsPlugin* ads = AdsPlugin::InstanceIfAny()) ads->ShowInterstitialAd();
}

void SceneHolder::StartFade(std::function<void()> action, std::function<void()> onDone) {
  // A slide that ends during the fade releases plain blocks; the hold keeps the flag set until
  // the fade has cleared, so nothing that waits for it (a delayed shop opening) slips in while
  // the screen changes.
  auto hold = std::make_shared<GameManager::InputHold>();
  StartRoutine(Fade->BeginFade(std::move(action),
                               [hold = std::move(hold), onDone = std::move(onDone)]() mutable {
                                 hold.reset();
                                 if (onDone) onDone();
                               }));
}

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
  if (_currentIndex < 0 || !_currentScene.IsSet()) {
    index = Random::Range(0, count);
  } else if (count == 1) {
    // A single mini-game is chosen again.
    index = 0;
  } else {
    index = Random::Range(0, count - 1);
    if (index >= _currentIndex) ++index;
  }
  _currentIndex = index;
  _currentScene = Scenes[index];
}

void SceneHolder::SetNextScene() {
  SetRandomScene();
  LogInfo("Set scene {0}", _currentScene.scene->Name);
  ActivateCharacter();
}

void SceneHolder::ActivateCharacter() {
  _currentScene.character->Move(CharacterMove::NextLevel, 0);
}

void SceneHolder::OnPlayClick() {
  if (GameManager::IsBlockInput()) return;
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
  ShopManager->Close();
  if (blockSceneChange) return;
  for (int i = 0; i < static_cast<int>(Scenes.size()); ++i) {
    if (Scenes[i].type != type) continue;
    _currentIndex = i;
    _previousScene = _currentScene;
    _currentScene = Scenes[i];
    OpenSceneAt(i);
    return;
  }
}

void SceneHolder::OpenSceneAt(int index) {
  blockSceneChange = true;
  GameManager::BlockInput();
  LeaveHub();
  StartFade(
      [this, index] {
        FarmManager->HideShops();
        // Optional: set only when the shop opened a mini-game by its produce.
        if (GameObject* previous = _previousScene.Scene()) previous->SetActive(false);
        CameraManager->SetSceneCamera();
        if (index < static_cast<int>(Scenes.size())) {
          ShowInterstitial();
          _currentIndex = index;
          Scenes[index].scene->SetActive(true);
          TraceScreen(Scenes[index].scene->Name, Scenes[index].scene.Get());
          SetActive(MainScene, false);
          SetActive(ReturnButton, true);
        } else {
          LogInfo("Scene with {0} index not exist", index);
        }
      },
      [] { GameManager::UnblockInput(); });
  Game().StopSecondSound(SoundType::UI);
  Game().StopSound(SoundType::Background, 0);
  Game().PlaySound(SoundType::Random, "", 0);
}

void SceneHolder::OpenMainScene() {
  _hubLeft = false;
  TraceScreen("hub", MainScene.Get());
  CameraManager->SetMenuCamera();
  _currentScene.scene->SetActive(false);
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
  HubButtons(true, false);
  Back(SceneCoins);
}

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
    BackToHub();
    co_await Seconds(1.5f);
  }
  X2CoinsScreen->OpenX2CoinsScreen(_currentScene.GetReward());
  GameManager::UnblockInput();
}

Routine SceneHolder::LeveDone() {
  // Input stays blocked for the whole sequence, whatever else unblocks meanwhile (the 8 s timed
  // block of the direct path, a walk or a slide that ends, the offer's close).
  GameManager::InputHold hold;
  co_await Seconds(1.5f);
  const Handle<farm::Character> character = _currentScene.character;
  Basket->SetItem(_currentScene.type);
  Basket->Owner().SetActive(true);
  platform::Transform& anchor = *character->BasketPosition;
  Basket->SetParent(anchor.Parent());
  const Vector3 p = anchor.Position();
  Basket->StartMove(p.x, p.y, p.z);
  Game().PlayFarmSound("BasketLeft", 2);
  co_await Seconds(1.5f);
  const Vector3 from = character->GetTransform().Position();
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
  SetNextScene();
  blockSceneChange = false;
  // The hold ends here and releases the input block.
}

void SceneHolder::PayReward() {
  if (shopTutorial->IsCompleted()) {
    ShopManager->AddCoins(X2CoinsScreen->coinAdd);
    return;
  }
  ShopManager->AddCoins(shopTutorial->coinsAmountRequiredForFirstShopPurchase);
  shopTutorial->SetIsCompleted(true);
}

void SceneHolder::SpawnCoin(Vector3 position) {
  GameObject* copy = Instantiate(Coin->Owner(), position, Quaternion::Identity());
  copy->SetActive(true);
  auto* anim = copy->GetComponent<AnimationCurveBehaviour>();
  anim->Origin = {position.x, position.y + 0.3f, -6};
  anim->Target = CoinsMovePosition->Position();
  anim->Duration = 1;
  Destroy(copy, 1);
  anim->StartAnimate();
}

void SceneHolder::OnReturnClick() {
  if (GameManager::IsBlockInput()) return;
  GameManager::BlockInput();
  Game().PlayUiSoundOn("BackButton", 0);
  StartFade(
      [this] {
        ShowInterstitial();
        SetActive(ReturnButton, false);
        _currentScene.scene->SetActive(false);
        _currentScene.character->Move(CharacterMove::Start, 0);
        _currentScene.character->Owner().SetActive(false);
        // The next character is chosen and walks in once, while the fade clears.
        SetNextScene();
        OpenMainScene();
        _currentScene.character->Owner().SetActive(true);
      },
      [this] {
        GameManager::UnblockInput();
        blockSceneChange = false;
      });
}

void SceneHolder::SwitchCharacter() {
  if (GameManager::IsBlockInput() || blockSceneChange) return;
  GameManager::BlockInput();
  StartRoutine(SwitchRoutine());
}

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
  if (platform::Transform* parent = Basket->GetTransform().Parent())
    parent->Owner().SetActive(true);
  SetActive(StartSceneButton, true);
}

}  // namespace farm
