#include "shell/Fade.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/render/ScreenOverlay.h"

namespace farm {

FARM_REGISTER_COMPONENT(Fade);

void Fade::Describe(Schema<Fade>& s) {
  s.Field("FadeTexture", &Fade::FadeTexture)
      .Field("FadeSpeed", &Fade::FadeSpeed)
      .Field("RaycastBlock", &Fade::RaycastBlock)
      .Method("BeginFade", static_cast<float (Fade::*)(int)>(&Fade::BeginFade))
      .Method("EndFade", &Fade::EndFade);
}

// Draws through a screen overlay on its own object: the one the scene gives, else a new one
// (the texture untinted, or plain black without one).
void Fade::Awake() {
  auto* overlay = Owner().GetComponent<platform::ScreenOverlay>();
  if (!overlay) {
    overlay = Owner().AddComponent<platform::ScreenOverlay>();
    if (!FadeTexture.Empty()) overlay->Color = {1, 1, 1, 1};
  }
  if (!FadeTexture.Empty()) overlay->Sprite = FadeTexture;
  overlay->Depth = _drawDepth;
  overlay_ = overlay;
  Draw();
}

void Fade::Update() {
  _alfa = std::clamp(_alfa + FadeSpeed * static_cast<float>(_fadeDirection) * Time::DeltaTime(),
                     0.0f, 1.0f);
  Draw();
}

void Fade::Draw() {
  if (platform::ScreenOverlay* overlay = overlay_.Get()) overlay->SetAlpha(_alfa);
}

float Fade::BeginFade(int direction) {
  _fadeDirection = direction;
  return 1 / FadeSpeed;
}

float Fade::EndFade() {
  _fadeDirection = -1;
  return 1 / FadeSpeed;
}

std::shared_ptr<int> Fade::Enter() {
  if (GameObject* block = RaycastBlock.Get()) block->SetActive(true);
  _alfa = 0;
  _fadeDirection = 1;
  Draw();
  auto token = std::make_shared<int>(0);
  running_.push_back(token);
  return token;
}

// A fade that was stopped half-way counts as ended, but does not take the blocker down itself.
void Fade::Leave(std::shared_ptr<int>& token) {
  token.reset();
  std::erase_if(running_, [](const std::weak_ptr<int>& w) { return w.expired(); });
  if (!running_.empty()) return;
  if (GameObject* block = RaycastBlock.Get()) block->SetActive(false);
}

Routine RunFade(Handle<Fade> fade, std::function<void()> action, std::function<void()> onDone) {
  Fade* f = fade.Get();
  if (!f) co_return;
  std::shared_ptr<int> token = f->Enter();
  float half = 1 / f->FadeSpeed;
  co_await Seconds(half);

  if (action) action();
  if ((f = fade.Get())) {
    f->_fadeDirection = -1;
    half = 1 / f->FadeSpeed;
  }
  co_await Seconds(half);

  if (onDone) onDone();
  if ((f = fade.Get())) f->Leave(token);
}

Routine Fade::BeginFade(std::function<void()> action, std::function<void()> onDone) {
  return RunFade(Handle<Fade>(this), std::move(action), std::move(onDone));
}

}  // namespace farm
