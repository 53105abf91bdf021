#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioKind.h"
#include "platform/core/Component.h"

namespace platform {

// One audio channel. Play(clip) cuts whatever the channel played before; Stop() also clears the
// clip. Background and Repeat channels always loop; Loop makes an Effect channel loop too.
// Background sources stream their clip as music (one stream at a time: a second background
// source that plays takes the stream over). The volume comes from the settings of the kind
// unless the source sets its own.
class AudioSource : public Component {
 public:
  AudioKind Kind = AudioKind::Effect;
  bool Loop = false;

  ~AudioSource() override;

  // Starts `clip` from its beginning; a null clip changes nothing. Returns whether it started
  // (an inactive or disabled source keeps the clip but does not play).
  bool Play(std::shared_ptr<AudioClip> clip);
  // Stops and clears the clip.
  void Stop();
  bool IsPlaying() const;
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  bool Loops() const { return Loop || Kind != AudioKind::Effect; }

  // 0..1: the source's own volume, or the settings volume of its kind.
  float Volume() const;
  void SetVolume(float volume);
  void UseKindVolume();
  // What the mixer plays it at: Volume(), or 0 while its kind is muted.
  float EffectiveVolume() const;
  bool HasOwnVolume() const { return volume_ >= 0; }

  // The mixer channel this source uses; -1 before its first play.
  int Channel() const { return channel_; }

  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(Schema<AudioSource>& s);

 private:
  friend class AudioSystem;
  void Halt();
  void ApplyVolume();
  void MusicTaken();  // another background source took the music stream

  std::shared_ptr<AudioClip> clip_;
  float volume_ = -1;  // below 0: the kind's volume
  int channel_ = -1;
  bool playing_ = false;
  bool loopingNow_ = false;
  double startedAt_ = 0;
};

}  // namespace platform
