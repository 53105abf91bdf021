/*
 * Holds the mixer device, the table from channel index to source, the single music stream, and the
 * pause and mute state. Sources acquire an index and release it at the end; effects then drive
 * their mixer channel directly, while music passes through StartMusic and StopMusic. The table is
 * filled whether or not a device is open, and Open allocates enough mixer channels for the entries
 * already there. Pausing also feeds Clock, from which sources tell when a one-shot has ended.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/app/Settings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

const char* AudioKindName(AudioKind kind) {
  switch (kind) {
    case AudioKind::Background:
      return "Background";
    case AudioKind::Repeat:
      return "Repeat";
    case AudioKind::Effect:
      return "Effect";
  }
  return "Effect";
}

namespace {
int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

AudioSystem& AudioSystem::Instance() {
  static AudioSystem system;
  return system;
}

bool AudioSystem::Open(std::string* error) {
  if (open_) return true;
  // Shuts SDL audio down only if it was started here, so a subsystem that was already running
  // stays up.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedAudio_ = false;
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    initedAudio_ = true;
  }
  // Not fatal, since WAV clips need no Ogg decoder.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    LogWarning("No Ogg decoder: {0}", Mix_GetError());
  }
  auto& s = Settings::Instance();
  int frequency = s.GetInt("audio.mixer.frequency", MIX_DEFAULT_FREQUENCY);
  int outChannels = s.GetInt("audio.mixer.outputChannels", MIX_DEFAULT_CHANNELS);
  int bufferSamples = s.GetInt("audio.mixer.bufferSamples", 2048);
  if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, outChannels, bufferSamples) != 0) {
    // Copied before Mix_Quit and the SDL shutdown, which could replace the error text.
    std::string why = Mix_GetError();
    Mix_Quit();
    return fail(why);
  }
  Uint16 format = 0;
  Mix_QuerySpec(&frequency_, &format, &outChannels_);
  bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
  open_ = true;
  // Passing 0 frees the mixer's default channels and returns 0, so the Grow below starts from a
  // known count.
  allocated_ = Mix_AllocateChannels(0);
  // With 3 table entries and 4 effect channels configured this asks for max(3, 2 + 4) = 6
  // channels.
  Grow(std::max<int>(static_cast<int>(channels_.size()), 2 + EffectChannelCount()));
  return true;
}

void AudioSystem::Close() {
  if (!open_) return;
  // Order matters: playback halts first, then the music is freed before its clip reference is
  // dropped, because the stream reads the clip's bytes. Decoded samples go while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  musicClip_.reset();
  AudioClip::ReleaseAllDecoded();
  Mix_CloseAudio();
  Mix_Quit();
  if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedAudio_ = false;
  open_ = false;
  allocated_ = 0;
}

void AudioSystem::SetPaused(bool paused) {
  // A repeated pause must not get through: it would move pausedAt_ forward and lose the paused
  // time gathered so far.
  if (paused == paused_) return;
  double now = Time::RealtimeSinceStartup();
  if (paused) {
    pausedAt_ = now;
  } else {
    pausedTotal_ += now - pausedAt_;
  }
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    // The mixer stores the pause time as its paused flag, so a pause at tick 0 would not hold.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

double AudioSystem::Clock() const {
  double now = Time::RealtimeSinceStartup();
  // Paused at 10 and resumed at 14, pausedTotal_ is 4, so real time 20 reads as 16. During a pause
  // `now` cancels out and the result stays at pausedAt_ - pausedTotal_.
  return now - pausedTotal_ - (paused_ ? now - pausedAt_ : 0);
}

void AudioSystem::SetMuted(AudioKind kind, bool muted) {
  const auto k = static_cast<size_t>(kind);
  if (k >= std::size(muted_) || muted_[k] == muted) return;
  muted_[k] = muted;
  for (AudioSource* s : channels_) {
    if (s && s->Kind == kind) s->ApplyVolume();
  }
}

bool AudioSystem::IsMuted(AudioKind kind) const {
  const auto k = static_cast<size_t>(kind);
  return k < std::size(muted_) && muted_[k];
}

float AudioSystem::KindVolume(AudioKind kind) {
  const char* key = kind == AudioKind::Background ? "audio.volume.background"
                    : kind == AudioKind::Repeat   ? "audio.volume.repeat"
                                                  : "audio.volume.effect";
  return std::clamp(Settings::Instance().GetFloat(key, 1.0f), 0.0f, 1.0f);
}

int AudioSystem::EffectChannelCount() {
  return std::max(0, Settings::Instance().GetInt("audio.effectChannels", 0));
}

int AudioSystem::Acquire(AudioSource* source) {
  // The lowest free slot is reused. If there is none, the end position equals the table size,
  // which is exactly the index push_back fills.
  auto it = std::find(channels_.begin(), channels_.end(), nullptr);
  int channel = static_cast<int>(it - channels_.begin());
  if (it == channels_.end()) {
    channels_.push_back(source);
  } else {
    *it = source;
  }
  Grow(channel + 1);
  return channel;
}

void AudioSystem::Release(AudioSource* source, int channel) {
  if (musicOwner_ == source) StopMusic(source);
  // The slot must still hold this source, so a repeated release cannot evict a later owner of the
  // same channel.
  if (channel >= 0 && channel < static_cast<int>(channels_.size()) &&
      channels_[channel] == source) {
    if (open_ && channel < allocated_) Mix_HaltChannel(channel);
    channels_[channel] = nullptr;
  }
}

void AudioSystem::Grow(int count) {
  // Never shrinks, and does nothing while the device is closed; Open catches up from the size of
  // the table.
  if (open_ && count > allocated_) allocated_ = Mix_AllocateChannels(count);
}

bool AudioSystem::StartMusic(AudioSource* owner, std::shared_ptr<AudioClip> clip, bool loop,
                             float volume) {
  // Tells the old owner before StopMusic clears musicOwner_, otherwise that source would go on
  // reporting that it plays.
  if (musicOwner_ && musicOwner_ != owner) musicOwner_->MusicTaken();
  StopMusic(musicOwner_);
  musicOwner_ = owner;
  musicClip_ = std::move(clip);
  // Without a device, ownership and clip are still recorded, so takeovers between background
  // sources behave the same.
  if (!open_) return true;
  const std::string& bytes = musicClip_->Bytes();
  // SDL_RWFromConstMem does not copy the bytes, so musicClip_ has to outlive music_. The final 1
  // lets the mixer close the reader itself.
  music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!music_) {
    LogWarning("Sound file \"{0}\" cannot be decoded: {1}", musicClip_->File(), Mix_GetError());
    musicOwner_ = nullptr;
    musicClip_.reset();
    return false;
  }
  // An unknown length comes back as a negative number and is not stored.
  if (double d = Mix_MusicDuration(music_); d > 0) musicClip_->SetDuration(d);
  Mix_VolumeMusic(MixerVolume(volume));
  if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
    LogWarning("Sound \"{0}\" cannot start: {1}", musicClip_->Name(), Mix_GetError());
    StopMusic(owner);
    return false;
  }
  if (paused_) Mix_PauseMusic();
  return true;
}

void AudioSystem::StopMusic(AudioSource* owner) {
  // Only the current owner can stop the stream, so a late call from a source that lost it does not
  // cut its successor. A null owner is ignored too, which StartMusic relies on for the first play.
  if (!owner || owner != musicOwner_) return;
  if (music_) {
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
  }
  music_ = nullptr;
  musicClip_.reset();
  musicOwner_ = nullptr;
}

void AudioSystem::SetMusicVolume(AudioSource* owner, float volume) {
  if (owner == musicOwner_ && music_) Mix_VolumeMusic(MixerVolume(volume));
}

bool AudioSystem::MusicPlaying(const AudioSource* owner) const {
  return owner == musicOwner_ && music_ && Mix_PlayingMusic();
}

AudioSystem::ChannelState AudioSystem::ChannelOf(const AudioSource& source) const {
  ChannelState st;
  st.Channel = source.Channel();
  if (st.Channel < 0) return st;
  st.Kind = source.Kind;
  if (GameObject* go = source.GetGameObject()) st.Source = go->Path();
  if (auto& clip = source.Clip()) {
    st.Clip = clip->Name();
    st.Folder = clip->Folder();
  }
  st.Loop = source.loopingNow_;
  st.Playing = source.IsPlaying();
  if (open_) {
    // Music does not run on the source's numbered channel, so the owner is checked against the
    // stream instead.
    if (&source == musicOwner_) {
      st.MixerPlaying = MusicPlaying(&source);
    } else if (st.Channel < allocated_) {
      st.MixerPlaying = Mix_Playing(st.Channel) != 0;
    }
  }
  st.Paused = paused_ && st.Playing;
  st.Muted = IsMuted(source.Kind);
  st.Volume = source.Volume();
  return st;
}

std::vector<AudioSystem::ChannelState> AudioSystem::Channels() const {
  std::vector<ChannelState> out;
  for (AudioSource* s : channels_) {
    if (s) out.push_back(ChannelOf(*s));
  }
  return out;
}

}  // namespace platform
