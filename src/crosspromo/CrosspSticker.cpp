#include "crosspromo/CrosspSticker.h"

#include <algorithm>

#include "crosspromo/Crossp.h"
#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"

namespace farm {

FARM_REGISTER_COMPONENT(CrosspSticker);

void CrosspSticker::Describe(Schema<CrosspSticker>& s) {
  s.Field("crossp", &CrosspSticker::crossp)
      .Field("visual", &CrosspSticker::visual)
      .Field("rawImage", &CrosspSticker::rawImage)
      .Field("videoPlayer", &CrosspSticker::videoPlayer)
      .Method("Show", &CrosspSticker::Show)
      .Method("Play", &CrosspSticker::Play)
      .Method("Hide", &CrosspSticker::Hide)
      .Method("OnStickerClick", &CrosspSticker::OnStickerClick);
}

bool CrosspSticker::IsReady() const {
  const Crossp* client = crossp.Get();
  return client && client->IsReady();
}

void CrosspSticker::Show() {
  level_.Reset();
  if (Scene* scene = Owner().GetScene()) {
    for (BaseSceneManager* manager : scene->FindObjectsOfType<BaseSceneManager>()) {
      if (manager->IsLevelEnd()) {
        level_ = Handle<GameObject>(manager->GetGameObject());
        break;
      }
    }
  }
  if (GameObject* v = visual.Get()) v->SetActive(true);
}

void CrosspSticker::Hide() {
  clipPending_ = false;
  if (VideoPlayer* player = videoPlayer.Get()) player->Stop();
  if (GameObject* v = visual.Get()) v->SetActive(false);
  level_.Reset();
}

void CrosspSticker::Play() {
  if (!IsReady()) return;
  Crossp& client = *crossp.Get();
  currentAd = client.GetRandomAvailableAd();
  VideoPlayer* player = videoPlayer.Get();
  // The player lets go of the clip file before it is replaced.
  if (player) player->Stop();
  clipPending_ = false;
  ClearPicture();

  if (currentAd->Type() == AdData::FileType::Video) {
    if (!player) {
      LogError("CrosspSticker on {0}: no video player for clip ads", Owner().Name);
      return;
    }
    std::string path = client.GetVideoFilePathFrom(*currentAd);
    if (path.empty()) {
      Hide();
      return;
    }
    player->SetTargetTexture(client.Settings().RenderTexture());
    player->SetUrl(path);
    player->Prepare();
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
  Crossp* client = crossp.Get();
  if (!client || !currentAd) return;
  client->OpenAdUrl(currentAd.get());
}

void CrosspSticker::Update() {
  GameObject* v = visual.Get();
  if (!v || !v->ActiveInHierarchy()) return;
  if (level_.IsSet()) {
    GameObject* level = level_.Get();
    if (!level || !level->ActiveInHierarchy()) {
      Hide();
      return;
    }
  }
  VideoPlayer* player = videoPlayer.Get();
  if (!player || !currentAd || currentAd->Type() != AdData::FileType::Video) return;
  if (player->IsPrepared()) {
    if (clipPending_) {
      clipPending_ = false;
      ShowTexture(player->TargetTexture(), player->Width(), player->Height());
    }
    if (!player->IsPlaying()) player->Play();
  } else if (clipPending_ && !player->IsPreparing()) {
    Hide();  // the player logged why
  }
}

void CrosspSticker::OnDestroy() { ClearPicture(); }

void CrosspSticker::ShowTexture(const RenderTexture* texture, int width, int height) {
  RawImage* image = rawImage.Get();
  if (!image) return;
  image->SetTexture(texture);
  UiRect* rect = image->Rect();
  if (!rect || width <= 0 || height <= 0) return;
  if (!frameSize_) frameSize_ = rect->Size;
  float scale = std::min(frameSize_->x / width, frameSize_->y / height);
  rect->Size = {width * scale, height * scale};
}

void CrosspSticker::ClearPicture() {
  if (RawImage* image = rawImage.Get()) image->SetTexture(nullptr);
  picture_.reset();
}

}  // namespace farm
