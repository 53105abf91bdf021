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
  s.Field("X2CoinsScreenBackground", &Self::X2CoinsScreenBackground)
      .Field("X2CoinScreen", &Self::X2CoinScreen)
      .Field("coinX2", &Self::coinX2)
      .Field("coinAdd", &Self::coinAdd)
      .Field("sceneHolder", &Self::sceneHolder)
      .Method("OpenX2CoinsScreen", &Self::OpenX2CoinsScreen)
      .Method("X2Coin", &Self::X2Coin)
      .Method("CloseX2CoinsScreen", &Self::CloseX2CoinsScreen);
}

void X2CoinsScreen::OpenX2CoinsScreen(int coinReward) {
  if (_isx2ScreenOpen) return;
  HubServices::HideBannerAd();
  coinAdd = coinReward;
  if (platform::TextRenderer* text = coinX2.Get()) text->SetText(std::to_string(coinReward));
  StartRoutine(Opening());
}

// The dim background also swallows touches, so it is shown only with the panel.
void X2CoinsScreen::SetDimmed(bool visible) {
  if (Disolve* background = X2CoinsScreenBackground.Get()) background->Owner().SetActive(visible);
}

Routine X2CoinsScreen::Opening() {
  GameManager::Instance().PlayUiSoundOn("OpenMenuSound", 0);
  GameManager::BlockInput();
  _isx2ScreenOpen = true;
  if (AnimationCurveBehaviour* panel = X2CoinScreen.Get()) panel->StartAnimate();
  SetDimmed(true);
  PrepareDim(X2CoinsScreenBackground.Get(), true);
  co_await Seconds(1);
  if (Disolve* background = X2CoinsScreenBackground.Get()) background->StartDisolve();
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
  if (Disolve* background = X2CoinsScreenBackground.Get()) {
    PrepareDim(background, false);
    background->StartDisolve();
  }
  co_await Seconds(0.5f);
  if (AnimationCurveBehaviour* panel = X2CoinScreen.Get()) panel->Revert();
  co_await Seconds(1.1f);
  SetDimmed(false);
  // Without a scene holder the hold's end releases the block.
  if (SceneHolder* holder = sceneHolder.Get()) StartRoutine(holder->LeveDone());
}

}  // namespace farm
