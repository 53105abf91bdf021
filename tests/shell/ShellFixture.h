#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "shell/BorderFit.h"
#include "shell/GeneralSettings.h"
#include "shell/SoundManager.h"
#include "support/EngineFixture.h"

namespace farm::testing {

// The header of an empty WAV file: enough for a clip to load without an audio device.
inline std::string EmptyWav() {
  std::string h = "RIFF";
  h += std::string("\x24\0\0\0", 4);
  h += "WAVEfmt ";
  h += std::string("\x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 20);
  h += "data";
  h += std::string(4, '\0');
  return h;
}

// A scene of its own per test (not live until GoLive) over an asset folder of its own.
class ShellTest : public EngineFixture {
 protected:
  ShellTest() {
    Random::Seed(7);
    SetAssetRoot(assets_.Path());
  }

  // A main camera at (x, 0, -10) with the given view half-height.
  Camera* MakeCamera(float x = 0, float orthoSize = 1) {
    GameObject* g = Make("Main Camera", nullptr, false);
    g->GetTransform().SetPosition({x, 0, -10});
    auto* camera = g->AddComponent<Camera>();
    camera->OrthographicSize = orthoSize;
    g->SetActive(true);
    return camera;
  }

  // Writes an empty clip for each name under <asset root>/sound/<folder>/.
  void WriteClips(const std::string& folder, const std::vector<std::string>& names) {
    for (auto& n : names) assets_.Write("sound/" + folder + "/" + n + ".wav", EmptyWav());
  }

  // A sound manager on an object "Sound" with a background, a repeat and `effects` effect
  // channels as children, loading `holders` when it wakes. The scene must be live.
  SoundManager* MakeSoundManager(std::vector<SoundHolder> holders, int effects = 5) {
    GameObject* root = Make("Sound", nullptr, false);
    auto* sm = root->AddComponent<SoundManager>();
    sm->Path = "sound";
    sm->Holders = std::move(holders);
    auto channel = [&](const std::string& name, AudioKind kind) {
      GameObject* g = Make(name, root);
      auto* source = g->AddComponent<AudioSource>();
      source->Kind = kind;
      return Handle<AudioSource>(source);
    };
    sm->BackgroundAudio = channel("Background", AudioKind::Background);
    sm->RepeatAudioSource = channel("Repeat", AudioKind::Repeat);
    for (int i = 0; i < effects; ++i) {
      sm->AudioSources.push_back(channel("Effect" + std::to_string(i), AudioKind::Effect));
    }
    root->SetActive(true);
    return sm;
  }
  // The name of the clip a channel holds, or "" when it holds none.
  static std::string ClipOn(const Handle<AudioSource>& source) {
    const auto& clip = source->Clip();
    return clip ? clip->Name() : std::string();
  }

  ScratchFolder assets_{"shell"};
};

}  // namespace farm::testing

#include "support/CaseNames.h"
