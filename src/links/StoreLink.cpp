/*
 * Builds the link to the app's store page from the settings, or gives an empty string when the id
 * is malformed. StorePageLink picks the link form at compile time and passes the id to StoreLink,
 * which builds nothing unless IsApplicationId accepts it.
 */
#include "links/StoreLink.h"

#include "platform/app/Settings.h"
#include "platform/core/Log.h"
#include "platform/store/Printable.h"

namespace farm {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsApplicationId(std::string_view id) {
  int parts = 0;
  size_t start = 0;
  while (true) {
    size_t dot = id.find('.', start);
    // Without a further dot the length is npos, which substr cuts to the rest of the string. For
    // "a." that leaves an empty last part, so the id is refused.
    std::string_view part = id.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || !IsLetter(part[0])) return false;
    for (char c : part) {
      if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
    }
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A single part such as "farm" is well formed but still refused.
  return parts >= 2;
}

std::string StoreLink(std::string_view id, bool storeApp, std::string_view webPagePrefix) {
  if (!IsApplicationId(id)) return {};
  std::string prefix = storeApp ? std::string("market://details?id=") : std::string(webPagePrefix);
  return prefix + std::string(id);
}

std::string StorePageLink() {
  const platform::Settings& settings = platform::Settings::Instance();
  std::string id = settings.GetString("links.applicationId");
#if defined(__ANDROID__)
  constexpr bool storeApp = true;
#else
  constexpr bool storeApp = false;
#endif
  std::string link = StoreLink(id, storeApp, settings.GetString("links.storeWebUrl"));
  if (link.empty()) {
    platform::LogWarning("links.applicationId \"{0}\" is not an application id; no store link",
                         platform::Printable(id));
  }
  return link;
}

}  // namespace farm
