/*
 * Loads small JSON files through Settings and checks how they turn into flat keys, how the getters
 * convert values and how overrides are judged. The fixture writes a good set of files to a scratch
 * folder and makes it the asset root, which is shared by the whole process; tests that need other
 * files change the folder or pass texts to LoadFromTexts. Two rules run through the tests: a
 * refusal names the key or file and stays short, and whatever is refused leaves the loaded values
 * as they were. The last test loads the repository's own settings instead.
 */
#include "platform/app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/AssetFile.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::ScratchFolder;

// A settings folder with three files, listed in an index. It has no types.json, so tests that want
// declared types supply their own.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root must point to this test's folder before Load is called, since Load finds its files
    // through it.
    SetAssetRoot(dir.Path());
    dir.Write("settings/index.json", R"(// the settings files
["game", "ads", "crossp"])");
    dir.Write("settings/game.json", R"({"coins": {"min": 5, "max": 10}, "title": "Farm"})");
    // The file holds a comment and one value of several kinds, including a null, so that
    // conversion and overriding can be tried on each.
    dir.Write("settings/ads.json", R"({
      /* the test ad network */
      "fill": 0.75,
      "enabled": true,
      "latencySeconds": 2,
      "units": ["a", "b"],
      "nothing": null
    })");
    dir.Write("settings/crossp.json",
              R"({"serverURL": "https://example.invalid", "apiVersion": "1.0"})");
  }

  // Clears the message first, so that what a test finds in it comes from this load. A second call
  // loads into the same Settings object.
  bool Load() {
    error.clear();
    return settings.Load(&error);
  }

  ScratchFolder dir;
  Settings settings;
  std::string error;
};

TEST_F(SettingsTest, FlattensEveryFileUnderItsName) {
  ASSERT_TRUE(Load()) << error;
  // Keys come out sorted. Objects are taken apart and their names joined with dots, while a list
  // such as ads.units stays one value.
  EXPECT_EQ(settings.Keys(), (std::vector<std::string>{
                                 "ads.enabled", "ads.fill", "ads.latencySeconds", "ads.nothing",
                                 "ads.units", "crossp.apiVersion", "crossp.serverURL",
                                 "game.coins.max", "game.coins.min", "game.title"}));
  EXPECT_EQ(settings.GetInt("game.coins.min"), 5);
  EXPECT_EQ(settings.GetString("crossp.serverURL"), "https://example.invalid");
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.fill"), 0.75f);
  EXPECT_TRUE(settings.GetBool("ads.enabled"));
  EXPECT_EQ(settings.GetStringList("ads.units"), (std::vector<std::string>{"a", "b"}));
  // Only the values at the ends get keys: the object "coins" has none itself, and a key without
  // its file's name is not found.
  EXPECT_FALSE(settings.Has("game.coins"));
  EXPECT_FALSE(settings.Has("coins.min"));
}

TEST_F(SettingsTest, GettersConvertNumbersAndOtherwiseGiveTheDefault) {
  ASSERT_TRUE(Load()) << error;
  // A number with a fraction still converts, so 0.75 gives 0 and not the default of -1.
  EXPECT_EQ(settings.GetInt("ads.fill", -1), 0);  // truncated
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.latencySeconds"), 2.0f);
  EXPECT_EQ(settings.GetString("ads.latencySeconds"), "2");
  EXPECT_EQ(settings.GetString("ads.enabled"), "true");

  // A value of a kind that does not convert gives the caller's default: text read as an integer
  // gives -1, a list read as a float 3.5, and null read as a string "d". A key that does not exist
  // does the same.
  EXPECT_EQ(settings.GetInt("game.title", -1), -1);
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.units", 3.5f), 3.5f);
  EXPECT_TRUE(settings.GetBool("ads.latencySeconds", true));
  EXPECT_EQ(settings.GetString("ads.units", "d"), "d");
  EXPECT_EQ(settings.GetString("ads.nothing", "d"), "d");
  EXPECT_EQ(settings.GetStringList("game.title", {"x"}), std::vector<std::string>{"x"});
  EXPECT_EQ(settings.GetInt("no.such.key", 42), 42);
}

