#include "shell/SceneHolder.h"

#include "ads/AdsPlugin.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "hub/ShopTutorial.h"
#include "hub/X2CoinsScreen.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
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
  s.Field("type", &Self::type).Field("scene", &Self::scene).Field("character", &Self::character);
}

farm::Character* SceneHolderItem::Character() const { return character.Get(); }

int SceneHolderItem::GetReward() const {
  LogInfo("Add Coins");
  return Random::Range(5, 11);
}

void SceneHolder::Describe(Schema<SceneHolder>& s) {
  using Self = SceneHolder;
  s.Field("PlayButton", &Self::PlayButton)
      .Field("PlayButtonAnimator", &Self::PlayButtonAnimator)
      .Field("ReturnToStartButton", &Self::ReturnToStartButton)
      .Field("ShopButton", &Self::ShopButton)
      .Field("RewardShopButton", &Self::RewardShopButton)
      .Field("RightButtons", &Self::RightButtons)
      .Field("LeftButtons", &Self::LeftButtons)
      .Field("SceneCoins", &Self::SceneCoins)
      .Field("SwitchCharacterButton", &Self::SwitchCharacterButton)
      .Field("ShopManager", &Self::ShopManager)
      .Field("X2CoinsScreen", &Self::X2CoinsScreen)
      .Field("Basket", &Self::Basket)
      .Field("FarmManager", &Self::FarmManager)
      .Field("Fade", &Self::Fade)
      .Field("Scenes", &Self::Scenes)
      .Field("CameraManager", &Self::CameraManager)
      .Field("ReturnButton", &Self::ReturnButton)
      .Field("MainScene", &Self::MainScene)
      .Field("StartSceneButton", &Self::StartSceneButton)
      .Field("switchCharacterButton", &Self::switchCharacterButton)
      .Field("CoinsMovePosition", &Self::CoinsMovePosition)
      .Field("shopTutorial", &Self::shopTutorial)
      .Field("Coin", &Self::Coin)
      .Method("OnPlayClick", &Self::OnPlayClick)
      .Method("OpenScene", &Self::OpenSceneCall)
      .Method("OpenSceneIndex", &Self::OpenSceneIndex)
      .Method("OnReturnClick", &Self::OnReturnClick)
      .Method("OnReturnToStartClick", &Self::OnReturnToStartClick)
      .Method("SwitchCharacter", &Self::SwitchCharacter)
      .Method("OnShopButtonClick", &Self::OnShopButtonClick)
      .Method("LevelDone", &Self::LevelDone)
      .Method("HideCurrentCharacter", &Self::HideCurrentCharacter)
      .Method("ShowCurrentCharacter", &Self::ShowCurrentCharacter)
      .Method("OnCloseShop", &Self::OnCloseShop);
}

namespace {

void Forward(const Handle<AnimationCurveBehaviour>& a) {
  if (AnimationCurveBehaviour* b = a.Get()) b->StartAnimate();
}
void Back(const Handle<AnimationCurveBehaviour>& a) {
  if (AnimationCurveBehaviour* b = a.Get()) b->Revert();
}
void SetActive(const Handle<GameObject>& go, bool active) {
  if (GameObject* g = go.Get()) g->SetActive(active);
}
GameManager& Game() { return GameManager::Instance(); }

}  // namespace

void SceneHolder::Awake() {
  if (!instance_) instance_ = Handle<SceneHolder>(this);
  SetRandomScene();
  if (farm::FarmManager* farm = FarmManager.Get()) {
    farm->CurrentCoins = PrefKeys::ReadCoins();
    farm->UpdateCoins();
  }
  // The shop's component stays awake to run its slides; the part it shows is hidden.
  if (farm::ShopManager* shop = ShopManager.Get()) {
    platform::Transform* shown = shop->Parent.Get();
    (shown ? shown->Owner() : shop->Owner()).SetActive(false);
  }
}

void SceneHolder::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void SceneHolder::Start() { Game().PlayBackgroundSound("StartScene"); }

void SceneHolder::ShowInterstitial() {
  if (AdsPlugin* ads = AdsPlugin::InstanceIfAny()) ads->ShowInterstitialAd();
}

