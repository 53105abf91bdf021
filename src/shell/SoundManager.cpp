/*
 * Loads sound clips into maps keyed by type and name, then plays and stops them on a background
 * channel, a repeat channel and indexed effect channels. Init runs once, from Awake or from the
 * first Play, and gathers the manifest's entries and the scene's own Holders into the one set of
 * maps that Play and the lookups read. Missing clips and channels are logged and skipped, so a bad
 * entry costs its own sound and not the rest.
 */
#include "shell/SoundManager.h"

#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/AssetFile.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(SoundManager);

void SoundHolder::Describe(Schema<SoundHolder>& s) {
  s.Field("Folder", &SoundHolder::Folder)
      .Field("Type", &SoundHolder::Type)
      .Field("Sounds", &SoundHolder::Sounds);
}

void SoundManager::Describe(Schema<SoundManager>& s) {
  s.Field("BackgroundAudio", &SoundManager::BackgroundAudio).Required();
  s.Field("RepeatAudioSource", &SoundManager::RepeatAudioSource).Required();
  // Callers address these by position, so the order of the wired sources matters.
  s.Field("AudioSources", &SoundManager::AudioSources).Required().MinLength(5);
  s.Field("Path", &SoundManager::Path);
  s.Field("Manifest", &SoundManager::Manifest);
  s.Field("Holders", &SoundManager::Holders);
  s.Method("Init", &SoundManager::Init);
}

// Channels are topped up here and not in Init, so a Play that comes before Awake finds the clips
// loaded but only the wired channels.
void SoundManager::Awake() {
  Init();
  AddMissingChannels();
}

// The game plays on effect channels 0 to audio.effectChannels - 1; channels the scene does not
// wire are made as children, so no sound is dropped for want of one.
void SoundManager::AddMissingChannels() {
  const int wanted = platform::AudioSystem::EffectChannelCount();
  const int wired = static_cast<int>(AudioSources.size());
  if (wired >= wanted) return;
  LogInfo("SoundManager: {0} effect channels wired, {1} set: adding {2}", wired, wanted,
          wanted - wired);
  Scene* scene = Owner().GetScene();
  // Numbering goes on from the wired count, so a channel's name matches its index when the wired
  // ones fill the lower places: with 5 wired and 8 wanted, Effect5 to Effect7 are added at indexes
  // 5 to 7.
  for (int i = wired; i < wanted; ++i) {
    GameObject* g = scene ? scene->CreateObject("Effect" + std::to_string(i), &Owner()) : nullptr;
    if (!g) return;
    auto* source = g->AddComponent<platform::AudioSource>();
    source->Kind = platform::AudioKind::Effect;
    AudioSources.push_back(Handle<platform::AudioSource>(source));
  }
}

void SoundManager::Init() {
  if (initialised_) return;
  // Set before loading, so a failed load is not tried again by later Play calls.
  initialised_ = true;
  for (SoundType type :
       {SoundType::UI, SoundType::Background, SoundType::Random, SoundType::Farm}) {
    // Indexing creates an empty map, so each type has an entry even when no clip of it loads.
    clips_[type];
  }
  LoadHolders();
}

bool SoundManager::ReadManifest(const std::string& text, const std::string& fileName,
                                std::vector<SoundHolder>& holders) {
  // The arguments turn exceptions off and let comments in the text pass. Malformed text gives a
  // discarded value, which is not an object and so fails the next check.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
  if (!doc.is_object()) {
    LogError("{0}: expected {\"<Folder>\": [\"<Name>\", ...]}", fileName);
    return false;
  }
  std::vector<SoundHolder> read;
  for (auto& [folder, names] : doc.items()) {
    SoundHolder holder;
    holder.Folder = folder;
    bool known = false;
    for (SoundType type :
         {SoundType::UI, SoundType::Background, SoundType::Random, SoundType::Farm}) {
      // The folder key decides the type by exact, case-sensitive match with the registered enum
      // name: "Farm" is accepted, "farm" makes the whole manifest fail.
      if (EnumName(type) == folder) {
        holder.Type = type;
        known = true;
      }
    }
    if (!known || !names.is_array()) {
      LogError("{0}: /{1}: expected a list of the names of a sound type's folder", fileName,
               folder);
      return false;
    }
    for (auto& name : names) {
      if (!name.is_string()) {
        LogError("{0}: /{1}: expected sound names", fileName, folder);
        return false;
      }
      holder.Sounds.push_back(name.get<std::string>());
    }
    read.push_back(std::move(holder));
  }
  // Entries are collected in a local list and appended only after the last one passes, so a
  // manifest with one bad folder leaves the caller's list untouched.
  holders.insert(holders.end(), read.begin(), read.end());
  return true;
}

