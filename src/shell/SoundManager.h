#pragma once
#include <map>
#include <memory>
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
  using ClipPtr = std::shared_ptr<platform::AudioClip>;

  Handle<platform::AudioSource> BackgroundAudio;
  Handle<platform::AudioSource> RepeatAudioSource;
  std::vector<Handle<platform::AudioSource>> AudioSources;
  std::string Path = "sound";
  // The build's list of the sounds it makes (an asset file, sound/sounds.json: {"<Folder>":
  // ["<Name>", ...]}, each folder named after its SoundType): every sound in it is loaded. Empty:
  // only the Holders.
  std::string Manifest;
  std::vector<SoundHolder> Holders;

  void Awake() override;
  // Builds the clip maps and loads the holders (once; later calls do nothing).
  void Init();
  void LoadHolders();
  // The holders a manifest's text lists; false (logged, nothing added) when it is not one.
  static bool ReadManifest(const std::string& text, const std::string& fileName,
                           std::vector<SoundHolder>& holders);
  // Makes effect channels up to the set number (audio.effectChannels) when fewer are wired.
  void AddMissingChannels();
  // The clip at "<path>/<folder>/<soundName>", or null.
  static ClipPtr LoadSound(const std::string& path, const std::string& folder,
                           const std::string& soundName);
  // Starts `clip` on `source`, cutting what it played; a null clip changes nothing.
  static void SetAndPlay(platform::AudioSource* source, const ClipPtr& clip);

  // Background plays on the background channel, Random a random Random clip there; UI and Farm
  // on effect channel `sourceIndex`, or the repeat channel for -1.
  void Play(SoundType type, const std::string& soundName, int sourceIndex);
  // Stops a channel and clears its clip. Random does nothing (stop Background instead).
  void Stop(SoundType type, int sourceIndex);

  // The loaded clip of that type and name, or null.
  ClipPtr Clip(SoundType type, const std::string& soundName) const;
  size_t ClipCount(SoundType type) const;

  static void Describe(Schema<SoundManager>& s);

 private:
  // Effect channel `index`, or the repeat channel for -1 when `allowRepeat`; null (logged)
  // when the index is past the channels.
  platform::AudioSource* EffectChannel(SoundType type, int index, bool allowRepeat) const;

  std::map<SoundType, std::map<std::string, ClipPtr>> clips_;
  bool initialised_ = false;
};

}  // namespace farm