TEST_F(SettingsTest, OverrideParsesTheValue) {
  ASSERT_TRUE(Load()) << error;
  struct Case {
    std::string assignment;
    const char* key;
    nlohmann::json expected;
  };
  // The key ends at the first equals sign, so "a=b" can be a value. What follows is read as JSON
  // if it is JSON, and as plain text if not: "True" and "[1," stay text, a quoted "2" loses its
  // quotes, and spaces around plain text are kept.
  const std::vector<Case> cases = {
      {"ads.fill=0", "ads.fill", 0},
      {"ads.fill=-2.5e1", "ads.fill", -25.0},
      {"ads.enabled=false", "ads.enabled", false},
      {"ads.nothing=null", "ads.nothing", nullptr},
      {"ads.units=[\"x\"]", "ads.units", nlohmann::json::array({"x"})},
      {"crossp.serverURL=http://127.0.0.1:8080", "crossp.serverURL", "http://127.0.0.1:8080"},
      {"crossp.serverURL=a=b", "crossp.serverURL", "a=b"},
      {"crossp.serverURL=", "crossp.serverURL", ""},
      {"crossp.serverURL=True", "crossp.serverURL", "True"},
      {"crossp.serverURL=[1,", "crossp.serverURL", "[1,"},
      {"crossp.apiVersion=\"2\"", "crossp.apiVersion", "2"},
      {"game.title= spaced ", "game.title", " spaced "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    // The cases run one after another on the same settings. ASSERT ends the test here, and again
    // on the next line, so that a null pointer is not read.
    ASSERT_TRUE(settings.Override(c.assignment, &error)) << error;
    ASSERT_NE(settings.Find(c.key), nullptr);
    EXPECT_EQ(*settings.Find(c.key), c.expected);
  }
}

// Without a declaration a key keeps the kind of its value in the file; a text setting takes any
// text as given.
TEST_F(SettingsTest, OverrideKeepsTheKindOfTheFilesValue) {
  ASSERT_TRUE(Load()) << error;
  struct Case {
    std::string assignment;
    const char* errorPart;  // nullptr: accepted
  };
  // The kind comes from the file: fill is a number there, so the text "0.5" in quotes is refused
  // although it looks like one. A value that is null in the file sets no kind and can become an
  // object. Lists are not checked inside. A run of 100,000 nines is valid JSON but too large for a
  // double.
  const Case cases[] = {
      {"ads.fill=abc", "ads.fill must be a finite number, got the text \"abc\""},
      {"ads.fill=\"0.5\"", "ads.fill must be a finite number, got the text \"0.5\""},
      {"ads.fill=true", "ads.fill must be a finite number, got true"},
      {"ads.fill=1e999", "ads.fill must be a finite number, got a number too large"},
      {"ads.fill=[1]", "ads.fill must be a finite number, got [1]"},
      {"ads.fill=", "ads.fill must be a finite number, got the text \"\""},
      {"ads.enabled=1", "ads.enabled must be true or false, got 1"},
      {"ads.units={\"a\":1}", "ads.units must be a list of values, got an object"},
      {"ads.units=[1, [2]]", nullptr},
      {"ads.nothing={\"a\": 1}", nullptr},
      {"crossp.apiVersion=2.0", nullptr},
      {"crossp.apiVersion=null", nullptr},
      {"game.coins.min=" + std::string(100000, '9'), "game.coins.min must be a finite number"},
      {"game.coins.min=" + std::string(100000, 'x'), "…\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment.substr(0, 60));
    error.clear();
    // A copy and not a pointer, because it is compared with the stored value after the override
    // has been tried.
    nlohmann::json before = *settings.Find(c.assignment.substr(0, c.assignment.find('=')));
    bool ok = settings.Override(c.assignment, &error);
    if (!c.errorPart) {
      EXPECT_TRUE(ok) << error;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error;
    // A refused override must leave the old value in place.
    EXPECT_EQ(*settings.Find(c.assignment.substr(0, c.assignment.find('='))), before);
  }
  // The last accepted value for this key was null, which a text setting stores as the four letters
  // and not as a JSON null.
  EXPECT_EQ(settings.GetString("crossp.apiVersion"), "null") << "a text setting takes the text";
}

// types.json gives keys a type and a range; the files and every override keep to them.
TEST_F(SettingsTest, DeclaredTypesAndRangesHold) {
  // For a list, min, max and type apply to each item, "items" fixes its length and "null" allows
  // null beside the type. The files below must already keep to this, so latencySeconds is a list
  // of two here.
  const std::string types = R"({
    // a comment
    "game.coins.min": {"type": "int", "min": 0, "max": 100},
    "ads.fill": {"type": "number", "min": 0, "max": 1},
    "ads.nothing": {"type": "number", "min": 0, "null": true},
    "ads.units": {"type": "string", "list": true},
    "ads.latencySeconds": {"type": "number", "items": 2, "max": 10}
  })";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"game", R"({"coins": {"min": 5}})"},
      {"ads", R"({"fill": 0.75, "nothing": null, "units": ["a"], "latencySeconds": [1, 2]})"}};
  ASSERT_TRUE(settings.LoadFromTexts(files, &error, types)) << error;
  // Allowed puts a declaration into words; the error messks of the refused cases below are built
  // from the same words.
  EXPECT_EQ(settings.Allowed("game.coins.min"), "an integer from 0 to 100");
  EXPECT_EQ(settings.Allowed("ads.nothing"), "a finite number of at least 0, or null");
  EXPECT_EQ(settings.Allowed("ads.latencySeconds"), "a list of 2 finite numbers of at most 10");
  struct Case {
    std::string assignment;
    bool ok;
  };
  // Both ends of a range belong to it: 100 passes and 101 does not. 7.0 counts as an integer
  // because it has no fraction, and -0 is not below 0. 18446744073709551615 is 2^64 - 1, which
  // would turn into -1 if it were squeezed into a signed 64-bit integer. "x" is no JSON, so it
  // arrives as text and not as a list.
  const Case cases[] = {
      {"game.coins.min=0", true},
      {"game.coins.min=100", true},
      {"game.coins.min=101", false},
      {"game.coins.min=-1", false},
      {"game.coins.min=5.5", false},
      {"game.coins.min=7.0", true},
      {"game.coins.min=18446744073709551615", false},
      {"game.coins.min=null", false},
      {"ads.fill=1", true},
      {"ads.fill=1.0001", false},
      {"ads.fill=-0", true},
      {"ads.nothing=null", true},
      {"ads.nothing=3", true},
      {"ads.nothing=-3", false},
      {"ads.units=[]", true},
      {"ads.units=[\"x\", 1]", false},
      {"ads.units=x", false},
      {"ads.latencySeconds=[3, 4]", true},
      {"ads.latencySeconds=[3]", false},
      {"ads.latencySeconds=[3, 11]", false},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(settings.Override(c.assignment, &error), c.ok) << c.assignment << ": " << error;
    if (!c.ok) {
      std::string key = c.assignment.substr(0, c.assignment.find('='));
      EXPECT_NE(error.find(key + " must be " + settings.Allowed(key)), std::string::npos) << error;
    }
  }
}

