#pragma once
#include "shell/SharedTypes.h"

namespace platform {
class TextRenderer;
}

namespace farm {

class AnimationCurveBehaviour;
class Disolve;
class SceneHolder;

// The reward multiplier offer after a level: shows the reward and triples it for a rewarded ad.
// Closing it starts the scene holder's coin sequence, which pays coinAdd.
class X2CoinsScreen : public Component {
 public:
  Handle<Disolve> X2CoinsScreenBackground;
  Handle<AnimationCurveBehaviour> X2CoinScreen;
  Handle<platform::TextRenderer> coinX2;
  // The pending reward; the scene holder also sets it when it skips the offer.
  int coinAdd = 0;
  Handle<SceneHolder> sceneHolder;

  // Ignored while the panel is shown.
  void OpenX2CoinsScreen(int coinReward);
  // A rewarded ad; each one watched while the panel is shown triples coinAdd.
  void X2Coin();
  // Ignored unless shown. The input block stays on into the coin sequence, which releases it.
  void CloseX2CoinsScreen();

  bool IsOpen() const { return _isx2ScreenOpen; }

  static void Describe(Schema<X2CoinsScreen>& s);

 private:
  Routine Opening();
  Routine Closing();
  void SetDimmed(bool visible);

  bool _isx2ScreenOpen = false;
};

}  // namespace farm
