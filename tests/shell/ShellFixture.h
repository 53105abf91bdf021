#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include "support/LogRecorder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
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

namespace farm::testing {

using LogLines = platform::testsupport::LogRecorder;

// A fresh folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "farm-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }

 private:
  std::string path_;
};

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

// A scene of its own per test, a fresh clock and the shared settings at their start values.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    Time::Reset();
    Random::Seed(7);
    GeneralSettings::ResetForTests();
    BorderFit::PositionX = 0;
    Camera::SetScreenSize(1920, 1080);
    SetAssetRoot(assets_.Path());
    AudioClip::ClearCache();
    scene_ = std::make_unique<Scene>();
  }
  ~ShellTest() override {
    scene_.reset();
    AudioClip::ClearCache();
    MainThread::RunQueued();
    Time::Reset();
    GeneralSettings::ResetForTests();
    BorderFit::PositionX = 0;
  }

  Scene& scene() { return *scene_; }
  // From now on new objects are activated at once.
  void GoLive() { scene_->Go(); }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    auto g = std::make_unique<GameObject>(name);
    g->SetActive(active);
    return scene_->Adopt(std::move(g), parent);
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

  void Frame(double dt = 1.0 / 60.0) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frames of `dt` until `seconds` of game time have passed since the call.
  void RunFor(double seconds, double dt = 1.0 / 60.0) {
    double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) Frame(dt);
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

  TempFolder assets_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace farm::testing

#include "support/CaseNames.h"
