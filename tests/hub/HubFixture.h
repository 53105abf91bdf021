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
#include "platform/core/MainThread.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/store/PrefStore.h"
#include "shell/GameManager.h"
#include "shell/ShellFixture.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/Disolve.h"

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

// A live scene with sounds, the game manager and a fresh preference store.
class HubTest : public ShellTest {
 protected:
  HubTest() {
    EXPECT_TRUE(PrefStore::Instance().Open(data_.Path()));
    WriteClips("UI", UiSounds());
    WriteClips("Farm", {"MagicShort"});
    GoLive();
    sounds = MakeSoundManager(
        {{"UI", SoundType::UI, UiSounds()}, {"Farm", SoundType::Farm, {"MagicShort"}}});
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
  }
  ~HubTest() override { PrefStore::Instance().DeleteAll(); }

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

  TempFolder data_;
  SoundManager* sounds = nullptr;
};

}  // namespace farm::testing
