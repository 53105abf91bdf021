/*
 * Tests how layer names and their collidesWith lists decide which layers touch, from settings text
 * up to the running game binary. Most tests first call Load with kEggLayers, which numbers the
 * layers by their place in the list (Default 0, Eggs 1, Basket 2, Ground 3), then query the
 * result, step bodies or load a scene that names a layer. The layer rules are static state, so
 * each test loads the set it relies on. The binary tests start a separate process and need
 * FARM_BINARY and FARM_ASSETS in the environment.
 */
#include "platform/physics/CollisionLayers.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "PhysicsFixture.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/core/SceneLoader.h"
#include "support/ScratchFolder.h"

namespace platform::testing {
namespace {

using Log = std::vector<std::string>;

// The eggs' set: eggs reach the basket and the ground only.
constexpr const char* kEggLayers = R"({
  "layers": ["Default", "Eggs", "Basket", "Ground"],
  "collidesWith": {"Eggs": ["Basket", "Ground"]}
})";

// Puts the text in as the "physics" settings, next to an "other" section whose own "layers" is a
// number. That value is no valid layer list, so a lookup that ignored the section would show up as
// a failed load. False can come from parsing the text or from reading the layers; error tells
// which.
bool Load(const std::string& physicsJson, std::string* error) {
  Settings settings;
  if (!settings.LoadFromTexts({{"physics", physicsJson}, {"other", R"({"layers": 3})"}}, error)) {
    return false;
  }
  return CollisionLayers::LoadSettings(settings, error);
}

class CollisionLayersTest : public PhysicsFixture {};

// One pair of layer names and whether they should touch under kEggLayers.
struct MatrixCase {
  const char* name;
  const char* a;
  const char* b;
  bool collide;
};

class LayerMatrixTest : public CollisionLayersTest,
                        public ::testing::WithParamInterface<MatrixCase> {};

// Only Eggs has a list, yet it binds the other side too: Default has none and would touch
// everything, but Eggs leaves it out, so the pair is ignored. Asking in both orders proves the
// rule is symmetric.
TEST_P(LayerMatrixTest, ListsDecideWhichLayersTouchEitherWay) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  const MatrixCase& c = GetParam();
  const int a = CollisionLayers::Find(c.a), b = CollisionLayers::Find(c.b);
  // A number outside 0..31 counts as colliding with all, so a name that was not found could pass
  // for a touching layer without these two checks.
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(a, b), c.collide);
  EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(b, a), c.collide);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerMatrixTest,
                         ::testing::Values(MatrixCase{"EggBasket", "Eggs", "Basket", true},
                                           MatrixCase{"EggGround", "Eggs", "Ground", true},
                                           MatrixCase{"EggEgg", "Eggs", "Eggs", false},
                                           MatrixCase{"EggHen", "Eggs", "Default", false},
                                           MatrixCase{"HenBasket", "Default", "Basket", true},
                                           MatrixCase{"HenHen", "Default", "Default", true},
                                           MatrixCase{"BasketGround", "Basket", "Ground", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four layers are named, so 7 is an unnamed number. Eggs (1) has a list and therefore ignores it;
// Default (0) has no list and still touches it.
TEST_F(CollisionLayersTest, ALayerWithAListLeavesOutTheUnnamedNumbers) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(1, 7));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 7));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 40)) << "outside 0..31 collides with all";
}

TEST_F(CollisionLayersTest, WithoutSettingsThereIsOneDefaultLayerTouchingEverything) {
  std::string error;
  ASSERT_TRUE(Load("{}", &error)) << error;
  EXPECT_EQ(CollisionLayers::Names(), std::vector<std::string>{"Default"});
  // ASSERT ends the test at the first wrong pair instead of reporting every one in the table.
  for (int a = 0; a < Physics2D::LayerCount; ++a) {
    for (int b = 0; b < Physics2D::LayerCount; ++b) {
      ASSERT_FALSE(Physics2D::GetIgnoreLayerCollision(a, b)) << a << " " << b;
    }
  }
  // Reset goes back to the same.
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  // The egg set loaded just before gives Reset something to undo: under it Eggs ignored itself, so
  // pair 1, 1 must now collide again.
  Physics2D::Reset();
  EXPECT_EQ(CollisionLayers::Names(), std::vector<std::string>{"Default"});
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 1));
}

