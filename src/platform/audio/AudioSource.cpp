/*
 * Plays one clip at a time, either on a mixer channel of its own or through the shared music
 * stream. The channel index is taken from AudioSystem on the first play and held until
 * destruction, while Halt is the common stop path for a new play, a stop and a disable. Whether a
 * sound is still running is judged from a flag, a start time and AudioSystem's pausable clock, not
 * by asking the mixer, so the answer also works without a device.
 */
#include "platform/audio/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(AudioSource);

namespace {
[[maybe_unused]] const bool kindNames =
    RegisterEnumNames<AudioKind>({{"Background", 0}, {"Repeat", 1}, {"Effect", 2}});

// Clamps before scaling, so 0.5 gives 64 of the mixer's 128 steps and 1.7 gives 128.
int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

void AudioSource::Describe(Schema<AudioSource>& s) {
  s.Field("Kind", &AudioSource::Kind)
      .Field("Loop", &AudioSource::Loop)
      .Field("Volume", &AudioSource::volume_)
      .Method("Stop", &AudioSource::Stop);
}

// AudioSystem holds raw pointers to sources, so the slot and the music stream must be given up
// before this object goes.
AudioSource::~AudioSource() { AudioSystem::Instance().Release(this, channel_); }

bool AudioSource::Play(std::shared_ptr<AudioClip> clip) {
  if (!clip) return false;
  clip_ = std::move(clip);
  if (!IsActiveAndEnabled()) {
    LogWarning("Sound \"{0}\" not played: the audio source on {1} is inactive", clip_->Name(),
               Owner().Path());
    return false;
  }
  auto& sys = AudioSystem::Instance();
  if (channel_ < 0) channel_ = sys.Acquire(this);
  // Runs whatever the current Kind is: a source switched from Background to Effect since its last
  // play still gives up the music stream here.
  Halt();
  loopingNow_ = Loops();
  startedAt_ = sys.Clock();
  float volume = EffectiveVolume();
  if (Kind == AudioKind::Background) {
    playing_ = sys.StartMusic(this, clip_, loopingNow_, volume);
  } else if (sys.DeviceOpen()) {
    playing_ = false;
    if (Mix_Chunk* chunk = clip_->Chunk()) {
      Mix_Volume(channel_, MixerVolume(volume));
      if (Mix_PlayChannel(channel_, chunk, loopingNow_ ? -1 : 0) < 0) {
        LogWarning("Sound \"{0}\" cannot start: {1}", clip_->Name(), Mix_GetError());
      } else {
        playing_ = true;
        // Mix_PlayChannel starts a channel unpaused, so a sound begun while the app is paused has
        // to be paused individually.
        if (sys.Paused()) Mix_Pause(channel_);
      }
    }
  } else {
    playing_ = true;
  }
  if (!playing_) return false;
  nlohmann::json fields = {{"channel", channel_},       {"clip", clip_->Name()},
                           {"folder", clip_->Folder()}, {"channelKind", AudioKindName(Kind)},
                           {"loop", loopingNow_},       {"source", Owner().Path()}};
  if (sys.IsMuted(Kind)) fields["muted"] = true;
  Trace::Write("sound", std::move(fields));
  LogDebug("Sound \"{0}\" on channel {1} ({2})", clip_->Name(), channel_, AudioKindName(Kind));
  return true;
}

void AudioSource::Stop() {
  Halt();
  clip_.reset();
}

bool AudioSource::IsPlaying() const {
  if (!playing_ || !clip_) return false;
  if (loopingNow_) return true;
  double duration = clip_->Duration();
  if (duration <= 0) return true;  // length unknown without a device: plays until stopped
  // A 2 second one-shot started at clock 10 counts as playing until the clock reaches 12. The
  // clock stands still during a pause, so paused time does not use up the sound.
  return AudioSystem::Instance().Clock() - startedAt_ < duration;
}

float AudioSource::Volume() const {
  return volume_ >= 0 ? std::min(volume_, 1.0f) : AudioSystem::KindVolume(Kind);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolume();
}

float AudioSource::EffectiveVolume() const {
  return AudioSystem::Instance().IsMuted(Kind) ? 0.0f : Volume();
}

void AudioSource::UseKindVolume() {
  volume_ = -1;
  ApplyVolume();
}

void AudioSource::ApplyVolume() {
  auto& sys = AudioSystem::Instance();
  // Nothing is lost by skipping an idle source, because Play works out the effective volume
  // afresh.
  if (!playing_) return;
  if (Kind == AudioKind::Background) {
    sys.SetMusicVolume(this, EffectiveVolume());
  } else if (sys.DeviceOpen() && channel_ >= 0 && channel_ < sys.allocated_) {
    Mix_Volume(channel_, MixerVolume(EffectiveVolume()));
  }
}

void AudioSource::Halt() {
  auto& sys = AudioSystem::Instance();
  if (sys.musicOwner_ == this) sys.StopMusic(this);
  // The mixer takes channel -1 to mean all channels, so without the lower bound a source that has
  // never played would silence everyone.
  if (channel_ >= 0 && sys.DeviceOpen() && channel_ < sys.allocated_) Mix_HaltChannel(channel_);
  playing_ = false;
}

// Clears only the flag; StartMusic, the caller, stops the stream itself right afterwards.
void AudioSource::MusicTaken() { playing_ = false; }

void AudioSource::OnDisable() { Halt(); }

void AudioSource::OnDestroy() {
  AudioSystem::Instance().Release(this, channel_);
  // With -1 here, the Release in the destructor leaves the channel table alone, where the slot may
  // already belong to another source.
  channel_ = -1;
}

}  // namespace platform
