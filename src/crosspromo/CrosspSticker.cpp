/*
 * Shows one ad on a card, as a still picture or a repeating clip, and sends taps through the
 * grown-up's gate to the client. Show makes the card visible and remembers the level it belongs
 * to; Play then picks the ad and loads its media. A picture appears within Play, while a clip is
 * only prepared there and Update shows and starts it later. Show must come before Play, because
 * Play hides the card when its media fail.
 */
#include "crosspromo/CrosspSticker.h"

#include <algorithm>

#include "crosspromo/Crossp.h"
#include "framework/BaseSceneManager.h"
#include "parents/ParentalGate.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"

namespace farm {

FARM_REGISTER_COMPONENT(CrosspSticker);

void CrosspSticker::Describe(Schema<CrosspSticker>& s) {
  s.Field("crossp", &CrosspSticker::crossp).Required();
  s.Field("visual", &CrosspSticker::visual).Required();
  s.Field("rawImage", &CrosspSticker::rawImage).Required();
  s.Field("videoPlayer", &CrosspSticker::videoPlayer).Required();
  s.Method("Show", &CrosspSticker::Show);
  s.Method("Play", &CrosspSticker::Play);
  s.Method("Hide", &CrosspSticker::Hide);
  s.Method("OnStickerClick", &CrosspSticker::OnStickerClick);
}

bool CrosspSticker::IsReady() const { return crossp->IsReady(); }

void CrosspSticker::Show() {
  level_.Reset();
  if (Scene* scene = Owner().GetScene()) {
    // Only the first manager at its level end is remembered. If there is none, level_ stays unset
    // and Update skips its level check.
    for (BaseSceneManager* manager : scene->FindObjectsOfType<BaseSceneManager>()) {
      if (manager->IsLevelEnd()) {
        level_ = Handle<GameObject>(manager->GetGameObject());
        break;
      }
    }
  }
  visual->SetActive(true);
}

void CrosspSticker::Hide() {
  clipPending_ = false;
  videoPlayer->Stop();
  visual->SetActive(false);
  level_.Reset();
}

void CrosspSticker::Play() {
  if (!IsReady()) return;
  Crossp& client = *crossp;
  currentAd = client.GetRandomAvailableAd();
  VideoPlayer* player = &*videoPlayer;
  // The player lets go of the clip file before it is replaced.
  player->Stop();
  clipPending_ = false;
  ClearPicture();

  if (currentAd->Type() == AdData::FileType::Video) {
    std::string path = client.GetVideoFilePathFrom(*currentAd);
    if (path.empty()) {
      Hide();
      return;
    }
    player->SetTargetTexture(client.Settings().RenderTexture());
    player->SetUrl(path);
    player->Prepare();
    // Stays true until Update first finds the clip prepared, so the texture is fitted once per
    // clip. It also lets Update tell a failed preparation from an idle player.
    clipPending_ = true;
    return;
  }

  picture_ = client.GetTexture2DFrom(*currentAd);
  if (!picture_) {
    Hide();
    return;
  }
  ShowTexture(picture_.get(), picture_->Width(), picture_->Height());
}

void CrosspSticker::OnStickerClick() {
  if (!currentAd) return;
  // A link that cannot open needs no grown-up: the client says why.
  if (!Crossp::CanOpen(*currentAd)) {
    crossp->OpenAdUrl(currentAd.get());
    return;
  }
  // Out of the game only through the grown-up's gate; it closes when the card goes.
  Handle<Crossp> target = crossp;
  // The gate answers later, so the callback keeps the ad that was tapped even if Play has chosen
  // another since. The client is held by handle and looked up again, as it may be gone by then.
  std::shared_ptr<const AdData> ad = currentAd;
  ParentalGate::Ask(
      "sticker",
      [target, ad] {
        if (Crossp* c = target.Get()) c->OpenAdUrl(ad.get());
      },
      visual);
}

void CrosspSticker::Update() {
  if (!visual->ActiveInHierarchy()) return;
  if (level_.IsSet()) {
    GameObject* level = level_.Get();
    if (!level || !level->ActiveInHierarchy()) {
      Hide();
      return;
    }
  }
  VideoPlayer* player = &*videoPlayer;
  if (!currentAd || currentAd->Type() != AdData::FileType::Video) return;
  if (player->IsPrepared()) {
    if (clipPending_) {
      clipPending_ = false;
      ShowTexture(player->TargetTexture(), player->Width(), player->Height());
    }
    // A clip that has ended is no longer playing, so this starts it again and makes it loop.
    if (!player->IsPlaying()) player->Play();
  } else if (clipPending_ && !player->IsPreparing()) {
    Hide();  // the player logged why
  }
}

void CrosspSticker::OnDestroy() { ClearPicture(); }

void CrosspSticker::ShowTexture(const RenderTexture* texture, int width, int height) {
  rawImage->SetTexture(texture);
  UiRect* rect = rawImage->Rect();
  if (!rect || width <= 0 || height <= 0) return;
  // Taken once, before the line below overwrites the size; otherwise each ad would be fitted into
  // the box left by the one before.
  if (!frameSize_) frameSize_ = rect->Size;
  // The smaller ratio keeps both sides inside the frame. For a 400 x 300 frame, an 800 x 400
  // picture gets min(0.5, 0.75) = 0.5 and becomes 400 x 200; smaller media are enlarged.
  float scale = std::min(frameSize_->x / width, frameSize_->y / height);
  rect->Size = {width * scale, height * scale};
}

void CrosspSticker::ClearPicture() {
  // The image must drop its pointer before picture_ frees the texture it points at.
  rawImage->SetTexture(nullptr);
  picture_.reset();
}

}  // namespace farm
