#include "ads/AdsPlugin.h"

#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(AdsPlugin);

void AdsPlugin::Describe(Schema<AdsPlugin>& s) {
  using Self = AdsPlugin;
  s.Field("noInternet", &Self::noInternet)
      .Field("noInternet_2", &Self::noInternet_2)
      .Field("TIMER_INTER", &Self::TIMER_INTER);
}

void AdsPlugin::Awake() { Singleton<AdsPlugin>::Awake(); }
void AdsPlugin::Start() {}
void AdsPlugin::Update() {}
void AdsPlugin::OnDestroy() { Singleton<AdsPlugin>::OnDestroy(); }

void AdsPlugin::ShowBannerAd() {
  if (Initialized()) adsProvider->ShowBannerAd();
}
void AdsPlugin::HideBannerAd() {
  if (Initialized()) adsProvider->HideBannerAd();
}
void AdsPlugin::ShowInterstitialAd() {
  if (Initialized() && showInter) adsProvider->ShowInterstitialAd();
}
void AdsPlugin::ShowRewardedAd(std::function<void()> listener) {
  if (Initialized()) adsProvider->ShowRewardedAd(std::move(listener));
}
bool AdsPlugin::RewardedAdIsReady() const { return Initialized() && adsProvider->RewardedAdReady(); }
bool AdsPlugin::Initialized() const { return adsProvider && adsProvider->Initialized(); }
platform::Vector2 AdsPlugin::getBannerSize() const {
  return Initialized() ? adsProvider->GetBannerAdSize() : platform::Vector2{};
}
void AdsPlugin::Disable() {
  if (adsProvider) adsProvider->Disable();
}

void AdsPlugin::InitializeProvider() {}
void AdsPlugin::CheckInternet() {}
void AdsPlugin::SetOfflineBlock(bool) {}
void AdsPlugin::ShowNotice(bool) {}
Routine AdsPlugin::InitializeAtEndOfFrame() { co_return; }

}  // namespace farm
