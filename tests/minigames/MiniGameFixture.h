#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "platform/app/App.h"
#include "platform/app/AppModule.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/sdk/ads/BannerAdsSdk.h"
#include "platform/sdk/ads/MediationAdsSdk.h"
#include "platform/sdk/ads/TestAdNetwork.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/MiniGameList.h"

namespace farm {
inline void PrintTo(const MiniGameEntry& entry, std::ostream* os) { *os << entry.Game; }
}  // namespace farm

namespace farm::testing {

// The built asset tree the games run from: FARM_ASSETS, else the build's.
inline std::string GameAssets() {
  const char* assets = std::getenv("FARM_ASSETS");
  return assets ? assets : FARM_TEST_ASSETS;
}

// The mini-games of the real list, in its order.
inline std::vector<MiniGameEntry> ListedMiniGames() {
  std::ifstream in(std::filesystem::path(GameAssets()) / MiniGameList::DefaultFile);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  MiniGameList::Parse(text.str(), MiniGameList::DefaultFile, entries, errors);
  return entries;
}

// What a mini-game's objects look like at one moment: its objects counted by their path under
// the root (copies keep their template's name, so piling copies raise a count) with their own
// active flags, the colliders that are on, each stage's progress, routines still owned by
// components of inactive objects, and the input block.
struct GameSnapshot {
  std::map<std::string, int> objects;
  std::map<std::string, bool> activeSelf;  // of objects whose path is their own
  std::set<std::string> collidersOn;
  std::vector<int> progress;
  std::vector<std::string> routinesOnInactive;
  bool inputBlocked = false;
};

// Watches the game root of one run, at the end of every frame: a snapshot when a level starts
// (the root has just been shown and reset), one when it ends (hidden and reset again), and the
// input block once the fade that opened a level has cleared (and any hold the game keeps on
// purpose, such as a vehicle driving in under the block, has been let go).
class GameWatch {
 public:
  std::string root;
  std::vector<GameSnapshot> starts, ends;
  std::vector<bool> blockedAfterOpening;
  bool blockedAtTheEnd = false;

  static GameWatch*& Current() {
    static GameWatch* current = nullptr;
    return current;
  }

  void EndOfFrame(platform::Scene& scene) {
    platform::GameObject* g = scene.Find(root);
    const bool active = g && g->ActiveInHierarchy();
    if (active && !wasActive_) {
      starts.push_back(Take(*g));
      waitingForFade_ = true;
    } else if (!active && wasActive_ && g) {
      ends.push_back(Take(*g));
    }
    if (active && waitingForFade_) {
      Fade* fade = scene.FindObjectOfType<Fade>();
      platform::GameObject* blocker = fade ? fade->RaycastBlock.Get() : nullptr;
      if ((!blocker || !blocker->ActiveSelf()) && !GameManager::IsInputHeld()) {
        waitingForFade_ = false;
        blockedAfterOpening.push_back(GameManager::IsBlockInput());
      }
    }
    wasActive_ = active;
    blockedAtTheEnd = GameManager::IsBlockInput();
  }

  static GameSnapshot Take(platform::GameObject& root) {
    GameSnapshot s;
    s.inputBlocked = GameManager::IsBlockInput();
    if (auto* manager = root.GetComponent<BaseSceneManager>()) {
      for (const SceneStage& stage : manager->Stages) s.progress.push_back(stage.CurrentProgress);
    }
    std::function<void(platform::GameObject&, const std::string&)> walk =
        [&](platform::GameObject& g, const std::string& path) {
          if (g.IsDestroyed()) return;
          if (++s.objects[path] == 1) {
            s.activeSelf[path] = g.ActiveSelf();
          } else {
            s.activeSelf.erase(path);
          }
          for (auto& c : g.Components()) {
            if (auto* collider = dynamic_cast<platform::Collider2D*>(c.get());
                collider && collider->Enabled()) {
              s.collidersOn.insert(path + "#" + c->TypeName());
            }
            if (!g.ActiveInHierarchy() && c->RoutineCount() > 0) {
              s.routinesOnInactive.push_back(path + "#" + c->TypeName() + ": " +
                                             std::to_string(c->RoutineCount()));
            }
          }
          for (auto& child : g.Children()) walk(*child, path + "/" + child->Name);
        };
    walk(root, root.Name);
    return s;
  }

