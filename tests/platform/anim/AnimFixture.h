/*
 * Gives the animation tests a running scene, a known set of sprites and a component that records
 * event calls. AnimTest prepares these in its constructor, so a test can add objects and step
 * frames straight away. Its Controller and Clip helpers turn JSON text into the shared objects
 * that animators and clip players use, and record a test failure with the described errors if the
 * text is wrong. The sprite manifest has to be loaded before clips are parsed, because the parser
 * rejects sprite names it does not know.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace platform::animtest {

using platform::testing::EngineFixture;
using platform::testing::LogRecorder;

// Records the calls animation events make on it ("Hit", "Count 3", "Say hello").
class AnimProbe : public Component {
 public:
  // In the order the calls were made; tests compare the whole list, so a call too many or out of
  // order fails too.
  std::vector<std::string> Calls;
  void Hit() { Calls.push_back("Hit"); }
  void Count(int n) { Calls.push_back("Count " + std::to_string(n)); }
  void Say(std::string s) { Calls.push_back("Say " + s); }
  // Events find methods by these strings. A name not listed here, such as "Jump", has no receiver
  // and is only logged.
  static void Describe(Schema<AnimProbe>& s) {
    s.Method("Hit", &AnimProbe::Hit)
        .Method("Count", &AnimProbe::Count)
        .Method("Say", &AnimProbe::Say);
  }
};

// The sprites the tests and the example files name.
inline const char* kTestManifest = R"({
  "ppu": 100,
  "sprites": {
    "test/still": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "test/walk_01": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "test/walk_02": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "test/walk_03": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "test/walk_04": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/hand": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_01": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_02": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_03": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_04": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_hide_01": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_hide_02": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/mole_hide_03": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/earth_01": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/earth_02": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/earth_03": {"image": "art/t.png", "rect": [0, 0, 10, 10]},
    "carrots/earth_04": {"image": "art/t.png", "rect": [0, 0, 10, 10]}
  },
  "sequences": {
    "test/walk": ["test/walk_01", "test/walk_02", "test/walk_03", "test/walk_04"],
    "carrots/mole": ["carrots/mole_01", "carrots/mole_02", "carrots/mole_03", "carrots/mole_04"],
    "carrots/mole_hide": ["carrots/mole_hide_01", "carrots/mole_hide_02", "carrots/mole_hide_03"],
    "carrots/earth": ["carrots/earth_01", "carrots/earth_02", "carrots/earth_03",
                      "carrots/earth_04"]
  }
})";

// A live scene with the animation phase, the test sprites and the built asset tree; frames of
// 1/8 s so that times add up exactly.
class AnimTest : public EngineFixture {
 protected:
  // A power of two, so sums carry no rounding error: 4 x 0.125 is exactly 0.5. Clips of 0.25, 0.5
  // or 1 s therefore end on a whole frame. The tests' frame counts and expected positions depend
  // on this value.
  static constexpr float kStep = 0.125f;

  // EXPECT is used here because ASSERT returns from the function, which a constructor does not
  // allow.
  AnimTest() {
    SetFrameStep(kStep);
    // Without the variable the asset root stays as it was; tests that use only inline JSON do not
    // need it.
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().LoadText(kTestManifest, "test-sprites.json", error))
        << error;
    AnimationSystem::Install(scene());
    GoLive();
  }

  // A controller from JSON text that must load.
  static std::shared_ptr<const AnimatorController> Controller(const std::string& text) {
    // If the text does not parse, the failure is recorded and the caller gets null.
    std::vector<LoadError> errors;
    auto c = ParseController(text, "test-controller.json", errors);
    EXPECT_TRUE(c) << Describe(errors);
    return c;
  }
  // A clip from JSON text that must load.
  static std::shared_ptr<const AnimationClip> Clip(const std::string& text,
                                                   const std::string& name = "clip") {
    std::vector<LoadError> errors;
    // The last two arguments make malformed JSON throw and let the text contain comments. The
    // empty string is the pointer prefix, so error pointers start at the clip's own root.
    auto c = ParseClip(json::parse(text, nullptr, true, true), "test-clip.json", "", name, errors);
    EXPECT_TRUE(c) << Describe(errors);
    return c;
  }
  // One line per error, such as "anim/c.json: /default: unknown state 'B'"; an empty list gives an
  // empty text.
  static std::string Describe(const std::vector<LoadError>& errors) {
    std::string out;
    for (auto& e : errors) out += e.file + ": " + e.pointer + ": " + e.reason + "\n";
    return out;
  }
};

}  // namespace platform::animtest
