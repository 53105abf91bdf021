/*
 * Checks how the JSON body of an ads list becomes records, and how a file's bytes decide whether
 * it is an image or a video. Tables of bodies go through FromListBody, which fills a wrapper or
 * fails with a reason, and through ReadListBody, which also applies limits and counts what it left
 * out. Bodies are literals or built in memory, and the tests share no state, so they can run in
 * any order.
 */
#include "crosspromo/AdRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace farm {
namespace {

// `ads` is compared only when `ok` is true and `errorPart` only when it is false; `skipped` is
// checked either way, so failing cases expect 0.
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
    // A record put in beforehand tests both outcomes: success must replace it (the empty array
    // expects no ads at all), and failure must leave it alone.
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

// Records are numbered from 0 by their place in the array. The error pointer may be null here, as
// the body itself parses.
TEST(AdListTest, SkippedRecordsSayWhichAndWhy) {
  AdDtosWrapper out;
  std::vector<std::string> skipped;
  ASSERT_TRUE(AdDtosWrapper::FromListBody(R"([{"url": 5}, true])", out, nullptr, &skipped));
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0], "record 0: \"url\" is a number, not a string");
  EXPECT_EQ(skipped[1], "record 1: it is a boolean, not an object");
}

// `extra` is pasted in raw after the last value, so it must bring its own leading comma. With n =
// 0 the result is "[]".
std::string Records(size_t n, const char* extra = "") {
  std::string body = "[";
  for (size_t i = 0; i < n; ++i) {
    if (i) body += ",";
    body +=
        R"({"externalId": "ad-)" + std::to_string(i) + R"(", "fileExternalId": "f")" + extra + "}";
  }
  return body + "]";
}

// At most maxAds records are taken (the first good ones); the rest are counted, not kept.
TEST(AdListTest, ReadListBodyKeepsToItsLimits) {
  // `limits` holds the cap on ads, then the cap on reasons kept. `skippedCount` goes on counting
  // past the second cap, while `beyond` counts whatever follows the last ad taken, good or bad.
  struct Case {
    const char* name;
    std::string body;
    AdListLimits limits;
    size_t ads, skippedNamed, skippedCount, beyond;
    const char* lastId;
  };
  // In each row ads, skippedCount and beyond add up to the array's length. With {1, 2}, the
  // numbers 1, 2 and 3 are skipped but just two are named, "a" fills the cap, and "b" and 4 lie
  // beyond: 1 + 3 + 2 = 6.
  const Case cases[] = {
      {"no limits", Records(30), {}, 30, 0, 0, 0, "ad-29"},
      {"the first 20 of 100,000", Records(100000), {20, 5}, 20, 0, 0, 99980, "ad-19"},
      {"bad records do not count",
       R"([1, 2, 3, {"externalId": "a"}, {"externalId": "b"}, 4])",
       {1, 2},
       1,
       2,
       3,
       2,
       "a"},
      {"a bad record after the cap is only counted",
       R"([{"externalId": "a"}, 5, 6])",
       {1, 5},
       1,
       0,
       0,
       2,
       "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdListRead read;
    std::string error;
    ASSERT_TRUE(AdDtosWrapper::ReadListBody(c.body, c.limits, read, &error)) << error;
    EXPECT_EQ(read.ads.size(), c.ads);
    EXPECT_EQ(read.skipped.size(), c.skippedNamed);
    EXPECT_EQ(read.skippedCount, c.skippedCount);
    EXPECT_EQ(read.beyondMaxAds, c.beyond);
    // Stops here on an empty list, since back() on it would be undefined.
    ASSERT_FALSE(read.ads.empty());
    EXPECT_EQ(read.ads.back().externalId, c.lastId);
  }
  // The last element is added without a comma, which JSON forbids before "]", making 1001. No ad
  // is taken, so the cap of 20 is never reached and all of them count as skipped.
  std::string manyBad = "[";
  for (int i = 0; i < 1000; ++i) manyBad += "true,";
  manyBad += "true]";
  AdListRead read;
  ASSERT_TRUE(AdDtosWrapper::ReadListBody(manyBad, {20, 5}, read));
  EXPECT_EQ(read.skipped.size(), 5u);
  EXPECT_EQ(read.skippedCount, 1001u);
}

TEST(AdListTest, HostileBodiesFailWithAShortReason) {
  // The 300 braces break the grammar at the second one, yet the depth is the reason expected.
  // 1e400 is well-formed but too large for a double.
  const std::pair<std::string, const char*> cases[] = {
      {std::string(100000, '['), "nested deeper than 256 levels"},
      {"[" + std::string(300, '{'), "nested deeper than 256 levels"},
      {"[1e400]", "not valid JSON"},
      {R"([{"externalId": "a", "n": )" + std::string(100000, '9') + "e999}]", "not valid JSON"},
  };
  for (const auto& [body, part] : cases) {
    AdListRead read;
    std::string error;
    EXPECT_FALSE(AdDtosWrapper::ReadListBody(body, {}, read, &error));
    EXPECT_NE(error.find(part), std::string::npos) << error;
    // Keeps a body of 100,000 characters from being echoed into the message.
    EXPECT_LT(error.size(), 100u) << error;
  }
}

TEST(AdDataTest, TheTypeComesFromTheFirstBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<AdData::FileType> type;
  };
  // Lengths are given because the bytes contain NULs, where a plain literal would end. The MP4
  // literal is split so that the "f" is not read as part of the hex escape before it.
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
