/*
 * Shows the grown-ups' sound switches and passes their changes on to SoundPreferences. A tap on
 * the title button goes through ParentsCornerButton to Open, which asks the gate, and the gate's
 * answer leads to Show. The switches hold no state of their own: Refresh reads the preferences
 * again after each change. The flag open_ makes late or repeated taps harmless, and Update plays
 * the pop while it is set.
 */
#include "parents/ParentsCorner.h"

#include "parents/GrownUpUi.h"
#include "parents/ParentalGate.h"
#include "parents/SoundPreferences.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(ParentsCorner);
FARM_REGISTER_COMPONENT(ParentsCornerButton);

void ParentsCorner::Describe(Schema<ParentsCorner>& s) {
  using Self = ParentsCorner;
  s.Field("View", &Self::View)
      .Field("Panel", &Self::Panel)
      .Field("Music", &Self::Music)
      .Field("Sounds", &Self::Sounds)
      .Method("Open", &Self::Open)
      .Method("Show", &Self::Show)
      .Method("Close", &Self::Close)
      .Method("ToggleMusic", &Self::ToggleMusic)
      .Method("ToggleSounds", &Self::ToggleSounds);
}

// Applied on waking, so the stored choices hold even if the corner is never opened.
void ParentsCorner::Awake() { SoundPreferences::Apply(); }

void ParentsCorner::Open() {
  if (open_ || GeneralSettings::IsBlockInput) return;
  PlayGrownUpSound("GrownUpButton");
  // The answer may come much later, when this corner is already gone. The lambda therefore holds a
  // handle and looks the corner up again instead of keeping a bare pointer.
  Handle<ParentsCorner> self(this);
  ParentalGate::Ask("parents' corner", [self] {
    if (ParentsCorner* corner = self.Get()) corner->Show();
  });
}

void ParentsCorner::Show() {
  // Checked here as well as in Open, since Show is also bound by name and can be called without
  // the gate.
  if (open_) return;
  GameObject* view = View.Get();
  if (!view) {
    LogError("ParentsCorner on {0}: View is not set", Owner().Path());
    return;
  }
  open_ = true;
  popElapsed_ = 0;
  if (GameObject* panel = Panel.Get()) {
    panel->GetTransform().SetLocalScale({PanelPop(0), PanelPop(0), 1});
  }
  // Done before the view is shown, so the switches do not appear in an outdated state.
  Refresh();
  view->SetActive(true);
  PlayGrownUpSound("OpenMenuSound");
  LogInfo("Parents' corner: open");
}

void ParentsCorner::Close() {
  if (!open_) return;
  open_ = false;
  if (GameObject* view = View.Get()) view->SetActive(false);
  PlayGrownUpSound("CloseMenuSound");
  LogInfo("Parents' corner: closed");
}

void ParentsCorner::ToggleMusic() {
  if (!open_) return;
  SoundPreferences::SetMusicOn(!SoundPreferences::MusicOn());
  PlayGrownUpSound("GrownUpButton");
  Refresh();
}

void ParentsCorner::ToggleSounds() {
  if (!open_) return;
  SoundPreferences::SetSoundsOn(!SoundPreferences::SoundsOn());
  PlayGrownUpSound("GrownUpButton");
  Refresh();
}

void ParentsCorner::Refresh() {
  ShowState(Music, SoundPreferences::MusicOn());
  ShowState(Sounds, SoundPreferences::SoundsOn());
}

// Exactly one of the two children is made active. A missing item or child is skipped, so a partly
// built panel still works.
void ParentsCorner::ShowState(const Handle<GameObject>& item, bool on) {
  GameObject* g = item.Get();
  if (!g) return;
  if (GameObject* shown = g->Find("On")) shown->SetActive(on);
  if (GameObject* shown = g->Find("Off")) shown->SetActive(!on);
}

void ParentsCorner::Update() {
  // Once the pop time has passed, the scale is left alone until Show sets popElapsed_ back to 0.
  if (!open_ || popElapsed_ >= PanelPopSeconds) return;
  popElapsed_ += Time::UnscaledDeltaTime();
  const float s = PanelPop(popElapsed_ / PanelPopSeconds);
  if (GameObject* panel = Panel.Get()) panel->GetTransform().SetLocalScale({s, s, 1});
}

void ParentsCornerButton::Describe(Schema<ParentsCornerButton>& s) {
  s.Method("Open", &ParentsCornerButton::Open);
}

void ParentsCornerButton::Open() {
  Scene* scene = Owner().GetScene();
  ParentsCorner* corner = scene ? scene->FindObjectOfType<ParentsCorner>() : nullptr;
  if (!corner) {
    LogWarning("{0}: there is no parents' corner in the scene", Owner().Path());
    return;
  }
  corner->Open();
}

}  // namespace farm