void SoundManager::LoadHolders() {
  std::vector<SoundHolder> holders;
  if (!Manifest.empty()) {
    std::string why;
    if (auto text = ReadAssetFile(Manifest, &why)) {
      // The result can be ignored because a refused manifest adds nothing; the scene's Holders are
      // still loaded below.
      ReadManifest(*text, Manifest, holders);
    } else {
      LogError("SoundManager: cannot read the sound manifest '{0}': {1}", Manifest, why);
    }
  }
  // The scene's Holders come after the manifest, and the first clip of a name wins, so a manifest
  // sound takes precedence over a holder's sound of the same type and name.
  holders.insert(holders.end(), Holders.begin(), Holders.end());
  for (const SoundHolder& holder : holders) {
    auto& byName = clips_[holder.Type];
    for (const std::string& name : holder.Sounds) {
      ClipPtr clip = LoadSound(Path, holder.Folder, name);
      if (!clip) {
        LogWarning("Sound with name: \"{0}\" and path: \"{1}\"", name, holder.Folder);
        continue;
      }
      // Names are unique per type, not per folder: two holders of one type that both list the same
      // name keep only the first clip that loaded.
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
  // An empty part is left out together with its slash: "sound" and "UI" give "sound/UI", while an
  // empty path gives just "UI".
  std::string dir = path.empty() ? folder : folder.empty() ? path : path + "/" + folder;
  return platform::AudioClip::Load(dir, soundName);
}

void SoundManager::SetAndPlay(platform::AudioSource* source, const ClipPtr& clip) {
  if (!source || !clip) return;
  source->Play(clip);
}

platform::AudioSource* SoundManager::EffectChannel(SoundType type, int index,
                                                   bool allowRepeat) const {
  // Tested before the range check, which would otherwise refuse -1. Where repeating is not
  // allowed, -1 falls through to the warning and null.
  if (index == -1 && allowRepeat) return RepeatAudioSource.Get();
  if (index < 0 || index >= static_cast<int>(AudioSources.size())) {
    LogWarning("SoundManager: no channel {0} for {1} sounds ({2} channels)", index, EnumName(type),
               AudioSources.size());
    return nullptr;
  }
  return AudioSources[static_cast<size_t>(index)].Get();
}

void SoundManager::Play(SoundType type, const std::string& soundName, int sourceIndex) {
  // Lets a sound be asked for before this component has woken.
  Init();
  auto& byName = clips_[type];
  if (type == SoundType::Random) {
    // The name and index are not used: any Random clip, on the background channel.
    if (byName.empty()) {
      LogWarning("SoundManager: no Random sounds to play");
      return;
    }
    auto it = byName.begin();
    // Map iterators cannot jump, so the draw is walked from the start in name order: with three
    // clips, a draw of 2 gives the third name.
    std::advance(it, Random::Range(0, static_cast<int>(byName.size())));
    SetAndPlay(BackgroundAudio.Get(), it->second);
    return;
  }
  ClipPtr clip;
  if (auto it = byName.find(soundName); it != byName.end()) {
    clip = it->second;
  } else {
    LogWarning("Clip with name \" {0} \" not found)", soundName);
  }
  // An unknown name ends here, before a channel is chosen, so whatever is playing goes on
  // undisturbed.
  if (!clip) return;
  platform::AudioSource* source = type == SoundType::Background
                                      ? BackgroundAudio.Get()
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
      // UI sounds are stopped by effect channel index only; -1 gives a warning and leaves the
      // repeat channel playing.
      source = EffectChannel(type, sourceIndex, false);
      break;
    case SoundType::Background:
      source = BackgroundAudio.Get();
      break;
    case SoundType::Random:
      return;
  }
  if (source) source->Stop();
}

// Uses find and not indexing, so a lookup adds no entries. It does not call Init either: before
// the clips are loaded the answer is null.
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
