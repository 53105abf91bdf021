#pragma once
#include "shell/Common.h"

namespace farm {

// The parents' corner: the music and sounds switches, behind the grown-up's gate, opened from
// the title's small corner button. Each switch has two children, "On" and "Off", of which the
// one that shows its state is active. A switch is stored in the preferences and applied at once
// (SoundPreferences); on waking the corner applies the stored choices, so they hold after a
// restart. A tap outside the panel or on its close button closes it. Nothing in it is needed to
// play.
class ParentsCorner : public Component {
 public:
  // The whole corner (backdrop and panel), inactive while closed.
  Handle<GameObject> View;
  // Pops in when the corner opens.
  Handle<GameObject> Panel;
  Handle<GameObject> Music;
  Handle<GameObject> Sounds;

  // Bound to the title's corner button: the gate, then the corner.
  void Open();
  // The corner itself, without the gate.
  void Show();
  void Close();
  void ToggleMusic();
  void ToggleSounds();
  bool IsOpen() const { return open_; }

  void Awake() override;
  void Update() override;
  static void Describe(Schema<ParentsCorner>& s);

 private:
  void Refresh();
  static void ShowState(const Handle<GameObject>& item, bool on);

  bool open_ = false;
  float popElapsed_ = 0;
};

// The title's corner button: opens the scene's parents' corner (through its gate). It finds the
// corner when tapped, so a scene without the grown-ups' part still loads.
class ParentsCornerButton : public Component {
 public:
  void Open();
  static void Describe(Schema<ParentsCornerButton>& s);
};

}  // namespace farm
