#include "shell/Fade.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"
#include "platform/render/ScreenOverlay.h"

namespace farm {

FARM_REGISTER_COMPONENT(Fade);

void Fade::Describe(Schema<Fade>& s) {
  s.Field("FadeTexture", &Fade::FadeTexture);
  s.Field("FadeSpeed", &Fade::FadeSpeed);
  s.Field("RaycastBlock", &Fade::RaycastBlock).Required();
  s.Method("BeginFade", static_cast<float (Fade::*)(int)>(&Fade::BeginFade));
  s.Method("EndFade", &Fade::EndFade);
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

// One running fade; when its routine ends, however it ends, the overlay follows the others.
struct Fade::Run {
  Handle<Fade> fade;
  bool darkening = true;
  ~Run() {
    if (Fade* f = fade.Get()) f->Refresh();
  }
};

std::shared_ptr<Fade::Run> Fade::Enter() {
  auto run = std::make_shared<Run>();
  run->fade = Handle<Fade>(this);
  running_.push_back(run);
  Refresh();
  return run;
}

void Fade::Refresh() {
  std::erase_if(running_, [](const std::weak_ptr<Run>& w) { return w.expired(); });
  // The scene going away ends every fade at once: nothing to show then.
  if (Scene* scene = Owner().GetScene(); !scene || !scene->Live()) return;
  bool darkening = false;
  for (const auto& w : running_) {
    if (auto run = w.lock(); run && run->darkening) darkening = true;
  }
  _fadeDirection = darkening ? 1 : -1;
  RaycastBlock->SetActive(!running_.empty());
}

int Fade::Running() const {
  int n = 0;
  for (const auto& w : running_) n += w.expired() ? 0 : 1;
  return n;
}

Routine RunFade(Handle<Fade> fade, std::function<void()> action, std::function<void()> onDone) {
  Fade* f = fade.Get();
  if (!f) co_return;
  std::shared_ptr<Fade::Run> run = f->Enter();
  float half = 1 / f->FadeSpeed;
  co_await Seconds(half);

  if (action) action();
  run->darkening = false;
  if ((f = fade.Get())) {
    f->Refresh();
    half = 1 / f->FadeSpeed;
  }
  co_await Seconds(half);

  if (onDone) onDone();
  // The run ends with the routine: the blocker goes once no other fade runs.
}

Routine Fade::BeginFade(std::function<void()> action, std::function<void()> onDone) {
  return RunFade(Handle<Fade>(this), std::move(action), std::move(onDone));
}

}  // namespace farm
