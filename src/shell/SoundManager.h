#pragma once
#include <map>
#include <string>
#include <vector>

#include "shell/SharedTypes.h"

namespace platform {
class AudioSource;
class AudioClip;
}  // namespace platform

namespace farm {

// What to load: clips of one type from one folder.
struct SoundHolder {
  std::string Folder;
  SoundType Type = SoundType::Farm;
  std::vector<std::string> Sounds;
  static void Describe(Schema<SoundHolder>& s);
};

// Loads every clip once, keyed by type and name, and plays them on the background channel, the
// repeat (looping) channel and the effect channels.
class SoundManager : public Component {
 public:
  Handle<platform::AudioSource> BackgroundAudio;
  Handle<platform::AudioSource> RepeatAudioSource;
  std::vector<Handle<platform::AudioSource>> AudioSources;
  std::string Path = "sound";
  std::vector<SoundHolder> Holders;

  void Awake() override;
  void Init();
  void LoadHolders();
  void Play(SoundType type, const std::string& soundName, int sourceIndex);
  void Stop(SoundType type, int sourceIndex);

  static void Describe(Schema<SoundManager>& s);

 private:
  std::map<SoundType, std::map<std::string, platform::AudioClip*>> clips_;
  bool initialised_ = false;
};

}  // namespace farm
