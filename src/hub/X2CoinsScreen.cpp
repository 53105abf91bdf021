#include "hub/X2CoinsScreen.h"

#include "hub/HubServices.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/TextRenderer.h"
#include "shell/GameManager.h"
#include "shell/SceneHolder.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/Disolve.h"

namespace farm {

FARM_REGISTER_COMPONENT(X2CoinsScreen);

void X2CoinsScreen::Describe(Schema<X2CoinsScreen>& s) {
  using Self = X2CoinsScreen;
  s.Field("X2CoinsScreenBackground", &Self::X2CoinsScreenBackground).Required();
  s.Field("X2CoinScreen", &Self::X2CoinScreen).Required();
  s.Field("coinX2", &Self::coinX2).Required();
  s.Field("coinAdd", &Self::coinAdd);
  s.Field("sceneHolder", &Self::sceneHolder).Required();
  s.Method("OpenX2CoinsScreen", &Self::OpenX2CoinsScreen);
  s.Method("X2Coin", &Self::X2Coin);
  s.Method("CloseX2CoinsScreen", &Self::CloseX2CoinsScreen);
}

void X2CoinsScreen::OpenX2CoinsScreen(int coinReward) {
  if (_isx2ScreenOpen) return;
  HubServices::HideBannerAd();
  coinAdd = coinReward;
  coinX2->SetText(std::to_string(coinReward));
  StartRoutine(Opening());
}

// The dim background also swallows touches, so it is shown only with the panel.
void X2CoinsScreen::SetDimmed(bool visible) { X2CoinsScreenBackground->Owner().SetActive(visible); }

Routine X2CoinsScreen::Opening() {
  GameManager::Instance().PlayUiSoundOn("OpenMenuSound", 0);
  GameManager::BlockInput();
  _isx2ScreenOpen = true;
  HubServices::TracePanel("Offer", true);
  X2CoinScreen->StartAnimate();
  SetDimmed(true);
  PrepareDim(X2CoinsScreenBackground.Get(), true);
  co_await Seconds(1);
  X2CoinsScreenBackground->StartDisolve();
  GameManager::UnblockInput();
}

void X2CoinsScreen::X2Coin() {
  if (!_isx2ScreenOpen || GeneralSettings::IsBlockInput) return;
  Handle<X2CoinsScreen> self(this);
  HubServices::ShowRewardedAd([self] {
    X2CoinsScreen* screen = self.Get();
    // A reward that arrives after the panel closed would change a reward already on its way.
    if (!screen || !screen->_isx2ScreenOpen) return;
    screen->coinAdd = MultiplyCoinsSaturated(screen->coinAdd, 3);
  });
}

void X2CoinsScreen::CloseX2CoinsScreen() {
  // Also ignored while the panel is still coming in.
  if (!_isx2ScreenOpen || GeneralSettings::IsBlockInput) return;
  HubServices::ShowBannerAd();
  StartRoutine(Closing());
}

Routine X2CoinsScreen::Closing() {
  GameManager::Instance().PlayUiSoundOn("CloseMenuSound", 0);
  // Held from here into the coin sequence, which takes its own hold when it starts, so no tap
  // can race it (the panel's run below releases only plain blocks).
  GameManager::InputHold hold;
  _isx2ScreenOpen = false;
  HubServices::TracePanel("Offer", false);
  PrepareDim(X2CoinsScreenBackground.Get(), false);
  X2CoinsScreenBackground->StartDisolve();
  co_await Seconds(0.5f);
  X2CoinScreen->Revert();
  co_await Seconds(1.1f);
  SetDimmed(false);
  StartRoutine(sceneHolder->LeveDone());
}

}  // namespace farm