TEST_F(SettingsTest, FilesMustKeepToTheirTypesAndTypesMustBeSound) {
  struct Case {
    const char* name;
    std::string game;
    std::string types;
    const char* errorPart;
  };
  // Faults in the values come first, then faults in the declarations, where a misspelt key such as
  // "game.coin" must be reported and not ignored. The last two texts go past 256 levels, once with
  // lists and once with objects, 1 + 300 = 301 deep.
  const Case cases[] = {
      {"out of range in the file", R"({"coins": 500})",
       R"({"game.coins": {"type": "int", "max": 100}})",
       "settings/game.json: game.coins must be an integer of at most 100, got 500"},
      {"wrong type in the file", R"({"coins": "many"})", R"({"game.coins": {"type": "int"}})",
       "game.coins must be an integer, got the text \"many\""},
      {"declares no setting", R"({"coins": 5})", R"({"game.coin": {"type": "int"}})",
       "settings/types.json: \"game.coin\" names no setting"},
      {"unknown type", R"({"coins": 5})", R"({"game.coins": {"type": "integer"}})",
       "\"type\" must be int, number, bool, string or any"},
      {"no type", R"({"coins": 5})", R"({"game.coins": {"min": 1}})", "has no \"type\""},
      {"min above max", R"({"coins": 5})", R"({"game.coins": {"type": "int", "min": 9, "max": 1}})",
       "larger than"},
      {"unknown member", R"({"coins": 5})", R"({"game.coins": {"type": "int", "step": 1}})",
       "unknown member \"step\""},
      {"types not an object", R"({"coins": 5})", "[]", "not an object of setting keys"},
      {"types broken", R"({"coins": 5})", "{", "settings/types.json: [json.exception"},
      {"deeply nested file", std::string(100000, '['), "", "nested deeper than 256 levels"},
      {"deeply nested object", "{\"a\":" + std::string(300, '{'), "",
       "nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so no earlier declarations remain.
    Settings s;
    error.clear();
    EXPECT_FALSE(s.LoadFromTexts({{"game", c.game}}, &error, c.types));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u);
  }
}

TEST_F(SettingsTest, OverrideOfAnUnknownKeyFailsNamingIt) {
  ASSERT_TRUE(Load()) << error;
  // The keys are a misspelt one, an object that holds settings but is none itself, an empty one,
  // and one with no equals sign at all.
  for (std::string assignment : {"ads.fil=0", "game.coins=3", "=1", "ads"}) {
    SCOPED_TRACE(assignment);
    error.clear();
    EXPECT_FALSE(settings.Override(assignment, &error));
    // Without an equals sign find returns npos and substr gives the whole text, so the key
    // expected for "ads" is "ads".
    std::string key = assignment.substr(0, assignment.find('='));
    EXPECT_NE(error.find("\"" + key + "\""), std::string::npos) << error;
  }
  // A refused override must not add the key, nor change the setting with the similar name.
  EXPECT_FALSE(settings.Has("ads.fil"));
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.fill"), 0.75f);
}