 private:
  bool wasActive_ = false;
  bool waitingForFade_ = false;
};

// Hooks the current watch into every scene the app makes.
class GameWatchModule : public platform::AppModule {
 public:
  const char* Name() const override { return "test-game-watch"; }
  int Order() const override { return 1000; }
  bool SceneCreated(platform::Scene& scene, std::string&) override {
    platform::Scene* s = &scene;
    scene.AddPhaseHook(platform::FramePhase::EndOfFrame, [s] {
      if (GameWatch* w = GameWatch::Current()) w->EndOfFrame(*s);
    });
    return true;
  }
};

// The generic fixture of a listed mini-game: the real game scene (the shell, the hub and that
// game only, loaded at the start and kept, so the second level plays on the objects of the
// first) runs headless with the game's play script tests/e2e/<game>.script, which plays two
// levels by pointer from the title. Then the reset is checked: no copies piling up, no collider
// left off that was on, nothing shown or hidden unlike the first time, every stage counter back
// at 0, no routine left on inactive objects, and
// input free once each level's opening fade has cleared and at the end.
class MiniGameFixture : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    GameWatch watch;
    std::string folder;  // screenshots land in <folder>/shots
  };

  // Plays `entry`'s play script; extra command-line flags may follow.
  Run Play(const MiniGameEntry& entry, const std::vector<std::string>& extra = {}) {
    namespace fs = std::filesystem;
    Run run;
    run.watch.root = entry.Root;
    const fs::path script = fs::path(FARM_SOURCE_DIR) / "tests/e2e" / (entry.Game + ".script");
    EXPECT_TRUE(fs::exists(script)) << "a listed mini-game has a play script: " << script;
    if (!fs::exists(script)) return run;
    run.folder =
        (fs::temp_directory_path() / ("farm-game-" + entry.Game + "-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(run.folder);
    fs::create_directories(fs::path(run.folder) / "shots");
    fs::create_directories(fs::path(run.folder) / "data");
    std::vector<std::string> args = {"farm",       "--headless",
                                     "--assets",   GameAssets(),
                                     "--data-dir", run.folder + "/data",
                                     "--script",   script.string(),
                                     "--seed",     "1",
                                     "--set",      "shell.eagerMiniGames=true",
                                     "--set",      "shell.miniGames=[\"" + entry.Game + "\"]"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const fs::path cwd = fs::current_path();
    fs::current_path(run.folder);
    GameWatch::Current() = &run.watch;
    // Each run gets a test ad network of its own, as a new process would: the built-in one keeps
    // its started state and its ad objects from a run before.
    platform::TestAdNetwork ads;
    platform::BannerAdsSdk::SetInstance(&ads);
    platform::MediationAdsSdk::SetInstance(&ads);
    run.exitCode = platform::App::Main(static_cast<int>(argv.size()), argv.data());
    platform::BannerAdsSdk::SetInstance(nullptr);
    platform::MediationAdsSdk::SetInstance(nullptr);
    GameWatch::Current() = nullptr;
    fs::current_path(cwd);
    return run;
  }

  // The checks of the reset after two levels of `run`.
  static void ExpectTwoLevelsAndAClearReset(const Run& run) {
    const GameWatch& w = run.watch;
    EXPECT_EQ(run.exitCode, 0) << "the play script runs to its end";
    ASSERT_GE(w.starts.size(), 2u) << "two levels played";
    ASSERT_GE(w.ends.size(), 2u) << "two levels ended";
    const GameSnapshot& first = w.starts[0];
    const GameSnapshot& second = w.starts[1];
    const GameSnapshot& after = w.ends[1];
    for (const auto* s : {&second, &after}) {
      const char* when = s == &second ? "when the second level starts" : "after the second level";
      for (const auto& [path, count] : first.objects) {
        auto it = s->objects.find(path);
        EXPECT_EQ(it == s->objects.end() ? 0 : it->second, count) << path << ", " << when;
      }
      for (const auto& [path, count] : s->objects) {
        if (!first.objects.count(path)) ADD_FAILURE() << path << " is new " << when;
      }
    }
    for (const auto& [path, active] : first.activeSelf) {
      auto it = second.activeSelf.find(path);
      if (it != second.activeSelf.end() && it->second != active) {
        ADD_FAILURE() << path << " is " << (it->second ? "shown" : "hidden")
                      << " when the second level starts, unlike the first";
      }
    }
    for (const std::string& collider : first.collidersOn) {
      EXPECT_TRUE(second.collidersOn.count(collider))
          << collider << " is off when the second level starts";
    }
    for (const auto* s : {&w.ends[0], &second, &after}) {
      for (size_t i = 0; i < s->progress.size(); ++i) {
        EXPECT_EQ(s->progress[i], 0) << "stage " << i + 1 << "'s counter after a reset";
      }
      for (const std::string& r : s->routinesOnInactive) {
        ADD_FAILURE() << "a routine runs on an inactive object: " << r;
      }
    }
    ASSERT_GE(w.blockedAfterOpening.size(), 2u);
    for (size_t i = 0; i < w.blockedAfterOpening.size(); ++i) {
      EXPECT_FALSE(w.blockedAfterOpening[i]) << "input free once level " << i + 1 << " opened";
    }
    EXPECT_FALSE(w.blockedAtTheEnd) << "input free at the end";
  }
};

}  // namespace farm::testing
