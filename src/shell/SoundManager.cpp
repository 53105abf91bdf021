#include "shell/SoundManager.h"

#include <iterator>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(SoundManager);

void SoundHolder::Describe(Schema<SoundHolder>& s) {
  s.Field("Folder", &SoundHolder::Folder)
      .Field("Type", &SoundHolder::Type)
      .Field("Sounds", &SoundHolder::Sounds);
}

void SoundManager::Describe(Schema<SoundManager>& s) {
  s.Field("BackgroundAudio", &SoundManager::BackgroundAudio)
      .Field("RepeatAudioSource", &SoundManager::RepeatAudioSource)
      .Field("AudioSources", &SoundManager::AudioSources)
      .Field("Path", &SoundManager::Path)
      .Field("Holders", &SoundManager::Holders)
      .Method("Init", &SoundManager::Init);
}

void SoundManager::Awake() { Init(); }

void SoundManager::Init() {
  if (initialised_) return;
  initialised_ = true;
  for (SoundType type :
       {SoundType::UI, SoundType::Background, SoundType::Random, SoundType::Farm}) {
    clips_[type];
  }
  LoadHolders();
}

void SoundManager::LoadHolders() {
  for (const SoundHolder& holder : Holders) {
    auto& byName = clips_[holder.Type];
    for (const std::string& name : holder.Sounds) {
      ClipPtr clip = LoadSound(Path, holder.Folder, name);
      if (!clip) {
        LogWarning("Sound with name: \"{0}\" and path: \"{1}\"", name, holder.Folder);
        continue;
      }
      if (byName.count(name)) {
        LogWarning("Sound with name: {0} already added", name);
        continue;
      }
      byName.emplace(name, std::move(clip));
    }
  }
}

SoundManager::ClipPtr SoundManager::LoadSound(const std::string& path, const std::string& folder,
                                              const std::string& soundName) {
  std::string dir = path.empty() ? folder : folder.empty() ? path : path + "/" + folder;
  return platform::AudioClip::Load(dir, soundName);
}

void SoundManager::SetAndPlay(platform::AudioSource* source, const ClipPtr& clip) {
  if (!source || !clip) return;
  source->Play(clip);
}

platform::AudioSource* SoundManager::Channel(const Handle<platform::AudioSource>& handle,
                                             const char* what) const {
  platform::AudioSource* source = handle.Get();
  if (!source) LogWarning("SoundManager: no {0} channel", what);
  return source;
}

platform::AudioSource* SoundManager::EffectChannel(SoundType type, int index,
                                                   bool allowRepeat) const {
  if (index == -1 && allowRepeat) return Channel(RepeatAudioSource, "repeat");
  if (index < 0 || index >= static_cast<int>(AudioSources.size())) {
    LogWarning("SoundManager: no channel {0} for {1} sounds ({2} channels)", index, EnumName(type),
               AudioSources.size());
    return nullptr;
  }
  platform::AudioSource* source = AudioSources[static_cast<size_t>(index)].Get();
  if (!source) LogWarning("SoundManager: channel {0} is missing", index);
  return source;
}

void SoundManager::Play(SoundType type, const std::string& soundName, int sourceIndex) {
  Init();
  auto& byName = clips_[type];
  if (type == SoundType::Random) {
    // The name and index are not used: any Random clip, on the background channel.
    if (byName.empty()) {
      LogWarning("SoundManager: no Random sounds to play");
      return;
    }
    auto it = byName.begin();
    std::advance(it, Random::Range(0, static_cast<int>(byName.size())));
    SetAndPlay(Channel(BackgroundAudio, "background"), it->second);
    return;
  }
  ClipPtr clip;
  if (auto it = byName.find(soundName); it != byName.end()) {
    clip = it->second;
  } else {
    LogWarning("Clip with name \" {0} \" not found)", soundName);
  }
  if (!clip) return;
  platform::AudioSource* source = type == SoundType::Background
                                      ? Channel(BackgroundAudio, "background")
                                      : EffectChannel(type, sourceIndex, true);
  SetAndPlay(source, clip);
}

void SoundManager::Stop(SoundType type, int sourceIndex) {
  platform::AudioSource* source = nullptr;
  switch (type) {
    case SoundType::Farm:
      source = EffectChannel(type, sourceIndex, true);
      break;
    case SoundType::UI:
      source = EffectChannel(type, sourceIndex, false);
      break;
    case SoundType::Background:
      source = Channel(BackgroundAudio, "background");
      break;
    case SoundType::Random:
      return;
  }
  if (source) source->Stop();
}

SoundManager::ClipPtr SoundManager::Clip(SoundType type, const std::string& soundName) const {
  auto t = clips_.find(type);
  if (t == clips_.end()) return nullptr;
  auto it = t->second.find(soundName);
  return it == t->second.end() ? nullptr : it->second;
}

size_t SoundManager::ClipCount(SoundType type) const {
  auto t = clips_.find(type);
  return t == clips_.end() ? 0 : t->second.size();
}

}  // namespace farm
