/*
 * Keeps the music and sounds choices in the preferences and turns them into muted mixer channels.
 * A setter writes the flag first and then applies it, while Apply goes the other way and brings
 * the mixer in line with what is stored.
 */
#include "parents/SoundPreferences.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "shell/PrefKeys.h"

namespace farm {
namespace {

using platform::AudioKind;
using platform::AudioSystem;

void ApplyMusic(bool on) { AudioSystem::Instance().SetMuted(AudioKind::Background, !on); }

// Sounds use two channels, which have to be muted together; music has one.
void ApplySounds(bool on) {
  AudioSystem::Instance().SetMuted(AudioKind::Repeat, !on);
  AudioSystem::Instance().SetMuted(AudioKind::Effect, !on);
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

// The stored flag means off, hence the negation here and in the setters: switching music on writes
// false.
bool SoundPreferences::MusicOn() { return !PrefKeys::ReadFlag(PrefKeys::MusicOff); }
bool SoundPreferences::SoundsOn() { return !PrefKeys::ReadFlag(PrefKeys::SoundsOff); }

void SoundPreferences::SetMusicOn(bool on) {
  PrefKeys::WriteFlag(PrefKeys::MusicOff, !on);
  ApplyMusic(on);
  platform::LogInfo("Music {0}", OnOff(on));
}

void SoundPreferences::SetSoundsOn(bool on) {
  PrefKeys::WriteFlag(PrefKeys::SoundsOff, !on);
  ApplySounds(on);
  platform::LogInfo("Sounds {0}", OnOff(on));
}

void SoundPreferences::Apply() {
  const bool music = MusicOn();
  const bool sounds = SoundsOn();
  ApplyMusic(music);
  ApplySounds(sounds);
  platform::LogInfo("Sound preferences: music {0}, sounds {1}", OnOff(music), OnOff(sounds));
}

}  // namespace farm
