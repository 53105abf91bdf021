#include "ads/AdsPlugin.h"

#include <exception>

#include "ads/AdsProviderFactory.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/MainThread.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(AdsPlugin);

void AdsPlugin::Describe(Schema<AdsPlugin>& s) {
  using Self = AdsPlugin;
  s.Field("noInternet", &Self::noInternet).Required();
  s.Field("noInternet_2", &Self::noInternet_2).Required();
  s.Field("TIMER_INTER", &Self::TIMER_INTER);
  s.Method("ShowBannerAd", &Self::ShowBannerAd);
  s.Method("HideBannerAd", &Self::HideBannerAd);
  s.Method("ShowInterstitialAd", &Self::ShowInterstitialAd);
  s.Method("LevelDone", &Self::LevelDone);
  s.Method("Disable", &Self::Disable);
}

void AdsPlugin::Awake() { Singleton<AdsPlugin>::Awake(); }

void AdsPlugin::Start() {
  if (!IsTheInstance()) return;
  ShowNotice(false);
  InitializeProvider();
}

void AdsPlugin::OnDestroy() {
  if (IsTheInstance()) {
    SetOfflineBlock(false);
    adsProvider.reset();
  }
  Singleton<AdsPlugin>::OnDestroy();
}

// --- requests ---

void AdsPlugin::ShowBannerAd() {
  if (Initialized()) adsProvider->ShowBannerAd();
}

void AdsPlugin::HideBannerAd() {
  if (Initialized()) adsProvider->HideBannerAd();
}

void AdsPlugin::ShowInterstitialAd() {
  LogInfo("ShowInter");
  CheckInternet();
  if (!levelDone_ &&
      platform::Settings::Instance().GetBool("ads.interstitialAfterFirstLevel", false)) {
    LogInfo("No interstitial before the first level is done");
    return;
  }
  if (Initialized() && showInter) adsProvider->ShowInterstitialAd();
}

void AdsPlugin::ShowRewardedAd(std::function<void()> listener) {
  CheckInternet();
  if (!Initialized()) return;
  std::function<void()> onMainThread;
  if (listener) {
    // The network may report the reward on another thread; the game's code runs on this one.
    onMainThread = [listener = std::move(listener)] {
      if (MainThread::IsMainThread()) {
        listener();
      } else {
        MainThread::Enqueue(listener);
      }
    };
  }
  adsProvider->ShowRewardedAd(std::move(onMainThread));
}

bool AdsPlugin::RewardedAdIsReady() const {
  return Initialized() && adsProvider->RewardedAdReady();
}

bool AdsPlugin::Initialized() const { return adsProvider && adsProvider->Initialized(); }

platform::Vector2 AdsPlugin::getBannerSize() const {
  return Initialized() ? adsProvider->GetBannerAdSize() : platform::Vector2{};
}

void AdsPlugin::Disable() {
  if (adsProvider) adsProvider->Disable();
}

// --- provider ---

void AdsPlugin::InitializeProvider() {
  CheckInternet();
  try {
    adsProvider = AdsProviderFactory(AdsProviderFactory::AdsProviderName::IS).CreateAdsProvider();
    StartRoutine(InitializeAtEndOfFrame());
  } catch (const std::exception& e) {
    LogWarning("Ads provider not created: {0}", e.what());
    adsProvider.reset();
  }
}

Routine AdsPlugin::InitializeAtEndOfFrame() {
  co_await EndOfFrame;
  if (adsProvider) adsProvider->Initialize();
}

// --- connection ---

void AdsPlugin::CheckInternet() {
  if (platform::Network::IsReachable()) return;
  isInternet = false;
  ShowNotice(true);
  SetOfflineBlock(true);
}

void AdsPlugin::Update() {
  if (!isInternet) {
    SetOfflineBlock(true);
    if (platform::Network::IsReachable()) {
      SetOfflineBlock(false);
      isInternet = true;
      ShowNotice(false);
      if (!adsProvider) InitializeProvider();
    }
  }
  if (!showInter) {
    currentTimerInter += Time::DeltaTime();
    if (currentTimerInter >= static_cast<float>(TIMER_INTER)) {
      currentTimerInter = 0;
      showInter = true;
    }
  }
}

// The offline block is a flag of its own beside the sequences' block (the game manager's): while
// it is on, the shared flag every handler reads stays set, and when it goes off the shared flag
// returns to what the sequences hold.
void AdsPlugin::SetOfflineBlock(bool on) {
  if (on) {
    if (!offlineBlock_) {
      offlineBlock_ = true;
      StartRoutine(HoldOfflineBlock());
    }
    if (!GeneralSettings::IsBlockInput) {
      GeneralSettings::IsBlockInput = true;
      Trace::Write("block", {{"on", true}, {"by", "offline"}});
    }
    return;
  }
  if (!offlineBlock_) return;
  offlineBlock_ = false;
  GameManager* gm = GameManager::InstanceIfAny();
  bool held = gm && GameManager::IsBlockInput();
  if (GeneralSettings::IsBlockInput != held) {
    GeneralSettings::IsBlockInput = held;
    Trace::Write("block", {{"on", held}, {"by", "offline"}});
  }
}

// A sequence that ends while the device is offline clears the shared flag; it is set again at
// the end of that frame, before the next frame's touches are read.
Routine AdsPlugin::HoldOfflineBlock() {
  while (offlineBlock_) {
    if (!GeneralSettings::IsBlockInput) GeneralSettings::IsBlockInput = true;
    co_await EndOfFrame;
  }
}

// --- notice ---

// A curve run releases the global input block when it ends (whoever set it), which would drop a
// running sequence's block. The notice's runs are stopped on the frame they reach their end
// pose, one frame before that release.
void AdsPlugin::ShowNotice(bool show) {
  noticeRuns_.clear();
  for (Handle<AnimationCurveBehaviour>* part : {&noInternet, &noInternet_2}) {
    AnimationCurveBehaviour* curve = &**part;
    if (!curve->Owner().ActiveSelf()) continue;
    if (show) {
      curve->StartAnimate();
    } else {
      curve->Revert();
    }
    noticeRuns_.push_back({*part});
  }
  // The watch runs after the curve runs in each frame (routines resume in start order) and
  // counts frame time the same way.
  if (noticeWatch_) StopRoutine(noticeWatch_);
  noticeWatch_ = {};
  if (!noticeRuns_.empty()) noticeWatch_ = StartRoutine(WatchNotice());
}

Routine AdsPlugin::WatchNotice() {
  while (true) {
    const float dt = Time::DeltaTime();
    bool running = false;
    for (NoticeRun& run : noticeRuns_) {
      if (run.done) continue;
      AnimationCurveBehaviour* curve = run.curve.Get();
      if (!curve) {
        run.done = true;
        continue;
      }
      run.elapsed += dt;
      if (run.elapsed > curve->Duration) {
        curve->StopAllRoutines();
        run.done = true;
      } else {
        running = true;
      }
    }
    if (!running) break;
    co_await NextFrame;
  }
  noticeWatch_ = {};
}

}  // namespace farm
