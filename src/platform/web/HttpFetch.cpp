// The HTTP client of the browser build: the page's fetch, on the page's thread. The same rules
// as the desktop client (schemes, loopback-only plain http, size cap, time-outs, offline), with
// the browser's URL parser in place of libcurl's, since that is what fetch reads. The browser
// follows redirects itself; the final URL must pass the same rules, or the request fails.
#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/MainThread.h"
#include "platform/core/Trace.h"
#include "platform/net/Http.h"
#include "platform/store/Printable.h"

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
    // From here on an abort for this id finds nothing and does nothing.
    delete requests[id];
    var bytes = body || new Uint8Array(0);
    // An empty body still gets one byte, since malloc(0) may return null. HEAPU8 is used only
    // after the allocation, because growing the memory replaces that view.
    var bodyPtr = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, bodyPtr);
    var text = [error || "", finalUrl || ""];
    var ptrs = text.map(function(s) {
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    });
    // The C++ side copies what it keeps before it returns, so the buffers can be freed right
    // after. The failed flag is also 1 for an answer such as 404, which is why the receiver looks
    // at the status too.
    Module["_farm_fetch_done"](id, status, bodyPtr, bytes.length, error ? 1 : 0, ptrs[0], ptrs[1]);
    _free(bodyPtr);
    ptrs.forEach(function(p) { _free(p); });
  }
  var init = {method: post ? "POST" : "GET", signal: controller.signal, redirect: "follow",
              credentials: "omit", cache: "no-store"};
  if (post) init.body = new Uint8Array(0);
  fetch(url, init).then(function(response) {
    // A missing header reads as 0 and passes; the count in pump() then enforces the limit.
    var declared = Number(response.headers.get("Content-Length"));
    if (declared > maxBytes) {
      why = "response too large";
      controller.abort();
      throw new Error(why);
    }
    // Gives "HTTP 404 Not Found"; the trim matters when the server sends no status text, as with
    // HTTP/2.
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
        // Counted before the chunk is kept: with a limit of 10, chunks of 6 and 6 bytes fail at 12
        // and the second is never stored.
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
    // Status 0 marks a request that ended without a usable answer. `why` comes first, so a
    // time-out or cancel is reported as such and not as the browser's general abort error.
    done(0, null, why || ("fetch failed: " + (e && e.message ? e.message : String(e))), "");
  });
});

// Only asks for the abort: the result arrives later through farm_fetch_done, so the request is not
// yet done when this returns. An unknown or ended id is ignored.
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

namespace detail {

// One request's settings and result, shared by the HttpRequest and the Running() table. The result
// fields are written before `done` is set and may be read only after it is seen as true.
struct HttpState {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;
  long timeoutMs = 15000;
  int64_t maxBytes = 32 << 20;
  bool allowPlainHttp = false;
  // Stays 0 for a request that was refused before it reached the page.
  int id = 0;

  std::atomic<bool> done{false};

  long status = 0;
  bool networkError = false;
  std::string error;
  std::string body;
};

}  // namespace detail