void SceneHolder::StartFade(std::function<void()> action, std::function<void()> onDone) {
  if (farm::Fade* fade = Fade.Get()) {
    StartRoutine(fade->BeginFade(std::move(action), std::move(onDone)));
    return;
  }
  // Without a fade the change happens at once.
  if (action) action();
  if (onDone) onDone();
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
  GameObject* root = _currentScene.Scene();
  LogInfo("Set scene {0}", root ? root->Name : std::string("(none)"));
  ActivateCharacter();
}

void SceneHolder::ActivateCharacter() {
  if (farm::Character* c = _currentScene.Character()) c->Move(CharacterMove::NextLevel, 0);
}

void SceneHolder::OnPlayClick() {
  if (GameManager::IsBlockInput()) return;
  GameManager::BlockInput();
  StartRoutine(PlayRoutine());
}

Routine SceneHolder::PlayRoutine() {
  Game().PlayUiSoundOn("EnterButton", 0);
  co_await Seconds(0.8f);
  Forward(LeftButtons);
  Forward(RightButtons);
  Forward(PlayButton);
  co_await Seconds(0.4f);
  StartFade(
      [this] {
        ShowInterstitial();
        ActivateCharacter();
        if (farm::CameraManager* cam = CameraManager.Get()) cam->SetMenuCamera();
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
  if (farm::ShopManager* shop = ShopManager.Get()) shop->Close();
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
  StartFade(
      [this, index] {
        if (GameObject* previous = _previousScene.Scene()) previous->SetActive(false);
        if (farm::CameraManager* cam = CameraManager.Get()) cam->SetSceneCamera();
        if (index < static_cast<int>(Scenes.size())) {
          ShowInterstitial();
          _currentIndex = index;
          if (GameObject* root = Scenes[index].Scene()) root->SetActive(true);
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
  if (farm::CameraManager* cam = CameraManager.Get()) cam->SetMenuCamera();
  if (GameObject* root = _currentScene.Scene()) root->SetActive(false);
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
  ShowInterstitial();
  GameManager::BlockInput();
  StartFade([this] {
    const bool tutorialDone = shopTutorial && shopTutorial->IsCompleted();
    AdsPlugin* ads = AdsPlugin::InstanceIfAny();
    if (tutorialDone && ads && ads->RewardedAdIsReady() && X2CoinsScreen) {
      StartRoutine(MenuShow());
      return;
    }
    if (farm::X2CoinsScreen* offer = X2CoinsScreen.Get()) {
      offer->coinAdd = _currentScene.GetReward();
    } else {
      pendingReward_ = _currentScene.GetReward();
    }
    GameManager::BlockInputForTime(8);
    BackToHub();
    GameManager::UnblockInput();
    StartRoutine(LeveDone());
  });
}

Routine SceneHolder::MenuShow() {
  GameManager::BlockInput();
  BackToHub();
  co_await Seconds(1.5f);
  if (farm::X2CoinsScreen* offer = X2CoinsScreen.Get()) {
    offer->OpenX2CoinsScreen(_currentScene.GetReward());
  }
  GameManager::UnblockInput();
}

Routine SceneHolder::LeveDone() {
  // Input stays blocked for the whole sequence, whatever else unblocks meanwhile (the 8 s timed
  // block of the direct path, a walk or a slide that ends, the offer's close).
  GameManager::InputHold hold;
  co_await Seconds(1.5f);
  farm::Character* character = _currentScene.Character();
  if (MenuBasket* basket = Basket.Get()) {
    basket->SetItem(_currentScene.type);
    basket->Owner().SetActive(true);
    if (character && character->BasketPosition) {
      platform::Transform* anchor = character->BasketPosition.Get();
      basket->SetParent(anchor->Parent());
      const Vector3 p = anchor->Position();
      basket->StartMove(p.x, p.y, p.z);
    }
    Game().PlayFarmSound("BasketLeft", 2);
  }
  co_await Seconds(1.5f);
  const Vector3 from = character ? character->GetTransform().Position() : Vector3{};
  for (int i = 0; i < 3; ++i) {
    SpawnCoin(from);
    co_await Seconds(0.5f);
    Game().PlayFarmSound("GainCoins", 3);
  }
  PayReward();
  if (farm::Character* c = _currentScene.Character()) c->HideCloud();
  co_await Seconds(2);
  if (farm::Character* c = _currentScene.Character()) c->Move(CharacterMove::End, 0);
  co_await Seconds(1.5f);
  HubButtons(false, false);
  co_await Seconds(0.89f);
  if (MenuBasket* basket = Basket.Get()) basket->ResetToDefault();
  SetNextScene();
  blockSceneChange = false;
  // The hold ends here and releases the input block.
}

void SceneHolder::PayReward() {
  farm::ShopTutorial* tutorial = shopTutorial.Get();
  if (!tutorial || tutorial->IsCompleted()) {
    int reward = pendingReward_;
    if (farm::X2CoinsScreen* offer = X2CoinsScreen.Get()) reward = offer->coinAdd;
    if (farm::ShopManager* shop = ShopManager.Get()) shop->AddCoins(reward);
    return;
  }
  if (farm::ShopManager* shop = ShopManager.Get()) {
    shop->AddCoins(tutorial->coinsAmountRequiredForFirstShopPurchase);
  }
  tutorial->SetIsCompleted(true);
}

void SceneHolder::SpawnCoin(Vector3 position) {
  AnimationCurveBehaviour* coin = Coin.Get();
  if (!coin) return;
  GameObject* copy = Instantiate(coin->Owner(), position, Quaternion::Identity());
  if (!copy) return;
  copy->SetActive(true);
  auto* anim = copy->GetComponent<AnimationCurveBehaviour>();
  if (anim) {
    anim->Origin = {position.x, position.y + 0.3f, -6};
    anim->Target = CoinsMovePosition ? CoinsMovePosition->Position() : Vector3{};
    anim->Duration = 1;
  }
  Destroy(copy, 1);
  if (anim) anim->StartAnimate();
}

void SceneHolder::OnReturnClick() {
  if (GameManager::IsBlockInput()) return;
  GameManager::BlockInput();
  Game().PlayUiSoundOn("BackButton", 0);
  StartFade(
      [this] {
        ShowInterstitial();
        SetActive(ReturnButton, false);
        if (GameObject* root = _currentScene.Scene()) root->SetActive(false);
        if (farm::Character* c = _currentScene.Character()) {
          c->Move(CharacterMove::Start, 0);
          c->Owner().SetActive(false);
        }
        // The next character is chosen and walks in once, while the fade clears.
        SetNextScene();
        OpenMainScene();
        if (farm::Character* c = _currentScene.Character()) c->Owner().SetActive(true);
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
  if (farm::Character* c = _currentScene.Character()) {
    c->HideCloud();
    c->Move(CharacterMove::End, 0);
  }
  co_await Seconds(1.5f);
  if (MenuBasket* basket = Basket.Get()) basket->ResetToDefault();
  SetNextScene();
  GameManager::UnblockInput();
}

void SceneHolder::OnReturnToStartClick() {
  if (GameManager::IsBlockInput()) return;
  // The shop ignores a close while input is blocked: close it first.
  if (farm::ShopManager* shop = ShopManager.Get()) shop->Close();
  GameManager::BlockInput();
  Game().PlayUiSoundOn("BackButton", 0);
  HubButtons(true, true);
  StartFade(
      [this] {
        LogInfo("Reklama");
        ShowInterstitial();
        if (farm::FarmManager* farm = FarmManager.Get()) farm->HideStoreMode();
        if (farm::CameraManager* cam = CameraManager.Get()) cam->SetSceneCamera();
        Back(LeftButtons);
        Back(RightButtons);
        Back(PlayButton);
        if (platform::Animator* a = PlayButtonAnimator.Get()) a->SetEnabled(true);
        Game().StopSecondSound(SoundType::UI);
        Game().PlayBackgroundSound("StartScene");
      },
      [] { GameManager::UnblockInput(); });
}

void SceneHolder::HideCurrentCharacter() {
  SetActive(StartSceneButton, false);
  SetActive(switchCharacterButton, false);
  if (farm::Character* c = _currentScene.Character()) c->Owner().SetActive(false);
}

void SceneHolder::ShowCurrentCharacter() {
  SetActive(StartSceneButton, true);
  SetActive(switchCharacterButton, true);
  if (farm::Character* c = _currentScene.Character()) c->Owner().SetActive(true);
}

void SceneHolder::OnCloseShop() {
  if (farm::Character* c = _currentScene.Character()) c->Owner().SetActive(true);
  if (MenuBasket* basket = Basket.Get()) {
    if (platform::Transform* parent = basket->GetTransform().Parent()) {
      parent->Owner().SetActive(true);
    }
  }
  SetActive(StartSceneButton, true);
}

}  // namespace farm
