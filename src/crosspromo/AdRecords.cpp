/*
 * Reads ad records from a JSON array and sorts media bytes into image or video. ReadListBody
 * checks the nesting depth, then parses with a callback that converts each top-level element when
 * it is complete and drops it, so the whole list is never held as a document. A bad record is
 * skipped and counted; bad JSON or another top-level kind fails the read and leaves the output
 * unchanged.
 */
#include "crosspromo/AdRecords.h"

#include <nlohmann/json.hpp>

#include "platform/image/MediaType.h"
#include "platform/store/JsonText.h"

namespace farm {

namespace {

using nlohmann::json;

const char* JsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::null:
      return "null";
    case json::value_t::discarded:
      return "nothing";
    // The integer, unsigned and floating-point kinds all end up here.
    default:
      return "a number";
  }
}

// One record; false with `why` when it is not one.
bool ReadRecord(const json& j, AdDto& ad, std::string& why) {
  if (!j.is_object()) {
    why = std::string("it is ") + JsonKind(j) + ", not an object";
    return false;
  }
  const std::pair<const char*, std::string AdDto::*> fields[] = {
      {"externalId", &AdDto::externalId},
      {"name", &AdDto::name},
      {"url", &AdDto::url},
      {"projectExternalId", &AdDto::projectExternalId},
      {"fileExternalId", &AdDto::fileExternalId},
  };
  for (auto [key, member] : fields) {
    auto it = j.find(key);
    // A missing or null field keeps the member's default, while a value of another type rejects
    // the whole record.
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) {
      why = std::string("\"") + key + "\" is " + JsonKind(*it) + ", not a string";
      return false;
    }
    ad.*member = it->get<std::string>();
  }
  return true;
}

}  // namespace

bool AdDtosWrapper::ReadListBody(std::string_view body, const AdListLimits& limits, AdListRead& out,
                                 std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  size_t deepAt = 0;
  if (platform::JsonNestingDepth(body, false, platform::kMaxJsonDepth, &deepAt) >
      platform::kMaxJsonDepth) {
    return fail("nested deeper than " + std::to_string(platform::kMaxJsonDepth) +
                " levels (at byte " + std::to_string(deepAt) + ")");
  }
  AdListRead read;
  bool topIsArray = false;
  size_t index = 0;
  // Each whole member of the top array is read here and dropped from the document.
  json::parser_callback_t take = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth == 0) {
      if (event == json::parse_event_t::array_start) topIsArray = true;
      return true;
    }
    // For [{"name":"a"}, 7] the field arrives at depth 2 and is kept until its object ends at
    // depth 1 as record 0; the 7 arrives at depth 1 as record 1 and is skipped.
    if (depth != 1 || !topIsArray) return true;
    if (event != json::parse_event_t::value && event != json::parse_event_t::object_end &&
        event != json::parse_event_t::array_end) {
      return true;
    }
    // Counts every element, bad or surplus ones included, so a message names the position in the
    // body.
    size_t i = index++;
    // Only accepted records use up the limit. With maxAds 2 and four good records, two are kept
    // and beyondMaxAds becomes 2.
    if (read.ads.size() >= limits.maxAds) {
      ++read.beyondMaxAds;
      return false;
    }
    AdDto ad;
    std::string why;
    if (ReadRecord(parsed, ad, why)) {
      read.ads.push_back(std::move(ad));
    } else {
      ++read.skippedCount;
      if (read.skipped.size() < limits.maxSkippedNamed) {
        read.skipped.push_back("record " + std::to_string(i) + ": " + why);
      }
    }
    return false;
  };
  json doc;
  try {
    doc = json::parse(body, take);
  } catch (const json::parse_error& e) {
    return fail("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception&) {
    // A number such as 1e999 raises an out-of-range error, which has no byte position.
    return fail("not valid JSON (a number too large)");
  }
  // The callback drops the elements but not the array itself, so a good list ends as an empty
  // array here.
  if (!doc.is_array()) return fail(std::string("a JSON array was expected, got ") + JsonKind(doc));
  out = std::move(read);
  return true;
}

bool AdDtosWrapper::FromListBody(std::string_view body, AdDtosWrapper& out, std::string* error,
                                 std::vector<std::string>* skipped) {
  AdListRead read;
  if (!ReadListBody(body, {}, read, error)) return false;
  if (skipped) *skipped = std::move(read.skipped);
  out.ads = std::move(read.ads);
  return true;
}

std::optional<AdData::FileType> AdData::TypeOf(std::string_view bytes) {
  // The type comes from the content alone; unrecognized bytes give no type.
  switch (platform::SniffMediaType(bytes)) {
    case platform::MediaType::Png:
    case platform::MediaType::Jpeg:
      return FileType::Image;
    case platform::MediaType::Mp4:
      return FileType::Video;
    case platform::MediaType::Unknown:
      break;
  }
  return std::nullopt;
}

const char* FileTypeName(AdData::FileType type) {
  return type == AdData::FileType::Image ? "Image" : "Video";
}

}  // namespace farm