namespace {

using detail::HttpState;

constexpr char kOffline[] = "No internet connection";

// Ends a request, whether refused or answered. A body must be in place before the call, and a
// network error discards it.
void Finish(HttpState& s, long status, bool networkError, std::string error) {
  s.status = status;
  s.networkError = networkError;
  s.error = std::move(error);
  if (networkError) std::string().swap(s.body);
  Trace::Write("http", {{"method", s.method == HttpState::Method::Get ? "GET" : "POST"},
                        {"url", Printable(s.url)},
                        {"status", status},
                        {"error", Printable(s.error)}});
  // Must come last: the release store pairs with the acquire loads of the readers, who then see
  // every field above.
  s.done.store(true, std::memory_order_release);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLoopbackHost(std::string host) {
  for (char& c : host) c = Lower(c);
  if (host == "localhost" || host == "[::1]") return true;
  int parts = 0;
  size_t i = 0;
  int first = -1;
  // The `<=` gives a trailing dot one more round, where the empty part is refused. Without such a
  // dot, i ends at size + 1 and the loop stops.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string::npos) end = host.size();
    std::string_view part(host.data() + i, end - i);
    // At most three digits keeps the value at 999 or less, so it cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    i = end + 1;
  }
  return parts == 4 && first == 127;
}

// The one gate for addresses, used before sending, for the end of a redirect and by IsAllowed.
// `reason` is written only on refusal.
bool CheckUrl(std::string_view url, bool allowPlainHttp, std::string& reason) {
  if (url.empty()) {
    reason = "empty URL";
    return false;
  }
  // Looks at the raw text, because the browser's parser silently removes tabs, line breaks and
  // outer spaces. Bytes above 0x7f pass.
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
  // The first colon ends the scheme; later ones belong to an IPv6 host, so "http:[::1]" splits
  // into "http" and "[::1]".
  auto colon = parts.find(':');
  if (parts.empty() || colon == std::string::npos) {
    reason = "invalid URL";
    return false;
  }
  std::string scheme = parts.substr(0, colon);
  std::string host = parts.substr(colon + 1);
  if (scheme != "http" && scheme != "https") {
    reason = "scheme \"" + Printable(scheme) + "\" is not allowed (only http and https)";
    return false;
  }
  if (host.empty()) {
    reason = "the URL has no host";
    return false;
  }
  if (scheme == "http" && !allowPlainHttp && !IsLoopbackHost(host)) {
    reason = "plain http is only allowed to loopback hosts; use https";
    return false;
  }
  return true;
}

// A missing, non-numeric or non-finite setting gives the fallback, so callers can clamp the result
// without testing for NaN.
double SettingNumber(const char* key, double fallback) {
  const auto* v = Settings::Instance().Find(key);
  if (!v || !v->is_number()) return fallback;
  double d = v->get<double>();
  return std::isfinite(d) ? d : fallback;
}

std::shared_ptr<HttpState> NewState(HttpState::Method method, std::string_view url) {
  auto s = std::make_shared<HttpState>();
  s->method = method;
  s->url = std::string(url);
  double total = SettingNumber("engine.http.timeoutSeconds", 15);
  if (total <= 0) total = 15;
  // Between 1 ms and one day: 2.5 s becomes 2500, and 0.0001 s rounds to 0 and is raised to 1. The
  // upper bound of 86400000 fits a 32-bit long.
  s->timeoutMs = std::max(1L, std::lround(std::min(total, 86400.0) * 1000));
  double maxBytes = SettingNumber("engine.http.maxBytes", 32 << 20);
  // A negative setting becomes 0, which allows only empty bodies. The cap of 1e15 keeps the cast
  // in range and the value exact when it goes to the page as a double.
  s->maxBytes = maxBytes < 0 ? 0 : static_cast<int64_t>(std::min(maxBytes, 1e15));
  s->allowPlainHttp = Settings::Instance().GetBool("engine.http.allowPlainHttp", false);
  return s;
}

// Requests the page is running, by id; only the page's thread touches it.
std::unordered_map<int, std::shared_ptr<HttpState>>& Running() {
  // Each entry holds its own reference, so a state outlives an HttpRequest that is destroyed while
  // the page is still fetching.
  static std::unordered_map<int, std::shared_ptr<HttpState>> running;
  return running;
}

int NextId() {
  static int id = 0;
  return ++id;
}

// Stands in for a request that has no state, such as one moved from: already done, with a network
// error. It is never freed, so references into it stay valid through program exit.
const HttpState& EmptyState() {
  static const HttpState* empty = [] {
    auto* s = new HttpState;
    s->networkError = true;
    s->error = "no request";
    s->done.store(true);
    return s;
  }();
  return *empty;
}

}  // namespace

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void farm_fetch_done(int id, int status, const uint8_t* body,
                                                     int size, int failed, const char* error,
                                                     const char* finalUrl) {
  using namespace platform;
  auto& running = Running();
  auto it = running.find(id);
  if (it == running.end()) return;
  // Takes a reference before the entry goes, as the table may hold the last one. With the entry
  // gone, a second call for this id returns early.
  std::shared_ptr<HttpState> s = it->second;
  running.erase(it);
  // Only a missing answer is a network error; a 404 goes on below and keeps its status and body.
  if (failed && status == 0) {
    Finish(*s, 0, true, error);
    return;
  }
  // The browser followed any redirects: where it ended must pass the same rules.
  std::string reason;
  // The browser's spelling can differ without a redirect, for example by an added slash; the check
  // then simply runs once more.
  if (finalUrl[0] && finalUrl != s->url && !CheckUrl(finalUrl, s->allowPlainHttp, reason)) {
    Finish(*s, 0, true, "redirect to a refused URL: " + reason);
    return;
  }
  s->body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(size));
  // Page error texts below 400 are dropped: a 304 is not "ok" for fetch but leaves the error empty
  // here.
  Finish(*s, status, false, status >= 400 ? std::string(error) : std::string());
}

