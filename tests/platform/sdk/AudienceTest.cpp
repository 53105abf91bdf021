/*
 * Checks how the audience for ads and analytics is read from settings, and what is then said about
 * it. The first test feeds settings texts through the shared Settings instance and compares the
 * resulting Audience and its warnings. The second builds Audience values directly and checks that
 * the description, the JSON and the advertising id rule agree with each other.
 */
#include "platform/sdk/Audience.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Settings.h"
#include "support/LogRecorder.h"

namespace platform {
namespace {

using testsupport::LogRecorder;

class AudienceTest : public ::testing::Test {
 protected:
  // Settings is one shared instance, so texts loaded here would otherwise still be there for the
  // next test.
  ~AudienceTest() override { Settings::Instance().Clear(); }
};

TEST_F(AudienceTest, SettingsGiveTheAudienceAndBadValuesKeepTheChildSafeDefaults) {
  struct Case {
    const char* name;
    const char* settings;  // audience.json
    Audience expected;
    const char* warning;  // part of a warning, or empty
  };
  // A default Audience is child-directed, under the age of consent and rated G, and it is what bad
  // values fall back to.
  const Audience children{};
  // Fields fall back one by one: a rating of PG alone keeps both flags true. The rating is read
  // without regard to case, as "t" gives T.
  const std::vector<Case> cases = {
      {"NoSettings", "{}", children, ""},
      {"TheShippedValues",
       R"({"childDirected": true, "underAgeOfConsent": true, "maxAdContentRating": "G"})", children,
       ""},
      {"NotForChildren",
       R"({"childDirected": false, "underAgeOfConsent": false, "maxAdContentRating": "t"})",
       {false, false, AdContentRating::T},
       ""},
      {"ARatingOnly", R"({"maxAdContentRating": "PG"})", {true, true, AdContentRating::PG}, ""},
      {"AnUnknownRating", R"({"maxAdContentRating": "X"})", children,
       "audience.maxAdContentRating: \"X\" is not one of G, PG, T, MA; using G"},
      {"ARatingOfTheWrongKind", R"({"maxAdContentRating": 3})", children,
       "audience.maxAdContentRating: 3 is not one"},
      {"AFlagAsText", R"({"childDirected": "no"})", children,
       "audience.childDirected: \"no\" is not true or false; using true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"audience", c.settings}}));
    // Recording starts after the load, so the warnings checked are those of FromSettings.
    LogRecorder log;
    EXPECT_EQ(Audience::FromSettings(), c.expected);
    if (*c.warning) {
      EXPECT_TRUE(log.Has(c.warning, LogLevel::Warning));
    } else {
      EXPECT_TRUE(log.At(LogLevel::Warning).empty());
    }
  }
}

TEST_F(AudienceTest, NoAdvertisingIdWhileChildDirected) {
  struct Case {
    Audience audience;
    std::string line;
    bool advertisingId;
  };
  // The id depends on childDirected alone. The second case allows it although the user is under
  // the age of consent, and the third refuses it although the user is not.
  const std::vector<Case> cases = {
      {{},
       "child-directed, under the age of consent, ads rated G at most, no advertising id",
       false},
      {{false, true, AdContentRating::PG},
       "not child-directed, under the age of consent, ads rated PG at most, advertising id "
       "allowed",
       true},
      {{true, false, AdContentRating::MA},
       "child-directed, of the age of consent, ads rated MA at most, no advertising id",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.audience.AdvertisingIdAllowed(), c.advertisingId);
    EXPECT_EQ(c.audience.Describe(), c.line);
    nlohmann::json j = c.audience.ToJson();
    EXPECT_EQ(j["childDirected"], c.audience.ChildDirected);
    EXPECT_EQ(j["underAgeOfConsent"], c.audience.UnderAgeOfConsent);
    EXPECT_EQ(j["maxAdContentRating"], AdContentRatingName(c.audience.MaxAdContentRating));
    EXPECT_EQ(j["advertisingId"], c.advertisingId);
  }
}

}  // namespace
}  // namespace platform
