#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsPlugin.h"
#include "hub/FarmManager.h"
#include "hub/ShopItem.h"
#include "hub/ShopManager.h"
#include "hub/ShopNotifications.h"
#include "hub/ShopTutorial.h"
#include "hub/X2CoinsScreen.h"
#include "platform/anim/Animator.h"
#include "platform/core/MainThread.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/store/PrefStore.h"
#include "shell/CameraManager.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/MenuBasket.h"
#include "shell/SceneHolder.h"
#include "shell/ShellFixture.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/Disolve.h"
#include "toolkit/Move.h"

namespace farm::testing {

// An ad network that always has a video and pays as soon as it is shown.
class FakeAds : public IAdsProvider {
 public:
  bool ready = true;
  int rewardedShown = 0;
  int interstitials = 0;
  int bannerShows = 0;
  int bannerHides = 0;
  // When false, the reward is kept in `pending` for the test to pay later.
  bool payAtOnce = true;
  std::function<void()> pending;

  void Initialize() override {}
  void Disable() override {}
  bool Initialized() const override { return true; }
  void ShowBannerAd() override { ++bannerShows; }
  void HideBannerAd() override { ++bannerHides; }
  platform::Vector2 GetBannerAdSize() const override { return {}; }
  bool BannerAdReady() const override { return true; }
  void ShowInterstitialAd() override { ++interstitials; }
  bool InterstitialAdReady() const override { return true; }
  void ShowRewardedAd(std::function<void()> listener) override {
    ++rewardedShown;
    if (payAtOnce && listener) {
      listener();
    } else {
      pending = std::move(listener);
    }
  }
  bool RewardedAdReady() const override { return ready; }
};

// A live scene with sounds and the game manager (over the empty preference store every test
// starts with).
class HubTest : public ShellTest {
 protected:
  HubTest() {
    WriteClips("UI", UiSounds());
    WriteClips("Farm", {"MagicShort"});
    GoLive();
    sounds = MakeSoundManager(
        {{"UI", SoundType::UI, UiSounds()}, {"Farm", SoundType::Farm, {"MagicShort"}}});
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
  }
  static std::vector<std::string> UiSounds() {
    return {"OpenMenuSound", "CloseMenuSound", "WhenBuyCoins", "WhenBuyCouns_MainSound"};
  }
  std::string OnUi0() const { return ClipOn(sounds->AudioSources[0]); }
  // The purchase sounds' channel.
  std::string OnUi4() const { return ClipOn(sounds->AudioSources[4]); }
  static bool Blocked() { return GeneralSettings::IsBlockInput; }
  static int Pref(const std::string& key, int fallback = -1) {
    return PrefStore::Instance().GetInt(key, fallback);
  }

  // An ads facade in the scene whose network is `ads`.
  FakeAds* MakeAds() {
    auto* plugin = Make("Ads")->AddComponent<AdsPlugin>();
    plugin->noInternet = MakePanel("NoInternet", nullptr, {0, 0, 0}, {0, 3, 0});
    plugin->noInternet_2 = MakePanel("NoInternetDim", nullptr, {0, 0, 0}, {0, 3, 0});
    Frame();  // the facade makes its own provider on its first frame; replace it
    auto fake = std::make_unique<FakeAds>();
    FakeAds* raw = fake.get();
    plugin->adsProvider = std::move(fake);
    return raw;
  }