namespace platform {

// --- HttpWait, HttpRequest ---------------------------------------------------------------------

bool HttpWait::await_ready() const noexcept { return request->IsDone(); }

// state_ is not null here, since await_ready is true without one. The condition holds its own
// reference, so it stays valid if the request is moved or destroyed during the wait.
void HttpWait::await_suspend(Routine::Handle h) const {
  std::shared_ptr<HttpState> s = request->state_;
  ExternalWait wait{[s] { return s->done.load(std::memory_order_acquire); }};
  wait.await_suspend(h);
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // Stops the old request, whose result nobody could read any more. The self-check keeps a
    // self-move from cancelling the request.
    Cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

// A dropped request is aborted, so keep the object until the answer is there. A moved-from one has
// no state and cancels nothing.
HttpRequest::~HttpRequest() { Cancel(); }

bool HttpRequest::IsDone() const { return !state_ || state_->done.load(std::memory_order_acquire); }

void HttpRequest::Cancel() {
  if (!state_ || state_->done.load(std::memory_order_acquire)) return;
  farm_fetch_abort(state_->id);
}

// Null means still running; the accessors below then return 0, false or an empty text.
const HttpState* HttpRequest::Finished() const {
  if (!state_) return &EmptyState();
  return state_->done.load(std::memory_order_acquire) ? state_.get() : nullptr;
}

const std::string& HttpRequest::Url() const { return state_ ? state_->url : EmptyState().url; }

long HttpRequest::Status() const {
  const HttpState* s = Finished();
  return s ? s->status : 0;
}

bool HttpRequest::IsNetworkError() const {
  const HttpState* s = Finished();
  return s && s->networkError;
}

// True for 404 or 500; a network error is kept apart, so at most one of the two tests holds.
bool HttpRequest::IsHttpError() const {
  const HttpState* s = Finished();
  return s && !s->networkError && s->status >= 400;
}

const std::string& HttpRequest::Error() const {
  const HttpState* s = Finished();
  static const std::string none;
  return s ? s->error : none;
}

const std::string& HttpRequest::Text() const {
  const HttpState* s = Finished();
  static const std::string none;
  return s ? s->body : none;
}

std::span<const uint8_t> HttpRequest::Bytes() const {
  const std::string& body = Text();
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

// Moves the body out without a copy, so call it once, after the last use of Text() or Bytes(). A
// running request gives an empty string and keeps its body.
std::string HttpRequest::TakeBody() {
  if (!state_ || !state_->done.load(std::memory_order_acquire)) return {};
  return std::move(state_->body);
}

// --- Http --------------------------------------------------------------------------------------

HttpRequest Http::Send(bool post, std::string_view url, int64_t maxBytes) {
  auto state = NewState(post ? HttpState::Method::Post : HttpState::Method::Get, url);
  // A caller can only lower the configured cap: with 32 MiB set, 1000 gives 1000 and 64 MiB stays
  // 32 MiB. A negative value means no cap of its own.
  if (maxBytes >= 0) state->maxBytes = std::min(state->maxBytes, maxBytes);
  std::string reason;
  // Refusals still return a request, already done with its error, so callers handle them like any
  // failed request.
  if (!CheckUrl(url, state->allowPlainHttp, reason)) {
    Finish(*state, 0, true, reason);
  } else if (!Network::IsReachable()) {
    Finish(*state, 0, true, kOffline);
  } else if (!MainThread::IsMainThread()) {
    // fetch lives on the page's thread; the engine makes requests there only.
    Finish(*state, 0, true, "a request from another thread than the page's");
  } else {
    state->id = NextId();
    // Entered before the fetch starts, because farm_fetch_done drops answers for ids it cannot
    // find.
    Running()[state->id] = state;
    farm_fetch_start(state->id, post ? 1 : 0, state->url.c_str(),
                     static_cast<double>(state->timeoutMs), static_cast<double>(state->maxBytes));
  }
  return HttpRequest(std::move(state));
}

HttpRequest Http::Get(std::string_view url) { return Send(false, url); }

HttpRequest Http::Get(std::string_view url, int64_t maxBytes) {
  // Raised to 0, since Send reads a negative cap as none.
  return Send(false, url, std::max<int64_t>(0, maxBytes));
}

HttpRequest Http::Post(std::string_view url) { return Send(true, url); }

bool Http::IsAllowed(std::string_view url, std::string* reason) {
  std::string why;
  bool ok = CheckUrl(url, Settings::Instance().GetBool("engine.http.allowPlainHttp", false), why);
  // On success this empties the caller's text.
  if (reason) *reason = std::move(why);
  return ok;
}

// Works byte by byte on UTF-8: a space becomes "%20", "/" becomes "%2F" and "é" becomes "%C3%A9".
std::string Http::EncodeComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (text == "." || text == "..") return text == "." ? "%2E" : "%2E%2E";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Encodes each segment by itself, so "a/b" stays one segment as "a%2Fb". Slashes at the end of the
// base are dropped to avoid doubling.
std::string Http::BuildUrl(
    std::string_view base, std::initializer_list<std::string_view> pathSegments,
    std::initializer_list<std::pair<std::string_view, std::string_view>> query) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string out(base);
  for (std::string_view segment : pathSegments) {
    out += '/';
    out += EncodeComponent(segment);
  }
  // The first pair follows "?" and later ones "&", as in "?a=1&b=2". The base is not searched for
  // a "?", so it must come without a query.
  char separator = '?';
  for (auto& [key, value] : query) {
    out += separator;
    out += EncodeComponent(key);
    out += '=';
    out += EncodeComponent(value);
    separator = '&';
  }
  return out;
}

void Http::Start() {}

void Http::Shutdown() {
  // Ids are copied first, so the loop does not depend on the table staying unchanged. The entries
  // leave it later, as the page reports each abort.
  std::vector<int> ids;
  for (auto& [id, state] : Running()) ids.push_back(id);
  for (int id : ids) farm_fetch_abort(id);
}

// Cancelled requests count until the page has reported their end.
size_t Http::InFlight() { return Running().size(); }

}  // namespace platform