// A physics text that must be refused. The error is only a part of the expected message, so a case
// may give just the path of the key.
struct BadSettings {
  const char* name;
  const char* json;
  const char* error;
};

class BadLayerSettingsTest : public CollisionLayersTest,
                             public ::testing::WithParamInterface<BadSettings> {};

// Loads a good set first, so that a refused load has something to damage. If the loader cleared or
// filled the tables before it had checked the whole input, the names or the two pairs checked at
// the end would differ.
TEST_P(BadLayerSettingsTest, NamesTheKeyAndChangesNothing) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  const auto names = CollisionLayers::Names();
  EXPECT_FALSE(Load(GetParam().json, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_EQ(CollisionLayers::Names(), names);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(1, 0));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 2));
}

// Positions in the paths count from zero: the repeated Eggs is the third entry, hence
// physics.layers[2], and L0 to L32 are 33 names, one too many. A misspelt key is reported by its
// full path, down to the entry inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayerSettingsTest,
    ::testing::Values(
        BadSettings{"NotAList", R"({"layers": "Default"})",
                    "physics.layers: expected a list of layer names"},
        BadSettings{"Empty", R"({"layers": []})", "physics.layers: expected a list"},
        BadSettings{"BadName", R"({"layers": ["Default", "Hen coop"]})",
                    "physics.layers[1]: a layer name starts with a letter"},
        BadSettings{"NumberName", R"({"layers": ["Default", 2]})", "physics.layers[1]"},
        BadSettings{"Twice", R"({"layers": ["Default", "Eggs", "Eggs"]})",
                    "physics.layers[2]: layer 'Eggs' is named twice"},
        BadSettings{"TooMany",
                    R"({"layers": ["L0","L1","L2","L3","L4","L5","L6","L7","L8","L9","L10",
                        "L11","L12","L13","L14","L15","L16","L17","L18","L19","L20","L21",
                        "L22","L23","L24","L25","L26","L27","L28","L29","L30","L31","L32"]})",
                    "physics.layers: at most 32 layers, not 33"},
        BadSettings{"UnknownListOwner", R"({"layers": ["Default"], "collidesWith": {"Egs": []}})",
                    "physics.collidesWith.Egs: no layer 'Egs' (layers: Default)"},
        BadSettings{"UnknownListed",
                    R"({"layers": ["Default", "Eggs"], "collidesWith": {"Eggs": ["Basket"]}})",
                    "physics.collidesWith.Eggs[0]: no layer 'Basket' (layers: Default, Eggs)"},
        BadSettings{"ListNotAList",
                    R"({"layers": ["Default", "Eggs"], "collidesWith": {"Eggs": "Default"}})",
                    "physics.collidesWith.Eggs: expected a list of layer names"},
        BadSettings{"MisspeltKey", R"({"layers": ["Default"], "colidesWith": {"Default": []}})",
                    "physics.colidesWith.Default: unknown setting"}),
    [](const auto& info) { return std::string(info.param.name); });

