#pragma once
#include <memory>
#include <optional>

#include "crosspromo/AdRecords.h"
#include "shell/Common.h"
#include "shell/LevelEnd.h"

namespace platform {
class RawImage;
class RenderTexture;
class VideoPlayer;
}  // namespace platform

namespace farm {

class Crossp;

// The card that shows one cross-promotion ad at the end of every level, and opens the ad's link
// when tapped. The level end calls Show and Play when IsReady, Hide otherwise.
//
// Each Play chooses a new ad (the client reports the show). A picture shows at once; a clip is
// written to the temporary clip file while no player has it open, prepared, and played over and
// over while the card is visible. The media are fitted inside rawImage's design-time size,
// keeping their aspect. The card hides itself with Hide, when the clip cannot be played, and
// when the mini-game whose level end showed it is deactivated.
class CrosspSticker : public Component, public ILevelEndSticker {
 public:
  Handle<Crossp> crossp;
  // The visible card (frame, picture, tap area).
  Handle<GameObject> visual;
  Handle<RawImage> rawImage;
  Handle<VideoPlayer> videoPlayer;

  // The ad chosen by the last Play.
  std::shared_ptr<const AdData> currentAd;

  bool IsReady() const override;
  void Show() override;
  void Play() override;
  void Hide() override;
  // Bound to the card's button: asks the grown-up's gate, then opens the link of the ad shown
  // and reports the click (one report per gate passed).
  void OnStickerClick();

  void Update() override;
  void OnDestroy() override;
  static void Describe(Schema<CrosspSticker>& s);

 private:
  // Shows `texture` (or nothing) in the raw image, fitted to `width` x `height`.
  void ShowTexture(const RenderTexture* texture, int width, int height);
  void ClearPicture();

  std::unique_ptr<RenderTexture> picture_;
  // rawImage's design-time size, taken at the first fit.
  std::optional<Vector2> frameSize_;
  // The mini-game root that was active when the card was shown; unset when there was none.
  Handle<GameObject> level_;
  bool clipPending_ = false;
};

}  // namespace farm
