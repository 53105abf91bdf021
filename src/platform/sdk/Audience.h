#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace platform {

// The most mature ad content an ad SDK may serve: general audiences, parental guidance, teens,
// mature audiences.
enum class AdContentRating { G, PG, T, MA };

// "G", "PG", "T", "MA".
const char* AdContentRatingName(AdContentRating rating);
// The rating named `name` (case-insensitive); false when there is none.
bool ParseAdContentRating(std::string_view name, AdContentRating& rating);

// Who the app's users are, as every ad and analytics SDK is told before it starts: an app for
// children treats every user as a child under the age of consent and takes ads for general
// audiences only. While the app is child-directed no SDK may ask for the device's advertising
// identifier.
struct Audience {
  bool ChildDirected = true;
  bool UnderAgeOfConsent = true;
  AdContentRating MaxAdContentRating = AdContentRating::G;

  bool AdvertisingIdAllowed() const { return !ChildDirected; }

  // From the settings audience.childDirected, audience.underAgeOfConsent and
  // audience.maxAdContentRating. A missing key keeps the default above; a value of the wrong
  // kind is reported (naming the key) and the default kept.
  static Audience FromSettings();

  // One line for logs: "child-directed, under the age of consent, ads rated G at most, no
  // advertising id".
  std::string Describe() const;
  // The trace fields: childDirected, underAgeOfConsent, maxAdContentRating, advertisingId.
  nlohmann::json ToJson() const;

  bool operator==(const Audience&) const = default;
};

}  // namespace platform
