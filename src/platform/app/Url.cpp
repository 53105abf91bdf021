/*
 * Decides whether a link may be opened and passes accepted ones to SDL. Open runs IsAllowed, which
 * checks the characters and compares the scheme with a list from Settings; it then calls the hook
 * if set, stops at a log and trace entry when headless, and otherwise rewrites market links before
 * SDL_OpenURL. The headless flag is atomic and the hook has a mutex, but the Settings reads are
 * unlocked, so settings must be loaded beforehand.
 */
#include "platform/app/Url.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/app/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

std::atomic<bool> headless{false};

// Function-local statics are created on first use, so a hook can be set even during static
// initialization.
std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}
Url::OpenHook& Hook() {
  static Url::OpenHook hook;
  return hook;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// For log lines: the URL may hold anything.
std::string Shown(std::string_view url) { return "\"" + Printable(url) + "\""; }

}  // namespace

std::string Url::Scheme(std::string_view url) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) return {};
  for (size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return Lowered(url.substr(0, colon));
}

bool Url::IsAllowed(std::string_view url, std::string* reason) {
  auto refuse = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (url.empty()) return refuse("empty URL");
  // Read as unsigned char because UTF-8 bytes above 0x7f could otherwise be negative and count as
  // control characters.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return refuse("contains a space or control character");
  }
  if (!IsValidUtf8(url)) return refuse("not valid UTF-8");
  std::string scheme = Scheme(url);
  if (scheme.empty()) return refuse("no scheme");
  // The extra one is the colon: "https:" has 6 characters, 5 of them the scheme.
  if (url.size() == scheme.size() + 1) return refuse("nothing after the scheme");
  static const std::vector<std::string> kDefault = {"http", "https", "market"};
  for (const auto& allowed :
       Settings::Instance().GetStringList("engine.url.allowedSchemes", kDefault)) {
    // The scheme is already in lower case, so entries in the setting may use any case.
    if (Lowered(allowed) == scheme) return true;
  }
  return refuse("scheme \"" + scheme + "\" is not allowed");
}

bool Url::Open(std::string_view url) {
  std::string reason;
  if (!IsAllowed(url, &reason)) {
    LogWarning("Refused to open URL {0}: {1}", Shown(url), reason);
    return false;
  }
  std::string text(url);
  OpenHook hook;
  {
    std::lock_guard lock(HookMutex());
    // Copied under the lock and called after its release, so a hook may call SetOpenHook without
    // deadlock.
    hook = Hook();
  }
  if (hook) hook(text);
  // Tested after the hook has run, so a headless run with a hook gets both the call and the trace.
  if (IsHeadless()) {
    LogInfo("Open URL {0}", text);
    Trace::Write("url", {{"url", text}});
    return true;
  }
  if (hook) return true;
  const bool storeApp = std::string_view(SDL_GetPlatform()) == "Android";
  text = ForThisDevice(text, storeApp);
  if (text.empty()) {
    LogWarning("Refused to open URL {0}: a market link without a query", Shown(url));
    return false;
  }
  if (SDL_OpenURL(text.c_str()) != 0) {
    LogWarning("Cannot open URL {0}: {1}", text, SDL_GetError());
    return false;
  }
  return true;
}

std::string Url::ForThisDevice(std::string_view url, bool hasStoreApp) {
  if (hasStoreApp || Scheme(url) != "market") return std::string(url);
  const auto query = url.find('?');
  if (query == std::string_view::npos || query + 1 == url.size()) return {};
  return Settings::Instance().GetString("engine.url.marketWebPage",
                                        "https://play.google.com/store/apps/details?") +
         std::string(url.substr(query + 1));
}

void Url::SetHeadless(bool value) { headless.store(value); }

bool Url::IsHeadless() { return headless.load(); }

void Url::SetOpenHook(OpenHook hook) {
  std::lock_guard lock(HookMutex());
  Hook() = std::move(hook);
}

}  // namespace platform