  // A curve animation on a new object, not holding the input block.
  AnimationCurveBehaviour* MakePanel(const std::string& name, GameObject* parent, Vector3 in,
                                     Vector3 out) {
    GameObject* g = Make(name, parent);
    g->GetTransform().SetPosition(out);
    auto* panel = g->AddComponent<AnimationCurveBehaviour>();
    panel->Origin = out;
    panel->Target = in;
    panel->IsBlockInput = false;
    return panel;
  }
  Disolve* MakeDim(const std::string& name, GameObject* parent, bool active = true) {
    GameObject* g = Make(name, parent, active);
    auto* renderer = g->AddComponent<SpriteRenderer>();
    auto* dim = g->AddComponent<Disolve>();
    dim->Sprites.push_back(renderer);
    dim->Speed = 4;
    dim->IsInvertReset = false;
    return dim;
  }
  TextRenderer* MakeText(const std::string& name) {
    return Make(name)->AddComponent<TextRenderer>();
  }
  // A shop that stays closed (closing it does nothing).
  ShopManager* MakeClosedShop(const std::string& name = "ClosedShop") {
    auto* shop = Make(name)->AddComponent<ShopManager>();
    shop->Parent = &Make(name + "Parent", nullptr, false)->GetTransform();
    return shop;
  }
  // A hub character with its parts; its walks hold no input block and arrive unheard.
  Character* MakeCharacter(const std::string& name, bool active = true) {
    GameObject* g = Make(name, nullptr, active);
    auto* character = g->AddComponent<Character>();
    auto* move = g->AddComponent<Move>();
    move->Speed = 20;
    move->IsBlockInput = false;
    character->MoveScript = move;
    character->CharacterAnimator = g->AddComponent<Animator>();
    character->Cloud = Make(name + "Cloud", g, false);
    character->BasketPosition = &Make(name + "Spot", g)->GetTransform();
    character->CoinParticles = Make(name + "Coins", g, false)->AddComponent<ParticleBurst>();
    return character;
  }
  // The offer screen with its dim, panel and label, paying through `holder`.
  X2CoinsScreen* MakeOffer(SceneHolder* holder) {
    GameObject* root = Make("X2CoinsScreen");
    auto* offer = root->AddComponent<X2CoinsScreen>();
    offer->X2CoinsScreenBackground = MakeDim("OfferDim", root, false);
    offer->X2CoinScreen = MakePanel("OfferPanel", root, {0, 0, 0}, {0, 2, 0});
    offer->coinX2 = MakeText("OfferReward");
    offer->sceneHolder = holder;
    return offer;
  }
  // Gives a scene holder made in code every part it works with that the test left unset: the
  // fade, the camera manager, the hub's buttons and objects, the basket, the tutorial, the coin
  // and the offer. Buttons slide without holding the input block.
  void WireSceneHolder(SceneHolder* holder) {
    auto button = [this](Handle<AnimationCurveBehaviour>& slot, const std::string& name) {
      if (!slot) slot = MakePanel(name, nullptr, {0, 0, 0}, {0, 0, 0});
    };
    button(holder->PlayButton, "PlayButton");
    button(holder->ReturnToStartButton, "ReturnToStartButton");
    button(holder->ShopButton, "HubShopButton");
    button(holder->RewardShopButton, "RewardShopButton");
    button(holder->RightButtons, "RightButtons");
    button(holder->LeftButtons, "LeftButtons");
    button(holder->SceneCoins, "SceneCoins");
    button(holder->SwitchCharacterButton, "SwitchCharacterButton");
    if (!holder->PlayButtonAnimator) {
      holder->PlayButtonAnimator = Make("PlayPicture")->AddComponent<Animator>();
    }
    if (!holder->Fade) holder->Fade = Make("Fade")->AddComponent<Fade>();
    if (!holder->Fade->RaycastBlock) holder->Fade->RaycastBlock = Make("Blocker", nullptr, false);
    if (!holder->CameraManager) {
      holder->CameraManager = Make("CameraManager")->AddComponent<CameraManager>();
    }
    auto object = [this](Handle<GameObject>& slot, const std::string& name, bool active) {
      if (!slot) slot = Make(name, nullptr, active);
    };
    object(holder->ReturnButton, "ReturnButton", false);
    object(holder->MainScene, "MainScene", true);
    object(holder->StartSceneButton, "StartSceneButton", true);
    object(holder->switchCharacterButton, "SwitchButton", true);
    if (!holder->CoinsMovePosition)
      holder->CoinsMovePosition = &Make("CoinsTarget")->GetTransform();
    if (!holder->shopTutorial)
      holder->shopTutorial = Make("Tutorial")->AddComponent<ShopTutorial>();
    if (!holder->Coin) {
      holder->Coin = MakePanel("Coin", nullptr, {0, 0, 0}, {0, 0, 0});
      holder->Coin->Owner().SetActive(false);
    }
    if (!holder->Basket) {
      GameObject* g = Make("MenuBasket", nullptr, false);
      auto* basket = g->AddComponent<MenuBasket>();
      auto* move = g->AddComponent<Move>();
      move->IsBlockInput = false;
      basket->MoveScript = move;
      holder->Basket = basket;
    }
    if (!holder->X2CoinsScreen) holder->X2CoinsScreen = MakeOffer(holder);
  }

  SoundManager* sounds = nullptr;
};

}  // namespace farm::testing
