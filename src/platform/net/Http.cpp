/*
 * Starts HTTP requests, lets callers poll or await them, and builds encoded URLs. Send creates a
 * shared HttpState, checks the URL and the connection, then hands the state to a transport loaded
 * from a library on first need, or finishes it at once with an error. FinishHttp fills in the
 * result and sets done last; the result accessors look at it only once done is seen, so the
 * transport may finish a request on another thread. Destroying or reassigning a request cancels
 * it.
 */
#include "platform/net/Http.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/EngineLibrary.h"
#include "platform/core/Trace.h"
#include "platform/net/HttpTransport.h"
#include "platform/store/Printable.h"

namespace platform {

namespace {

using detail::HttpState;

constexpr char kOffline[] = "No internet connection";

// Set while the process exits: the trace may be gone by then.
std::atomic<bool> exiting{false};

// Lets Cancel, Shutdown and InFlight reach the transport without causing it to load.
std::atomic<detail::HttpTransport*> loadedTransport{nullptr};

// The transport library, loaded by the first request or URL check; null (with `error`) when it
// cannot be loaded.
detail::HttpTransport* Transport(std::string* error = nullptr) {
  static std::once_flag once;
  static std::string loadError;
  // Loading is tried once per process. A failure stays in loadError and is reported to every later
  // caller that asks for the reason.
  std::call_once(once, [] {
    using Get = detail::HttpTransport* (*)();
    if (void* symbol = EngineLibrarySymbol("libfarm_http.so", "farm_http_transport", loadError)) {
      loadedTransport.store(reinterpret_cast<Get>(symbol)());
    }
  });
  detail::HttpTransport* transport = loadedTransport.load();
  if (!transport && error) *error = "the HTTP client cannot start: " + loadError;
  return transport;
}

void Finish(HttpState& s, long status, bool networkError, std::string error) {
  detail::FinishHttp(s, status, networkError, std::move(error));
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLoopbackHost(std::string host) {
  for (char& c : host) c = Lower(c);
  if (host == "localhost" || host == "[::1]") return true;
  // A dotted quad 127.a.b.c.
  int parts = 0;
  size_t i = 0;
  int first = -1;
  // Running up to and including size() gives a trailing dot an empty last part, which is rejected
  // below, as is an empty host.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string::npos) end = host.size();
    std::string_view part(host.data() + i, end - i);
    // Three digits at most keep the value within 999, so the sum below cannot overflow.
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

bool CheckUrl(std::string_view url, bool allowPlainHttp, std::string& reason) {
  return detail::CheckHttpUrl(url, allowPlainHttp, reason);
}

double SettingNumber(const char* key, double fallback) {
  const auto* v = Settings::Instance().Find(key);
  if (!v || !v->is_number()) return fallback;
  double d = v->get<double>();
  // A NaN would pass the range checks in NewState, since comparisons with it are false.
  return std::isfinite(d) ? d : fallback;
}

std::shared_ptr<HttpState> NewState(HttpState::Method method, std::string_view url) {
  auto s = std::make_shared<HttpState>();
  s->method = method;
  s->url = std::string(url);
  double total = SettingNumber("engine.http.timeoutSeconds", 15);
  if (total <= 0) total = 15;
  // The connect timeout must fit in the total: a total of 5 gives a default of 5, while 20 against
  // a total of 15 is out of range and becomes 10.
  double connect = SettingNumber("engine.http.connectTimeoutSeconds", std::min(10.0, total));
  if (connect <= 0 || connect > total) connect = std::min(10.0, total);
  // A tiny value such as 0.0002 seconds rounds to 0 ms and is raised to 1.
  s->timeoutMs = std::max(1L, std::lround(std::min(total, 86400.0) * 1000));
  s->connectTimeoutMs = std::max(1L, std::lround(connect * 1000));
  double maxBytes = SettingNumber("engine.http.maxBytes", 32 << 20);
  // The cap keeps the cast within int64_t; a negative setting means a limit of 0. The default is
  // 33554432 bytes.
  s->maxBytes = maxBytes < 0 ? 0 : static_cast<int64_t>(std::min(maxBytes, 1e15));
  s->allowPlainHttp = Settings::Instance().GetBool("engine.http.allowPlainHttp", false);
  return s;
}

}  // namespace

namespace detail {

void FinishHttp(HttpState& s, long status, bool networkError, std::string error) {
  s.status = status;
  s.networkError = networkError;
  s.error = std::move(error);
  // Swapping with an empty string frees the buffer, so a partly received body is not kept beside a
  // network error.
  if (networkError) std::string().swap(s.body);
  if (!exiting.load()) {
    Trace::Write("http", {{"method", s.method == HttpState::Method::Get ? "GET" : "POST"},
                          {"url", Printable(s.url)},
                          {"status", status},
                          {"error", Printable(s.error)}});
  }
  // Must stay last: this release store pairs with the acquire loads in IsDone and Finished, so
  // whoever sees done also sees the fields written above.
  s.done.store(true, std::memory_order_release);
}

bool CheckHttpUrl(std::string_view url, bool allowPlainHttp, std::string& reason) {
  // The transport does the parsing, so even a URL check loads the library and fails when it cannot
  // be loaded.
  detail::HttpTransport* transport = Transport(&reason);
  if (!transport) return false;
  std::string scheme, host;
  if (!transport->ParseUrl(url, scheme, host, reason)) return false;
  for (char& c : scheme) c = Lower(c);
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

void SetHttpExiting() { exiting = true; }

}  // namespace detail

namespace {

// Stands in for the state of an empty or moved-from request: done, with a network error. It is
// never deleted, so references to it stay valid while the process exits.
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

// --- HttpWait, HttpRequest ---------------------------------------------------------------------

bool HttpWait::await_ready() const noexcept { return request->IsDone(); }

void HttpWait::await_suspend(Routine::Handle h) const {
  // Not null here, because await_ready is true for a request without a state. The predicate holds
  // its own share of the state and so does not depend on the request object staying alive.
  std::shared_ptr<HttpState> s = request->state_;
  ExternalWait wait{[s] { return s->done.load(std::memory_order_acquire); }};
  wait.await_suspend(h);
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    Cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

HttpRequest::~HttpRequest() { Cancel(); }

bool HttpRequest::IsDone() const { return !state_ || state_->done.load(std::memory_order_acquire); }

// Only asks for the stop: it neither waits nor sets done. The flag is set before Wake so that the
// woken transport can find it. An empty or finished request is left alone.
void HttpRequest::Cancel() {
  if (!state_ || state_->done.load(std::memory_order_acquire)) return;
  state_->cancelled.store(true);
  if (detail::HttpTransport* transport = loadedTransport.load()) transport->Wake();
}

// Gives the empty state without a request, null while in flight and the real state once done. The
// accessors turn null into 0, false or an empty value.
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

// A view into the stored body, not a copy: do not use it after TakeBody or after the request is
// gone.
std::span<const uint8_t> HttpRequest::Bytes() const {
  const std::string& body = Text();
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

// Moves the body out, so Text and Bytes no longer offer it afterwards. Before the request is done
// this returns an empty string and takes nothing.
std::string HttpRequest::TakeBody() {
  if (!state_ || !state_->done.load(std::memory_order_acquire)) return {};
  return std::move(state_->body);
}

// --- Http --------------------------------------------------------------------------------------

HttpRequest Http::Send(bool post, std::string_view url, int64_t maxBytes) {
  auto state = NewState(post ? HttpState::Method::Post : HttpState::Method::Get, url);
  // The caller can only tighten the configured limit; a negative value means that none was given.
  if (maxBytes >= 0) state->maxBytes = std::min(state->maxBytes, maxBytes);
  std::string reason;
  if (!CheckUrl(url, state->allowPlainHttp, reason)) {
    // A refused request still comes back as a finished one with status 0, so callers handle it
    // through the same accessors as a failed transfer.
    Finish(*state, 0, true, reason);
  } else if (!Network::IsReachable()) {
    Finish(*state, 0, true, kOffline);
  } else if (std::string why; detail::HttpTransport* transport = Transport(&why)) {
    transport->Submit(state);
  } else {
    Finish(*state, 0, true, why);
  }
  return HttpRequest(std::move(state));
}

HttpRequest Http::Get(std::string_view url) { return Send(false, url); }

HttpRequest Http::Get(std::string_view url, int64_t maxBytes) {
  // Raised to 0 because Send would read a negative number as no limit given.
  return Send(false, url, std::max<int64_t>(0, maxBytes));
}

HttpRequest Http::Post(std::string_view url) { return Send(true, url); }

bool Http::IsAllowed(std::string_view url, std::string* reason) {
  std::string why;
  bool ok = CheckUrl(url, Settings::Instance().GetBool("engine.http.allowPlainHttp", false), why);
  if (reason) *reason = std::move(why);
  return ok;
}

std::string Http::EncodeComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Dots are plain characters below, but as whole path segments these two mean the current and the
  // parent directory.
  if (text == "." || text == "..") return text == "." ? "%2E" : "%2E%2E";
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: a negative char would index before kHex. The UTF-8 bytes C3 A9
  // become %C3%A9.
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

// The base is copied unencoded and should carry no query of its own, since the first pair is
// joined with a question mark. Base "b/", segments "x y" and "c/d" and the pairs q=1, r=2 give
// "b/x%20y/c%2Fd?q=1&r=2".
std::string Http::BuildUrl(
    std::string_view base, std::initializer_list<std::string_view> pathSegments,
    std::initializer_list<std::pair<std::string_view, std::string_view>> query) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string out(base);
  for (std::string_view segment : pathSegments) {
    out += '/';
    out += EncodeComponent(segment);
  }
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

void Http::Start() {
  // A load failure is silent here; the next request or URL check reports it.
  if (detail::HttpTransport* transport = Transport()) transport->Start();
}

void Http::Shutdown() {
  // Uses the stored pointer, so shutting down does not load a library that was never needed.
  if (detail::HttpTransport* transport = loadedTransport.load()) transport->Shutdown();
}

size_t Http::InFlight() {
  detail::HttpTransport* transport = loadedTransport.load();
  return transport ? transport->InFlight() : 0;
}

}  // namespace platform
