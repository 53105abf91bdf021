#include "crosspromo/AdRecords.h"

#include <nlohmann/json.hpp>

#include "platform/image/MediaType.h"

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

bool AdDtosWrapper::FromListBody(std::string_view body, AdDtosWrapper& out, std::string* error,
                                 std::vector<std::string>* skipped) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  json doc;
  try {
    doc = json::parse(body);
  } catch (const json::parse_error& e) {
    return fail("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  if (!doc.is_array()) return fail(std::string("a JSON array was expected, got ") + JsonKind(doc));
  AdDtosWrapper read;
  for (size_t i = 0; i < doc.size(); ++i) {
    AdDto ad;
    std::string why;
    if (ReadRecord(doc[i], ad, why)) {
      read.ads.push_back(std::move(ad));
    } else if (skipped) {
      skipped->push_back("record " + std::to_string(i) + ": " + why);
    }
  }
  out = std::move(read);
  return true;
}

std::optional<AdData::FileType> AdData::TypeOf(std::string_view bytes) {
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
