/*
 * Loads the built animation assets and small broken ones, and checks both how they play and how
 * their errors are reported. One test walks the asset tree and parses what it finds. The next ones
 * load scene texts that name real controllers and clips, run a fixed number of 1/8 s frames and
 * look at tags, sprites and positions. The broken-file tests point the asset root at a scratch
 * folder, write faulty files there and expect the scene load to fail. Errors are matched by file,
 * JSON pointer and part of the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AnimFixture.h"
#include "platform/core/SceneLoader.h"

namespace platform::animtest {
namespace {

namespace fs = std::filesystem;

class animFiles : public AnimTest {
 protected:
  // Loads a scene text that must load, and brings it to life.
  void Load(const std::string& text) {
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadText(scene(), text, "scene.json", errors)) << Describe(errors);
    scene().Go();
  }
};

TEST_F(animFiles, EveryExampleFileLoads) {
  // Against the real sprite manifest when the art was built.
  if (AssetExists("sprites.json")) {
    std::string error;
    ASSERT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
  }
  // The directory iterator below throws on a missing path, so a tree that was not built has to end
  // the test here with a readable message.
  fs::path root = fs::path(AssetRoot()) / "anim";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  int files = 0;
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    // generic_string() gives forward slashes on every system, as asset paths are written: a clip
    // found under common/clips becomes "anim/common/clips/hand_enter.json".
    std::string path = "anim/" + fs::relative(entry.path(), root).generic_string();
    std::vector<LoadError> errors;
    bool ok;
    // The place of a file decides how it is parsed. The name curves.json is tested first, then
    // whether the file lies directly in a folder called "clips"; the rest must be controllers,
    // such as anim/carrots/earth.json. A clip put anywhere else, even in a subfolder of "clips",
    // would be read as a controller.
    if (entry.path().filename() == "curves.json") {
      ok = LoadNamedCurves(path, errors).has_value();
    } else if (entry.path().parent_path().filename() == "clips") {
      ok = AnimationLibrary::Clip(path, errors) != nullptr;
    } else {
      ok = AnimationLibrary::Controller(path, errors) != nullptr;
    }
    // Not fatal, so one bad file does not hide the errors of the others.
    EXPECT_TRUE(ok) << path << "\n" << Describe(errors);
    ++files;
  }
  // An empty tree would otherwise pass without a single file having been checked.
  EXPECT_GT(files, 0);
}

// The animator is disabled in the scene text, so nothing plays until the test enables it and sets
// its speed.
TEST_F(animFiles, TheEarthReachesIdleOnlyAfterItsWateringAndPausesAtSpeedZero) {
  Load(R"({"name": "Hole", "children": [{"name": "Earth", "components": [
      {"type": "SpriteRenderer", "Sprite": "carrots/earth_01"},
      {"type": "Animator", "Controller": "anim/carrots/earth.json", "enabled": false}]}]})");
  auto* earth = scene().Find("Hole/Earth")->GetComponent<Animator>();
  auto* sprite = scene().Find("Hole/Earth")->GetComponent<SpriteRenderer>();
  EXPECT_FALSE(earth->IsTag("Idle")) << "the default state is not tagged Idle";
  earth->SetEnabled(true);
  earth->Play("Earth");
  earth->Speed = 1;
  // Eight frames of 1/8 s are one second of play, not yet enough to reach Idle.
  Frames(8);
  EXPECT_FALSE(earth->IsTag("Idle"));
  EXPECT_EQ(sprite->Sprite.Name(), "carrots/earth_03");
  // At speed 0, 20 frames (2.5 s) must not advance the state. That is longer than the second of
  // play which later reaches Idle, so an animator that failed to pause would show up here.
  earth->Speed = 0;
  Frames(20);
  EXPECT_FALSE(earth->IsTag("Idle"));
  earth->Speed = 1;
  Frames(8);
  EXPECT_TRUE(earth->IsTag("Idle"));
  EXPECT_EQ(sprite->Sprite.Name(), "carrots/earth_04");
}

TEST_F(animFiles, TheMoleHidesOnItsTriggerWithinAQuarterSecond) {
  Load(R"({"name": "Mole", "components": [
      {"type": "SpriteRenderer", "Sprite": "carrots/mole_01"},
      {"type": "Animator", "Controller": "anim/carrots/mole.json"}]})");
  auto* mole = scene().Find("Mole")->GetComponent<Animator>();
  Frames(3);
  EXPECT_TRUE(mole->IsTag("Idle"));
  // The trigger is taken within the next frame, which already shows the Hide tag. The state is
  // unfinished one frame later and complete after two: 2 x 0.125 = 0.25 s.
  mole->SetTrigger("IsHide");
  Frame();
  EXPECT_TRUE(mole->IsTag("Hide"));
  Frame();
  EXPECT_LT(mole->NormalizedTime(), 1.0f);
  Frame();
  EXPECT_FLOAT_EQ(mole->NormalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(scene().Find("Mole")->GetTransform().LocalPosition().y, -0.35f);
}

// A clip loaded from a file is known by the file's name without folder and extension. PlayFirst
// applies the first pose at once, so x is already off to the side before a frame has run. The
// enter clip must end within 5 frames (0.625 s) and the leave clip within 4 (0.5 s).
TEST_F(animFiles, TheHandsClipPlayerEntersWithTheFirstClipAndLeavesWithTheLast) {
  Load(R"({"name": "Hand", "components": [{"type": "ClipPlayer",
      "Clips": ["anim/common/clips/hand_enter.json", "anim/common/clips/hand_leave.json"]}]})");
  auto* player = scene().Find("Hand")->GetComponent<ClipPlayer>();
  Transform& t = scene().Find("Hand")->GetTransform();
  ASSERT_TRUE(player->PlayFirst());
  EXPECT_EQ(player->CurrentClip(), "hand_enter");
  EXPECT_GT(t.LocalPosition().x, 1);
  Frames(5);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(t.LocalPosition().x, 0);
  ASSERT_TRUE(player->PlayLast());
  EXPECT_EQ(player->CurrentClip(), "hand_leave");
  Frames(4);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(t.LocalPosition().x, 1.6f);
}

// A scratch asset tree for files that must fail.
class animFilesBroken : public animFiles {
 protected:
  // Runs after the AnimTest constructor and so replaces the asset root set there. The next test's
  // AnimTest constructor sets it again when FARM_ASSETS is given.
  animFilesBroken() {
    fs::create_directories(dir_ / "anim");
    SetAssetRoot(dir_.Path());
  }
  void Write(const std::string& name, const std::string& text) { dir_.Write(name, text); }
  // Returns the errors even if the load wrongly succeeds, so that the caller's checks still run
  // and print.
  std::vector<LoadError> Fail(const std::string& text) {
    std::vector<LoadError> errors;
    EXPECT_FALSE(SceneLoader::LoadText(scene(), text, "scene.json", errors));
    return errors;
  }
  // File and pointer must match exactly, the reason only in part. Other errors in the list are
  // ignored, since one fault may be reported at several places.
  static bool Has(const std::vector<LoadError>& errors, const std::string& file,
                  const std::string& pointer, const std::string& reason) {
    for (auto& e : errors) {
      if (e.file == file && e.pointer == pointer && e.reason.find(reason) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  testing::ScratchFolder dir_{"anim"};
};

// The members are bare pointers, so text built at run time must outlive the test run, as
// kDeeplyNested does.
struct BrokenCase {
  const char* name;
  const char* controller;  // written to anim/c.json
  const char* file;        // where the error lies
  // A JSON pointer into that file; empty when the file as a whole cannot be read or parsed.
  const char* pointer;
  const char* reason;
};
// GoogleTest uses this to name the case in its output; without it the raw bytes of the struct
// would be printed.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// The 100000 brackets are not closed, so the text is malformed as well as deep. Its case passes
// only if the depth limit of 256 is reported before the missing brackets.
const std::string kDeeplyNested = "{\"states\": " + std::string(100000, '[') + "}";

class animFilesBrokenController : public animFilesBroken,
                                  public ::testing::WithParamInterface<BrokenCase> {};

// A broken controller gives two errors: one at the scene's field that names it, and one at the
// place of the fault itself.
TEST_P(animFilesBrokenController, FailsTheSceneNamingFilePlaceAndReason) {
  const BrokenCase& c = GetParam();
  Write("anim/c.json", c.controller);
  // Written for all cases, though only the one whose controller names this clip reads it.
  Write("anim/clips/bad.json",
        R"({"tracks": {"": {"sprite": {"sequence": "carrots/nope", "fps": 4}}}})");
  auto errors = Fail(R"({"name": "Mole", "components": [
      {"type": "Animator", "Controller": "anim/c.json"}]})");
  EXPECT_TRUE(Has(errors, "scene.json", "/components/0/Controller",
                  "cannot load animator controller 'anim/c.json'"))
      << Describe(errors);
  EXPECT_TRUE(Has(errors, c.file, c.pointer, c.reason)) << Describe(errors);
  // A failed load must leave no half-built object in the scene.
  EXPECT_EQ(scene().Find("Mole"), nullptr);
}

// A fault in an inline clip is reported in the controller, with the whole path down to it. A fault
// in a clip of its own file is reported in that file, with a pointer that starts at the clip's
// root. An empty track name stands for the animated object itself and shows up in pointers as a
// double slash, as in "/tracks//sprite/sequence".
INSTANTIATE_TEST_SUITE_P(
    Cases, animFilesBrokenController,
    ::testing::Values(
        BrokenCase{"unknown state in a transition",
                   R"({"states": [{"name": "A"}], "transitions": [
                       {"from": "A", "to": "Nope", "exitTime": 1}]})",
                   "anim/c.json", "/transitions/0/to", "unknown state 'Nope'"},
        BrokenCase{"unknown parameter in a condition",
                   R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [
                       {"from": "A", "to": "B", "conditions": ["IsHide"]}]})",
                   "anim/c.json", "/transitions/0/conditions/0", "unknown parameter 'IsHide'"},
        BrokenCase{"a trigger tested for false",
                   R"({"parameters": {"Go": "trigger"}, "states": [{"name": "A"}],
                       "transitions": [{"from": "any", "to": "A", "conditions": ["!Go"]}]})",
                   "anim/c.json", "/transitions/0/conditions/0", "only be tested for being set"},
        BrokenCase{"a transition that could never wait",
                   R"({"states": [{"name": "A"}, {"name": "B"}],
                       "transitions": [{"from": "A", "to": "B"}]})",
                   "anim/c.json", "/transitions/0", "a condition or an exit time"},
        BrokenCase{"unknown default state", R"({"default": "B", "states": [{"name": "A"}]})",
                   "anim/c.json", "/default", "unknown state 'B'"},
        BrokenCase{"duplicate state", R"({"states": [{"name": "A"}, {"name": "A"}]})",
                   "anim/c.json", "/states/1/name", "duplicate state 'A'"},
        BrokenCase{"no states", R"({"states": []})", "anim/c.json", "/states",
                   "at least one state"},
        BrokenCase{"a layer's broken inline clip",
                   R"({"layers": [{"name": "Base", "states": [{"name": "A",
                       "clip": {"tracks": {"": {"alpha": []}}}}]}]})",
                   "anim/c.json", "/layers/0/states/0/clip/tracks//alpha", "at least one key"},
        BrokenCase{"a missing clip file",
                   R"({"states": [{"name": "A", "clip": "anim/clips/none.json"}]})",
                   "anim/clips/none.json", "", "cannot read"},
        BrokenCase{"a clip file naming a missing sprite sequence",
                   R"({"states": [{"name": "A", "clip": "anim/clips/bad.json"}]})",
                   "anim/clips/bad.json", "/tracks//sprite/sequence",
                   "unknown sprite sequence 'carrots/nope'"},
        BrokenCase{"not JSON", "{states", "anim/c.json", "", "invalid JSON"},
        BrokenCase{"a number too large for a double",
                   R"({"states": [{"name": "A", "speed": 1e999}]})", "anim/c.json", "",
                   "invalid JSON: a number is too large"},
        BrokenCase{"nested too deep", kDeeplyNested.c_str(), "anim/c.json", "",
                   "invalid JSON: nested deeper than 256 levels"}));

// Both components are wrong, and both must be reported by one load: it does not stop at the first
// error.
TEST_F(animFilesBroken, AMissingControllerOrClipFailsTheSceneNamingIt) {
  auto errors = Fail(R"({"name": "Mole", "components": [
      {"type": "Animator", "Controller": "anim/none.json"},
      {"type": "ClipPlayer", "Clips": ["anim/gone.json"]}]})");
  EXPECT_TRUE(Has(errors, "scene.json", "/components/0/Controller", "'anim/none.json'"))
      << Describe(errors);
  EXPECT_TRUE(Has(errors, "anim/none.json", "", "cannot read"));
  EXPECT_TRUE(Has(errors, "scene.json", "/components/1/Clips/0", "'anim/gone.json'"));
}

}  // namespace
}  // namespace platform::animtest
