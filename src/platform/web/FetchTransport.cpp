// The HTTP transport of the browser build: the page's fetch, on the page's thread. The client
// (net/Http.cpp) applies the same rules as on the desktop; the browser's URL parser stands in for
// libcurl's, since that is what fetch reads. The browser follows redirects itself; where it ends
// must pass the same rules, or the request fails.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/net/HttpTransport.h"

// Starts a fetch; the page calls farm_fetch_done(id, ...) once it has ended.
// clang-format off
EM_JS(void, farm_fetch_start, (int id, int post, const char* urlText, double timeoutMs,
                               double maxBytes), {
  var url = UTF8ToString(urlText);
  var requests = Module["farmFetches"] = Module["farmFetches"] || {};
  var controller = new AbortController();
  var why = null;
  requests[id] = function(reason) { why = reason; controller.abort(); };
  var timer = setTimeout(function() { why = "timed out"; controller.abort(); }, timeoutMs);
  function done(status, body, error, finalUrl) {
    clearTimeout(timer);
    delete requests[id];
    var bytes = body || new Uint8Array(0);
    var bodyPtr = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, bodyPtr);
    var text = [error || "", finalUrl || ""];
    var ptrs = text.map(function(s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    });
    Module["_farm_fetch_done"](id, status, bodyPtr, bytes.length, error ? 1 : 0, ptrs[0], ptrs[1]);
    _free(bodyPtr);
    ptrs.forEach(function(p) { _free(p); });
  }
  var init = {method: post ? "POST" : "GET", signal: controller.signal, redirect: "follow",
              credentials: "omit", cache: "no-store"};
  if (post) init.body = new Uint8Array(0);
  fetch(url, init).then(function(response) {
    var declared = Number(response.headers.get("Content-Length"));
    if (declared > maxBytes) {
      why = "response too large";
      controller.abort();
      throw new Error(why);
    }
    var statusLine = response.ok ? "" : ("HTTP " + response.status + " " + response.statusText).trim();
    if (!response.body) {
      return response.arrayBuffer().then(function(b) {
        done(response.status, new Uint8Array(b), statusLine, response.url);
      });
    }
    var reader = response.body.getReader();
    var parts = [];
    var total = 0;
    function pump() {
      return reader.read().then(function(r) {
        if (r.done) {
          var all = new Uint8Array(total);
          var at = 0;
          parts.forEach(function(p) { all.set(p, at); at += p.length; });
          done(response.status, all, statusLine, response.url);
          return;
        }
        total += r.value.length;
        if (total > maxBytes) {
          why = "response too large";
          controller.abort();
          throw new Error(why);
        }
        parts.push(r.value);
        return pump();
      });
    }
    return pump();
  }).catch(function(e) {
    done(0, null, why || ("fetch failed: " + (e && e.message ? e.message : String(e))), "");
  });
});

EM_JS(void, farm_fetch_abort, (int id), {
  var requests = Module["farmFetches"] || {};
  if (requests[id]) requests[id]("cancelled");
});

// The browser's reading of a URL: "scheme:host" (scheme without its colon), or empty when it
// is not a URL. The result is malloc'ed.
EM_JS(char*, farm_url_parts, (const char* urlText), {
  var out = "";
  try {
    var u = new URL(UTF8ToString(urlText));
    out = u.protocol.replace(/:$/, "").toLowerCase() + ":" + u.hostname;
  } catch (e) {
    out = "";
  }
  var n = lengthBytesUTF8(out) + 1;
  var p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});
// clang-format on

namespace platform {
namespace {

using detail::HttpState;

constexpr char kCancelled[] = "cancelled";

// Requests the page is running, by id; only the page's thread touches it.
std::unordered_map<int, std::shared_ptr<HttpState>>& Running() {
  static std::unordered_map<int, std::shared_ptr<HttpState>> running;
  return running;
}

int NextId() {
  static int id = 0;
  return ++id;
}

void Finish(HttpState& s, long status, bool networkError, std::string error) {
  detail::FinishHttp(s, status, networkError, std::move(error));
}

class FetchTransport : public detail::HttpTransport {
 public:
  bool ParseUrl(std::string_view url, std::string& scheme, std::string& host,
                std::string& reason) override {
    if (url.empty()) {
      reason = "empty URL";
      return false;
    }
    for (unsigned char c : url) {
      if (c <= 0x20 || c == 0x7f) {
        reason = "the URL contains a space or control character";
        return false;
      }
    }
    std::string text(url);
    char* raw = farm_url_parts(text.c_str());
    std::string parts = raw ? raw : "";
    std::free(raw);
    auto colon = parts.find(':');
    if (parts.empty() || colon == std::string::npos) {
      reason = "invalid URL";
      return false;
    }
    scheme = parts.substr(0, colon);
    host = parts.substr(colon + 1);
    return true;
  }

  bool Start() override { return true; }

  void Shutdown() override {
    if (!MainThread::IsMainThread()) return;
    std::vector<int> ids;
    for (auto& [id, state] : Running()) ids.push_back(id);
    for (int id : ids) farm_fetch_abort(id);
  }

  void Submit(std::shared_ptr<HttpState> state) override {
    if (!MainThread::IsMainThread()) {
      // fetch lives on the page's thread; the engine makes requests there only.
      Finish(*state, 0, true, "a request from another thread than the page's");
      return;
    }
    int id = NextId();
    Running()[id] = state;
    farm_fetch_start(id, state->method == HttpState::Method::Post ? 1 : 0, state->url.c_str(),
                     static_cast<double>(state->timeoutMs), static_cast<double>(state->maxBytes));
  }

  void Wake() override {
    // Cancelled requests stop now; one cancelled elsewhere stops when its answer comes.
    if (!MainThread::IsMainThread()) return;
    std::vector<int> ids;
    for (auto& [id, state] : Running()) {
      if (state->cancelled.load()) ids.push_back(id);
    }
    for (int id : ids) farm_fetch_abort(id);
  }

  size_t InFlight() const override { return MainThread::IsMainThread() ? Running().size() : 0; }
};

}  // namespace

namespace detail {

HttpTransport* FetchHttpTransport() {
  static FetchTransport transport;
  return &transport;
}

}  // namespace detail

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void farm_fetch_done(int id, int status, const uint8_t* body,
                                                     int size, int failed, const char* error,
                                                     const char* finalUrl) {
  using namespace platform;
  auto& running = Running();
  auto it = running.find(id);
  if (it == running.end()) return;
  std::shared_ptr<HttpState> s = it->second;
  running.erase(it);
  if (s->cancelled.load()) {
    Finish(*s, 0, true, kCancelled);
    return;
  }
  if (failed && status == 0) {
    Finish(*s, 0, true, error);
    return;
  }
  // The browser followed any redirects: where it ended must pass the same rules.
  std::string reason;
  if (finalUrl[0] && finalUrl != s->url &&
      !detail::CheckHttpUrl(finalUrl, s->allowPlainHttp, reason)) {
    Finish(*s, 0, true, "redirect to a refused URL: " + reason);
    return;
  }
  s->body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(size));
  Finish(*s, status, false, status >= 400 ? std::string(error) : std::string());
}