// Eggs fall past the hens and each other and hit the basket or the ground.
TEST_F(CollisionLayersTest, EggsTouchOnlyTheBasketAndTheGround) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  // The layer is set after the body is made, so it has to happen before the next frame looks for
  // contacts.
  auto on = [](Collider2D* c, const char* layer) {
    c->Owner().Layer = CollisionLayers::Find(layer);
  };
  on(Body("Hen", {0, 0}, false), "Default");
  on(Body("Egg1", {0.1f, 0}), "Eggs");
  on(Body("Egg2", {0.2f, 0}), "Eggs");
  // Hen and eggs lie within 0.2 of each other, closer than the basket that Egg1 touches below from
  // about 0.5 away. The empty log is thus the work of the layers, not of distance.
  EXPECT_EQ(NextFrame(), Log{});
  on(Body("Basket", {0.15f, 0.5f}, false), "Basket");
  on(Body("Ground", {5, 0}, false), "Ground");
  // Both sides log a contact: + when it begins, = while it lasts, - when it ends. The comparison
  // includes the order of the entries.
  EXPECT_EQ(NextFrame(), (Log{"Egg1+Basket", "Basket+Egg1", "Egg2+Basket", "Basket+Egg2"}));
  // Moves Egg2 from the basket to the ground at x = 5, while Egg1 stays where it was. One frame
  // then shows an end, a beginning and a lasting contact, in that order.
  scene().Find("Egg2")->GetTransform().SetPosition({5, 0.3f, 0});
  EXPECT_EQ(NextFrame(), (Log{"Egg2-Basket", "Basket-Egg2", "Egg2+Ground", "Ground+Egg2",
                              "Egg1=Basket", "Basket=Egg1"}));
}

// The settings shipped with the game give the eggs that set.
TEST_F(CollisionLayersTest, ShippedSettingsKeepEggsToTheBasketAndTheGround) {
  const char* assets = std::getenv("FARM_ASSETS");
  ASSERT_NE(assets, nullptr);
  const std::string oldRoot = AssetRoot();
  SetAssetRoot(assets);
  Settings settings;
  std::string error;
  const bool loaded = settings.Load(&error) && CollisionLayers::LoadSettings(settings, &error);
  // Restored before the assertion, which returns from the test on failure and would leave the
  // changed root to later tests.
  SetAssetRoot(oldRoot);
  ASSERT_TRUE(loaded) << error;
  // Layer 0 is what an object gets when its scene names no layer, so the first name matters.
  EXPECT_EQ(CollisionLayers::Names()[0], "Default");
  const int eggs = CollisionLayers::Find("Eggs");
  ASSERT_GE(eggs, 0);
  // Goes through the unnamed numbers and Eggs itself too. Their names are neither Basket nor
  // Ground, so the eggs must ignore them.
  for (int other = 0; other < Physics2D::LayerCount; ++other) {
    const std::string name = CollisionLayers::NameOf(other);
    EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(eggs, other),
              name == "Basket" || name == "Ground")
        << name;
    // Default must touch every layer but Eggs, so no other list in the shipped settings may leave
    // it out.
    if (other != eggs) {
      EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, other)) << name;
    }
  }
}

struct SceneLayerCase {
  const char* name;
  // Pasted into the scene text as it stands, so a layer name has to bring its own quotes.
  const char* layer;  // the JSON value
  int expected;       // -1: a load error
  const char* error;
};

class SceneLayerTest : public CollisionLayersTest,
                       public ::testing::WithParamInterface<SceneLayerCase> {};

// The hen gives no layer and must end up on 0. The egg is the second object, so its errors are
// reported at /objects/1/layer.
TEST_P(SceneLayerTest, AnObjectNamesItsLayerOrGivesItsNumber) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  const SceneLayerCase& c = GetParam();
  const std::string text = std::string(R"({"objects": [{"name": "Hen"},
    {"name": "Egg", "layer": )") +
                           c.layer + R"(, "components": [{"type": "CircleCollider2D"}]}]})";
  std::vector<LoadError> errors;
  const bool ok = SceneLoader::LoadText(scene(), text, "scenes/eggs.json", errors);
  if (c.expected < 0) {
    ASSERT_FALSE(ok);
    const std::string shown = SceneLoader::FormatErrors(errors);
    EXPECT_NE(shown.find(std::string("scenes/eggs.json: /objects/1/layer: ") + c.error),
              std::string::npos)
        << shown;
    // A refused scene must not leave the faulty object behind.
    EXPECT_EQ(scene().Find("Egg"), nullptr);
    return;
  }
  ASSERT_TRUE(ok) << SceneLoader::FormatErrors(errors);
  EXPECT_EQ(scene().Find("Egg")->Layer, c.expected);
  EXPECT_EQ(scene().Find("Hen")->Layer, 0);
}

