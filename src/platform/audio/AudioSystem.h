#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioKind.h"

struct _Mix_Music;

namespace platform {

class AudioClip;
class AudioSource;

// The mixer device and its channels: one mixer channel per AudioSource, the one music stream for
// background sources, pause with the app. Without a device (none present, or not opened) every
// source keeps its state as if it played, so headless runs and tests see the same channels.
class AudioSystem {
 public:
  static AudioSystem& Instance();

  // Opens the device with the "audio.mixer.*" settings. On failure the system stays silent and
  // `error` says why.
  bool Open(std::string* error = nullptr);
  // Halts everything, frees decoded samples and closes the device.
  void Close();
  bool DeviceOpen() const { return open_; }

  // The app went to the background (true) or came back (false): every channel and the music
  // pause, and playback clocks stand still.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // Silences every source of a kind (the player's music or sounds switch) at once and until
  // unmuted; sources keep playing, so what the game plays and when stays the same.
  void SetMuted(AudioKind kind, bool muted);
  bool IsMuted(AudioKind kind) const;

  // Seconds of playback time: real time (the fixed step when headless) minus time spent paused.
  double Clock() const;

  // Settings: the volume of each kind ("audio.volume.<kind>", 0..1) and the number of effect
  // channels a sound manager should set up ("audio.effectChannels").
  static float KindVolume(AudioKind kind);
  static int EffectChannelCount();

  // What each channel plays, for tests and tools; in channel order.
  struct ChannelState {
    int Channel = -1;
    AudioKind Kind = AudioKind::Effect;
    std::string Source;  // path of the source's object
    std::string Clip;    // clip name, empty when none
    std::string Folder;
    bool Loop = false;
    bool Playing = false;       // the source's view (its clock)
    bool MixerPlaying = false;  // the device's view; false without a device
    bool Paused = false;
    bool Muted = false;  // its kind is muted: the mixer plays it at 0
    float Volume = 0;    // the source's volume (muting does not change it)
  };
  std::vector<ChannelState> Channels() const;
  // The state of one channel, or of none (Channel == -1).
  ChannelState ChannelOf(const AudioSource& source) const;

 private:
  friend class AudioSource;
  AudioSystem() = default;

  int Acquire(AudioSource* source);
  void Release(AudioSource* source, int channel);
  void Grow(int count);
  // The music stream: started for `owner` (cutting another owner's), stopped, volume.
  bool StartMusic(AudioSource* owner, std::shared_ptr<AudioClip> clip, bool loop, float volume);
  void StopMusic(AudioSource* owner);
  void SetMusicVolume(AudioSource* owner, float volume);
  bool MusicPlaying(const AudioSource* owner) const;

  bool open_ = false;
  bool initedAudio_ = false;
  bool paused_ = false;
  bool muted_[3] = {false, false, false};  // by AudioKind
  double pausedAt_ = 0;
  double pausedTotal_ = 0;
  int frequency_ = 0;
  int outChannels_ = 0;
  int bytesPerSample_ = 0;
  int allocated_ = 0;
  std::vector<AudioSource*> channels_;  // index = mixer channel; null = free
  _Mix_Music* music_ = nullptr;
  std::shared_ptr<AudioClip> musicClip_;  // its bytes back the stream
  AudioSource* musicOwner_ = nullptr;
};

}  // namespace platform
