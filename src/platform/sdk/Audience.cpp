/*
 * Turns three settings into an Audience and renders one as a log line or as JSON trace fields.
 * FromSettings starts from the struct's defaults and overwrites a field only when its setting
 * holds a usable value, so a bad setting leaves the strict default in place. One rating table
 * serves both directions, name to rating and back.
 */
#include "platform/sdk/Audience.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "platform/app/Settings.h"
#include "platform/core/Log.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

constexpr std::pair<AdContentRating, const char*> kRatings[] = {
    {AdContentRating::G, "G"},
    {AdContentRating::PG, "PG"},
    {AdContentRating::T, "T"},
    {AdContentRating::MA, "MA"},
};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for negative arguments other than EOF, and a plain char may be
    // negative, hence the casts.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The bool at `key`; a value that is not a bool is reported and `fallback` kept.
bool Flag(const char* key, bool fallback) {
  const nlohmann::json* v = Settings::Instance().Find(key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  LogWarning("Setting {0}: {1} is not true or false; using {2}", key, Printable(v->dump()),
             fallback ? "true" : "false");
  return fallback;
}

}  // namespace

const char* AdContentRatingName(AdContentRating rating) {
  for (auto& [r, name] : kRatings) {
    if (r == rating) return name;
  }
  // Reached for a value outside the table, such as an integer cast to the enum; the strictest
  // rating then stands in.
  return "G";
}

// On failure `rating` keeps the value the caller put in: "pg" gives PG, while "PG-13" matches no
// entry by length and returns false.
bool ParseAdContentRating(std::string_view name, AdContentRating& rating) {
  for (auto& [r, n] : kRatings) {
    if (SameText(name, n)) {
      rating = r;
      return true;
    }
  }
  return false;
}

Audience Audience::FromSettings() {
  Audience a;
  a.ChildDirected = Flag("audience.childDirected", a.ChildDirected);
  a.UnderAgeOfConsent = Flag("audience.underAgeOfConsent", a.UnderAgeOfConsent);
  if (const nlohmann::json* v = Settings::Instance().Find("audience.maxAdContentRating")) {
    AdContentRating rating = a.MaxAdContentRating;
    // The type test comes first because get<std::string> throws on a value that is not a string.
    if (v->is_string() && ParseAdContentRating(v->get<std::string>(), rating)) {
      a.MaxAdContentRating = rating;
    } else {
      LogWarning("Setting audience.maxAdContentRating: {0} is not one of G, PG, T, MA; using {1}",
                 Printable(v->dump()), AdContentRatingName(a.MaxAdContentRating));
    }
  }
  return a;
}

std::string Audience::Describe() const {
  std::string out = ChildDirected ? "child-directed" : "not child-directed";
  out += UnderAgeOfConsent ? ", under the age of consent" : ", of the age of consent";
  out += ", ads rated ";
  out += AdContentRatingName(MaxAdContentRating);
  out += " at most, ";
  out += AdvertisingIdAllowed() ? "advertising id allowed" : "no advertising id";
  return out;
}

nlohmann::json Audience::ToJson() const {
  return {{"childDirected", ChildDirected},
          {"underAgeOfConsent", UnderAgeOfConsent},
          {"maxAdContentRating", AdContentRatingName(MaxAdContentRating)},
          {"advertisingId", AdvertisingIdAllowed()}};
}

}  // namespace platform