// Number 9 is accepted although only 0 to 3 have names; an unknown name is an error, and so is one
// in the wrong case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLayerTest,
    ::testing::Values(SceneLayerCase{"Name", R"("Eggs")", 1, ""},
                      SceneLayerCase{"FirstName", R"("Default")", 0, ""},
                      SceneLayerCase{"Number", "3", 3, ""},
                      SceneLayerCase{"UnnamedNumber", "9", 9, ""},
                      SceneLayerCase{"UnknownName", R"("Egs")", -1,
                                     "unknown layer 'Egs' (layers: Default, Eggs, Basket, Ground)"},
                      SceneLayerCase{"CaseMatters", R"("eggs")", -1, "unknown layer 'eggs'"},
                      SceneLayerCase{"WrongType", "true", -1, "expected a layer name or number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Default's line lacks Eggs although Default has no list, because the list of Eggs shuts it out.
// The newline that ends each expected line makes an extra layer at its end fail the search.
TEST_F(CollisionLayersTest, PrintShowsEachLayerWithTheLayersItTouches) {
  std::string error;
  ASSERT_TRUE(Load(kEggLayers, &error)) << error;
  std::ostringstream out;
  CollisionLayers::Print(out);
  const std::string text = out.str();
  for (const char* line :
       {"  layer 0 Default: collides with Default, Basket, Ground, unnamed 4..31\n",
        "  layer 1 Eggs: collides with Basket, Ground\n",
        "  layer 3 Ground: collides with Default, Eggs, Basket, Ground, "
        "unnamed 4..31\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

// The game binary: --list-types ends with the layers; broken layer settings stop it.
struct RunCase {
  const char* name;
  const char* args;
  // The exit status of the process.
  int code;
  const char* out;  // in stdout, or in stderr when the run fails
};

class LayerRunTest : public ::testing::TestWithParam<RunCase> {};

// Runs the binary through the shell, so arguments holding brackets and double quotes stand in
// single quotes. Stderr is merged into stdout, which lets one search cover both good runs and
// refusals.
TEST_P(LayerRunTest, FarmShowsOrRefusesTheLayers) {
  const char* binary = std::getenv("FARM_BINARY");
  const char* assets = std::getenv("FARM_ASSETS");
  ASSERT_TRUE(binary && assets);
  // Each run gets its own data folder, which stays in scope until the process has ended.
  ScratchFolder data;
  const std::string cmd = std::string("'") + binary + "' --headless --assets '" + assets +
                          "' --data-dir '" + data.Path() + "' --frames 1 " + GetParam().args +
                          " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // The output was read to its end first; closing the pipe early could stop the game in the middle
  // of writing.
  const int status = ::pclose(pipe);
  // A process killed by a signal has no exit status and counts as -1, which no case expects.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, GetParam().code) << out;
  EXPECT_NE(out.find(GetParam().out), std::string::npos) << out;
}

// An override replaces the shipped list instead of adding to it: with ["Eggs"] the eggs touch only
// each other. Broken layers end both ways of running with status 2, but the message differs:
// "cannot show" for the listing, "cannot load" for the game.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerRunTest,
    ::testing::Values(
        RunCase{"ListTypes", "--list-types", 0, "  layer 1 Eggs: collides with Basket, Ground\n"},
        RunCase{"ListTypesOverridden", "--list-types --set 'physics.collidesWith.Eggs=[\"Eggs\"]'",
                0, "  layer 1 Eggs: collides with Eggs\n"},
        RunCase{"ListTypesBroken", "--list-types --set 'physics.layers=[\"1\"]'", 2,
                "cannot show the collision layers: physics.layers[0]"},
        RunCase{"GameRefusesBrokenLayers", "--set 'physics.collidesWith.Eggs=[\"Hens\"]'", 2,
                "cannot load the collision layers: physics.collidesWith.Eggs[0]: "
                "no layer 'Hens'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing
