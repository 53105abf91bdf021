#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Opening a link in the browser or the store app. Only schemes listed in the setting
// engine.url.allowedSchemes (default http, https, market) are opened, and only URLs without
// spaces or control characters; anything else is refused and logged.
class Url {
 public:
  // True when the URL was accepted and handed on. Headless: nothing is opened; the request is
  // logged ("Open URL {0}") and traced (kind "url").
  static bool Open(std::string_view url);
  // Whether Open would accept `url`; `reason` says why not.
  static bool IsAllowed(std::string_view url, std::string* reason = nullptr);
  // The scheme in lower case ("https"), or empty when the URL does not start with one.
  static std::string Scheme(std::string_view url);

  // What this device opens for `url`: a market link where there is no store app (desktop) goes
  // to the store's web page (setting engine.url.marketWebPage, followed by the link's query);
  // other URLs are unchanged. Empty when a market link has no query to carry over.
  static std::string ForThisDevice(std::string_view url, bool hasStoreApp);
  static void SetHeadless(bool headless);
  static bool IsHeadless();

  // Test hook: gets every accepted URL; while one is set, nothing reaches the system.
  using OpenHook = std::function<void(const std::string& url)>;
  static void SetOpenHook(OpenHook hook);
};

}  // namespace platform
