#include "platform/app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/AssetFile.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::ScratchFolder;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAssetRoot(dir.Path());
    dir.Write("settings/index.json", R"(// the settings files
["game", "ads", "crossp"])");
    dir.Write("settings/game.json", R"({"coins": {"min": 5, "max": 10}, "title": "Farm"})");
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
  EXPECT_EQ(settings.Keys(), (std::vector<std::string>{
                                 "ads.enabled", "ads.fill", "ads.latencySeconds", "ads.nothing",
                                 "ads.units", "crossp.apiVersion", "crossp.serverURL",
                                 "game.coins.max", "game.coins.min", "game.title"}));
  EXPECT_EQ(settings.GetInt("game.coins.min"), 5);
  EXPECT_EQ(settings.GetString("crossp.serverURL"), "https://example.invalid");
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.fill"), 0.75f);
  EXPECT_TRUE(settings.GetBool("ads.enabled"));
  EXPECT_EQ(settings.GetStringList("ads.units"), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(settings.Has("game.coins"));
  EXPECT_FALSE(settings.Has("coins.min"));
}

TEST_F(SettingsTest, GettersConvertNumbersAndOtherwiseGiveTheDefault) {
  ASSERT_TRUE(Load()) << error;
  EXPECT_EQ(settings.GetInt("ads.fill", -1), 0);  // truncated
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.latencySeconds"), 2.0f);
  EXPECT_EQ(settings.GetString("ads.latencySeconds"), "2");
  EXPECT_EQ(settings.GetString("ads.enabled"), "true");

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
  const std::vector<Case> cases = {
      {"ads.fill=0", "ads.fill", 0},
      {"ads.fill=-2.5e1", "ads.fill", -25.0},
      {"ads.enabled=false", "ads.enabled", false},
      {"ads.nothing=null", "ads.nothing", nullptr},
      {"ads.units=[\"x\"]", "ads.units", nlohmann::json::array({"x"})},
      {"ads.units={\"a\":1}", "ads.units", {{"a", 1}}},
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
    ASSERT_TRUE(settings.Override(c.assignment, &error)) << error;
    ASSERT_NE(settings.Find(c.key), nullptr);
    EXPECT_EQ(*settings.Find(c.key), c.expected);
  }
}

TEST_F(SettingsTest, OverrideOfAnUnknownKeyFailsNamingIt) {
  ASSERT_TRUE(Load()) << error;
  for (std::string assignment : {"ads.fil=0", "game.coins=3", "=1", "ads"}) {
    SCOPED_TRACE(assignment);
    error.clear();
    EXPECT_FALSE(settings.Override(assignment, &error));
    std::string key = assignment.substr(0, assignment.find('='));
    EXPECT_NE(error.find("\"" + key + "\""), std::string::npos) << error;
  }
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
  const std::vector<Case> cases = {
      {"malformed", "settings/ads.json", "{\"fill\": 0.5,, }", "parse error at line 1"},
      {"not an object", "settings/ads.json", "[1]", "not an object"},
      {"duplicate after flattening", "settings/ads.json", R"({"a.b": 1, "a": {"b": 2}})",
       "\"ads.a.b\""},
      {"index not an array", "settings/index.json", R"({"game": true})", "array"},
      {"index names a path", "settings/index.json", R"(["game", "../secret"])", "../secret"},
      {"index lists twice", "settings/index.json", R"(["game", "game"])", "twice"},
      {"listed file missing", "settings/index.json", R"(["game", "links"])", "links.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder root;
    SetAssetRoot(root.Path());
    for (const char* f : {"settings/index.json", "settings/game.json", "settings/ads.json"}) {
      root.Write(f, dir.Read(f));
    }
    root.Write("settings/index.json", R"(["game", "ads"])");
    root.Write(c.file, c.text);

    Settings s;
    error.clear();
    EXPECT_FALSE(s.Load(&error));
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    if (std::string(c.file) != "settings/index.json") {
      EXPECT_NE(error.find(root / c.file), std::string::npos) << error;
    }
  }
}

TEST_F(SettingsTest, MissingIndexIsAnError) {
  ScratchFolder empty;
  SetAssetRoot(empty.Path());
  EXPECT_FALSE(Load());
  EXPECT_NE(error.find("settings/index.json"), std::string::npos) << error;
}

TEST_F(SettingsTest, FailedLoadKeepsWhatWasLoaded) {
  ASSERT_TRUE(Load()) << error;
  ASSERT_TRUE(settings.Override("ads.fill=0.1", &error));
  dir.Write("settings/crossp.json", "{oops");
  EXPECT_FALSE(Load());
  EXPECT_FLOAT_EQ(settings.GetFloat("ads.fill"), 0.1f);
  EXPECT_TRUE(settings.Has("crossp.serverURL"));
}

TEST(SettingsShippedTest, EngineSettingsLoad) {
  // The repository's asset sources, found from this file's path.
  std::filesystem::path assets =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
      "assets";
  if (!std::filesystem::exists(assets / "settings/index.json")) {
    GTEST_SKIP() << "asset sources not found at " << assets;
  }
  std::string oldRoot = AssetRoot();
  SetAssetRoot(assets.string());
  Settings s;
  std::string error;
  bool loaded = s.Load(&error);
  SetAssetRoot(oldRoot);
  ASSERT_TRUE(loaded) << error;
  EXPECT_TRUE(s.Find("engine.http.allowPlainHttp") &&
              s.Find("engine.http.allowPlainHttp")->is_boolean());
  EXPECT_GT(s.GetInt("engine.http.timeoutSeconds"), 0);
  EXPECT_GT(s.GetInt("engine.http.maxBytes"), 0);
  EXPECT_FALSE(s.GetStringList("engine.url.allowedSchemes").empty());
}

}  // namespace
}  // namespace platform
