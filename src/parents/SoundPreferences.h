#pragma once

namespace farm {

// The grown-ups' music and sounds switches, stored in the preferences (PrefKeys::MusicOff,
// PrefKeys::SoundsOff; both on when absent) and applied to the mixer: music is the background
// channel, sounds are the repeat and effect channels. A muted channel keeps playing silently, so
// the game's sounds keep their moments.
struct SoundPreferences {
  static bool MusicOn();
  static bool SoundsOn();
  // Store the choice and apply it at once.
  static void SetMusicOn(bool on);
  static void SetSoundsOn(bool on);
  // Applies the stored choices (at start) and logs them.
  static void Apply();
};

}  // namespace farm
