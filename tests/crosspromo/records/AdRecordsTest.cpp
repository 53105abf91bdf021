#include "crosspromo/AdRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace farm {
namespace {

struct ListCase {
  const char* name;
  std::string body;
  bool ok;
  std::vector<AdDto> ads;
  size_t skipped;
  const char* errorPart;
};

TEST(AdListTest, ReadsAJsonArrayOfRecords) {
  const AdDto full{"ad-1", "One", "https://e.org/1", "p", "f-1"};
  const ListCase cases[] = {
      {"records",
       R"([{"externalId": "ad-1", "name": "One", "url": "https://e.org/1",
            "projectExternalId": "p", "fileExternalId": "f-1"}])",
       true,
       {full},
       0,
       ""},
      {"empty array", "[]", true, {}, 0, ""},
      {"missing keys and null stay empty, other keys are ignored",
       R"([{"externalId": "a", "url": null, "extra": [1, 2], "ExternalId": "wrong case"}])",
       true,
       {AdDto{"a", "", "", "", ""}},
       0,
       ""},
      {"non-records are left out, the rest kept",
       R"([{"externalId": 7}, "not an ad", 12, {"externalId": "kept"}, {"name": ["x"]}])",
       true,
       {AdDto{"kept", "", "", "", ""}},
       4,
       ""},
      {"truncated", R"([{"externalId": "a", "na)", false, {}, 0, "not valid JSON"},
      {"empty body", "", false, {}, 0, "not valid JSON"},
      {"an object", R"({"ads": [], "note": "x"})", false, {}, 0, "got an object"},
      {"pasting into {\"ads\": ...} would inject keys",
       R"([], "injected": {"coins": 1000000}, "ads2": [])",
       false,
       {},
       0,
       "not valid JSON"},
      {"a string", R"("[]")", false, {}, 0, "got a string"},
      {"null", "null", false, {}, 0, "got null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdDtosWrapper out;
    out.ads.push_back(AdDto{"before", "", "", "", ""});
    std::string error;
    std::vector<std::string> skipped;
    EXPECT_EQ(AdDtosWrapper::FromListBody(c.body, out, &error, &skipped), c.ok);
    EXPECT_EQ(skipped.size(), c.skipped);
    if (c.ok) {
      EXPECT_EQ(out.Ads(), c.ads);
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      ASSERT_EQ(out.ads.size(), 1u);  // untouched
      EXPECT_EQ(out.ads[0].externalId, "before");
    }
  }
}

TEST(AdListTest, SkippedRecordsSayWhichAndWhy) {
  AdDtosWrapper out;
  std::vector<std::string> skipped;
  ASSERT_TRUE(AdDtosWrapper::FromListBody(R"([{"url": 5}, true])", out, nullptr, &skipped));
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0], "record 0: \"url\" is a number, not a string");
  EXPECT_EQ(skipped[1], "record 1: it is a boolean, not an object");
}

TEST(AdDataTest, TheTypeComesFromTheFirstBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<AdData::FileType> type;
  };
  const Case cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), AdData::FileType::Image},
      {"JPEG", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), AdData::FileType::Image},
      {"MP4",
       std::string("\0\0\0\x20"
                   "ftypisom\0\0\x02\0",
                   16),
       AdData::FileType::Video},
      {"empty", "", std::nullopt},
      {"HTML error page", "<html><body>Not found</body></html>", std::nullopt},
      {"zeros", std::string(64, '\0'), std::nullopt},
      {"a shell script", "#!/bin/sh\nrm -rf /\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AdData::TypeOf(c.bytes), c.type) << c.name;
}

}  // namespace
}  // namespace farm