TEST_F(SettingsTest, BrokenFilesFailNamingFileAndReason) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    const char* reasonPart;
  };
  // Each case replaces one file of a good set. In the duplicate case "a.b" and "b" inside "a" both
  // flatten to ads.a.b. The last one breaks no syntax: the declared maximum of 0.5 is below the
  // 0.75 in ads.json.
  const std::vector<Case> cases = {
      {"malformed", "settings/ads.json", "{\"fill\": 0.5,, }", "parse error at line 1"},
      {"not an object", "settings/ads.json", "[1]", "not an object"},
      {"duplicate after flattening", "settings/ads.json", R"({"a.b": 1, "a": {"b": 2}})",
       "\"ads.a.b\""},
      {"index not an array", "settings/index.json", R"({"game": true})", "array"},
      {"index names a path", "settings/index.json", R"(["game", "../secret"])", "../secret"},
      {"index lists twice", "settings/index.json", R"(["game", "game"])", "twice"},
      {"listed file missing", "settings/index.json", R"(["game", "links"])", "links.json"},
      {"index names the types file", "settings/index.json", R"(["game", "types"])",
       "\"types\" is the file of setting types"},
      {"types file breaks a value", "settings/types.json",
       R"({"ads.fill": {"type": "number", "max": 0.5}})",
       "ads.fill must be a finite number of at most 0.5, got 0.75"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, so a file broken by one is whole again for the next.
    ScratchFolder root;
    SetAssetRoot(root.Path());
    for (const char* f : {"settings/index.json", "settings/game.json", "settings/ads.json"}) {
      root.Write(f, dir.Read(f));
    }
    // The copied index also lists crossp, which is not copied, so it is replaced by one without
    // it. This must come before the case's own file, which may be the index itself.
    root.Write("settings/index.json", R"(["game", "ads"])");
    root.Write(c.file, c.text);

    Settings s;
    error.clear();
    EXPECT_FALSE(s.Load(&error));
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    // For the ads.json cases the message must also hold the full path, so that the reader can find
    // the file.
    if (std::string(c.file) == "settings/ads.json") {
      EXPECT_NE(error.find(root / c.file), std::string::npos) << error;
    }
  }
}

TEST_F(SettingsTest, MissingIndexIsAnError) {
  ScratchFolder empty;
  // Replaces the root set in SetUp with a folder that has no settings at all.
  SetAssetRoot(empty.Path());
  EXPECT_FALSE(Load());
  EXPECT_NE(error.find("settings/index.json"), std::string::npos) << error;
}

TEST_F(SettingsTest, FailedLoadKeepsWhatWasLoaded) {
  ASSERT_TRUE(Load()) << error;
  // Gives fill a value that differs from the file's 0.75, so that a partial reload would show.
  ASSERT_TRUE(settings.Override("ads.fill=0.1", &error));
  // The broken file is last in the index, so the good ones may have been read by the time the load
  // fails.
  dir.Write("settings/crossp.json", "{oops");
  EXPECT_FALSE(Load());
  // Still the overridden 0.1: nothing from the files that could be read was taken over.
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.fill"), 0.1f);
  EXPECT_TRUE(settings.Has("crossp.serverURL"));
}

TEST(SettingsShippedTest, EngineSettingsLoad) {
  // The repository's asset sources, found from this file's path.
  std::filesystem::path assets =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
      "assets";
  // Four steps up from this file lead through app, platform and tests to the repository's root.
  // The path is fixed when the test is compiled, so the test is skipped where the sources are not
  // at hand.
  if (!std::filesystem::exists(assets / "settings/index.json")) {
    GTEST_SKIP() << "asset sources not found at " << assets;
  }
  std::string oldRoot = AssetRoot();
  SetAssetRoot(assets.string());
  Settings s;
  std::string error;
  bool loaded = s.Load(&error);
  // Restored before the ASSERT below, which leaves the test at once on a failed load and would
  // otherwise leave later tests with the wrong root.
  SetAssetRoot(oldRoot);
  ASSERT_TRUE(loaded) << error;
  // The first half guards the second: a missing key gives a null pointer and fails the check
  // without being read.
  EXPECT_TRUE(s.Find("engine.http.allowPlainHttp") &&
              s.Find("engine.http.allowPlainHttp")->is_boolean());
  EXPECT_GT(s.GetInt("engine.http.timeoutSeconds"), 0);
  EXPECT_GT(s.GetInt("engine.http.maxBytes"), 0);
  EXPECT_FALSE(s.GetStringList("engine.url.allowedSchemes").empty());
}

}  // namespace
}  // namespace platform
