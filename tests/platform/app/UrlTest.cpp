/*
 * These tests check which URLs may be opened, how a scheme is read, how market links are rewritten
 * and what is logged and traced on the way. The fixture replaces the step that really opens a URL
 * with a hook that appends to a vector, so a test compares what was asked for with what got
 * through. Settings loaded inside a test change the allowed schemes and the store's web page for
 * the calls after them.
 */
#include "platform/app/Url.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/Settings.h"
#include "platform/core/Trace.h"
#include "platform/store/Printable.h"
#include "support/LogRecorder.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;

class UrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook holds a pointer to this fixture, and Google Test builds a new fixture for each
    // test, so each SetUp points the hook at its own vector.
    Url::SetOpenHook([this](const std::string& url) { opened.push_back(url); });
  }

  std::vector<std::string> opened;
  LogRecorder log;
};

TEST_F(UrlTest, OnlyAllowedSchemesWithoutSpacesOrControlsOpen) {
  struct Case {
    std::string url;
    bool allowed;
  };
  // Schemes match in any letter case, while the rest must be valid UTF-8 without spaces or control
  // characters: the Cyrillic path passes, the bytes ff fe and the overlong c0 af do not. The case
  // with a NUL gives its length because a plain literal would end there; 21 is the 20 characters
  // up to the last slash plus the NUL.
  const std::vector<Case> cases = {
      {"https://example.org/farm?x=1", true},
      {"http://example.org", true},
      {"market://details?id=org.example.farm", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"MaRkEt://details?id=x", true},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://example.org", false},
      {"http://x y", false},
      {"https://example.org/\nfake log line", false},
      {"https://example.org/\t", false},
      {std::string("https://example.org/\0x", 21), false},
      {"https://example.org/\x7f", false},
      {"https://example.org/\xff\xfe", false},
      {"https://example.org/\xc0\xaf", false},
      {"https://example.org/мёд", true},
      {" https://example.org", false},
      {"", false},
      {"example.org/path", false},
      {"//example.org", false},
      {":https", false},
      {"https:", false},
      {"-https://example.org", false},
      {"https//example.org", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("url \"" + c.url + "\"");
    // The cases share one fixture, so both records are emptied first; otherwise an earlier URL or
    // warning would be counted again.
    opened.clear();
    log.Clear();
    EXPECT_EQ(Url::IsAllowed(c.url), c.allowed);
    EXPECT_EQ(Url::Open(c.url), c.allowed);
    EXPECT_EQ(opened, c.allowed ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    auto warnings = log.At(LogLevel::Warning);
    // IsAllowed and Open have both run since the log was cleared, so a refusal may warn once
    // between the two of them, not once in each.
    EXPECT_EQ(warnings.size(), c.allowed ? 0u : 1u);
    // A refused URL cannot split the log line.
    for (auto& w : warnings) {
      EXPECT_EQ(w.find('\n'), std::string::npos) << w;
      // The cases with broken UTF-8 reach this check too, so the warning has to escape or replace
      // such bytes instead of copying them.
      EXPECT_TRUE(IsValidUtf8(w)) << w;
    }
  }
}

TEST_F(UrlTest, SchemeIsLowerCaseOrEmpty) {
  EXPECT_EQ(Url::Scheme("HTTPS://a"), "https");
  // Digits, plus, minus and dot may follow the first letter, but a scheme that starts with a digit
  // counts as none.
  EXPECT_EQ(Url::Scheme("a+b-c.d:x"), "a+b-c.d");
  EXPECT_EQ(Url::Scheme("1http://a"), "");
  EXPECT_EQ(Url::Scheme("no-colon"), "");
}

TEST_F(UrlTest, AllowedSchemesComeFromTheSetting) {
  // The list replaces the default schemes instead of adding to them, so http and market are now
  // refused. The entry is in capitals to show that the setting is matched without regard to case
  // as well.
  ASSERT_TRUE(Settings::Instance().LoadFromTexts(
      {{"engine", R"({"url": {"allowedSchemes": ["HTTPS"]}})"}}));
  EXPECT_TRUE(Url::Open("https://example.org"));
  EXPECT_FALSE(Url::Open("http://example.org"));
  EXPECT_FALSE(Url::Open("market://details?id=x"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
}

TEST_F(UrlTest, MarketLinksGoToTheStoresWebPageWhereThereIsNoStoreApp) {
  struct Case {
    const char* url;
    bool storeApp;
    const char* opened;
  } cases[] = {
      {"market://details?id=org.example.farm", false,
       "https://play.google.com/store/apps/details?id=org.example.farm"},
      {"MARKET://details?id=a.b&referrer=x", false,
       "https://play.google.com/store/apps/details?id=a.b&referrer=x"},
      {"market://details?id=org.example.farm", true, "market://details?id=org.example.farm"},
      {"market://details", false, ""},
      {"market://details?", false, ""},
      {"https://example.org/?id=1", false, "https://example.org/?id=1"},
  };
  for (const Case& c : cases) {
    // Without a store app the text after the question mark is appended to the web page's address,
    // with further parameters kept. A market link with nothing to append gives an empty string,
    // and other schemes come back unchanged.
    EXPECT_EQ(Url::ForThisDevice(c.url, c.storeApp), c.opened) << c.url;
  }
  ASSERT_TRUE(Settings::Instance().LoadFromTexts(
      {{"engine", R"({"url": {"marketWebPage": "https://store.example/app?"}})"}}));
  EXPECT_EQ(Url::ForThisDevice("market://details?id=x", false), "https://store.example/app?id=x");
}

TEST_F(UrlTest, HeadlessOpensNothingButLogsAndTraces) {
  ScratchFolder dir;
  ASSERT_TRUE(Trace::Open(dir / "trace.jsonl"));
  Url::SetHeadless(true);
  // Headless mode still reports success for an allowed URL, so callers behave as they would on a
  // device; the scheme check also stays in force.
  EXPECT_TRUE(Url::Open("market://details?id=org.example.farm"));
  EXPECT_FALSE(Url::Open("file:///x"));
  Trace::Close();

  EXPECT_EQ(log.At(LogLevel::Info),
            std::vector<std::string>{"Open URL market://details?id=org.example.farm"});
  std::istringstream lines(dir.Read("trace.jsonl"));
  std::vector<std::string> urls;
  for (std::string line; std::getline(lines, line);) {
    auto rec = nlohmann::json::parse(line);
    // The trace holds one JSON object per line and may carry other kinds of record, so only the
    // url ones are gathered. The refused file URL must not be among them.
    if (rec.value("kind", "") == "url") urls.push_back(rec.value("url", ""));
  }
  EXPECT_EQ(urls, std::vector<std::string>{"market://details?id=org.example.farm"});
}

}  // namespace
}  // namespace platform
