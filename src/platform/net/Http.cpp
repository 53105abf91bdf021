#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/Trace.h"
#include "platform/store/Printable.h"

namespace platform {

namespace detail {

struct HttpState {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;
  long timeoutMs = 15000;
  long connectTimeoutMs = 10000;
  int64_t maxBytes = 32 << 20;
  bool allowPlainHttp = false;

  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};

  // Written by whoever finishes the request, before `done`.
  long status = 0;
  bool networkError = false;
  std::string error;
  std::string body;
  std::string statusLine;
};

}  // namespace detail

namespace {

using detail::HttpState;

constexpr int kMaxRedirects = 3;
constexpr char kOffline[] = "No internet connection";
constexpr char kTooLarge[] = "response too large";
constexpr char kCancelled[] = "cancelled";

// Set while the process exits: the trace may be gone by then.
std::atomic<bool> exiting{false};

void Finish(HttpState& s, long status, bool networkError, std::string error) {
  s.status = status;
  s.networkError = networkError;
  s.error = std::move(error);
  if (networkError) std::string().swap(s.body);
  if (!exiting.load()) {
    Trace::Write("http", {{"method", s.method == HttpState::Method::Get ? "GET" : "POST"},
                          {"url", Printable(s.url)},
                          {"status", status},
                          {"error", Printable(s.error)}});
  }
  s.done.store(true, std::memory_order_release);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsLoopbackHost(std::string host) {
  for (char& c : host) c = Lower(c);
  if (host == "localhost" || host == "[::1]") return true;
  // A dotted quad 127.a.b.c.
  int parts = 0;
  size_t i = 0;
  int first = -1;
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string::npos) end = host.size();
    std::string_view part(host.data() + i, end - i);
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

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Parses with libcurl's own parser, so the checks see the URL as the transfer will.
bool ParseUrl(std::string_view url, UrlParts& parts, std::string& reason) {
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
  CURLU* u = curl_url();
  if (!u) {
    reason = "out of memory";
    return false;
  }
  std::string text(url);
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  bool ok = rc == CURLUE_OK;
  if (!ok) reason = std::string("invalid URL: ") + curl_url_strerror(rc);
  char* scheme = nullptr;
  char* host = nullptr;
  if (ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parts.scheme = scheme;
  if (ok && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) parts.host = host;
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  for (char& c : parts.scheme) c = Lower(c);
  return ok;
}

bool CheckUrl(std::string_view url, bool allowPlainHttp, std::string& reason) {
  UrlParts parts;
  if (!ParseUrl(url, parts, reason)) return false;
  if (parts.scheme != "http" && parts.scheme != "https") {
    reason = "scheme \"" + Printable(parts.scheme) + "\" is not allowed (only http and https)";
    return false;
  }
  if (parts.host.empty()) {
    reason = "the URL has no host";
    return false;
  }
  if (parts.scheme == "http" && !allowPlainHttp && !IsLoopbackHost(parts.host)) {
    reason = "plain http is only allowed to loopback hosts; use https";
    return false;
  }
  return true;
}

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
  double connect = SettingNumber("engine.http.connectTimeoutSeconds", std::min(10.0, total));
  if (connect <= 0 || connect > total) connect = std::min(10.0, total);
  s->timeoutMs = std::max(1L, std::lround(std::min(total, 86400.0) * 1000));
  s->connectTimeoutMs = std::max(1L, std::lround(connect * 1000));
  double maxBytes = SettingNumber("engine.http.maxBytes", 32 << 20);
  s->maxBytes = maxBytes < 0 ? 0 : static_cast<int64_t>(std::min(maxBytes, 1e15));
  s->allowPlainHttp = Settings::Instance().GetBool("engine.http.allowPlainHttp", false);
  return s;
}

// --- The worker --------------------------------------------------------------------------------

struct Transfer {
  std::shared_ptr<HttpState> state;
  std::string url;  // of the current hop
  bool post = false;
  int redirects = 0;
  std::chrono::steady_clock::time_point start;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  HttpState& s = *t->state;
  if (static_cast<int64_t>(s.body.size() + len) > s.maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  s.body.append(data, len);
  return len;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * count;
  std::string_view line(data, len);
  if (line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    t->state->statusLine = Printable(line.substr(0, 200));
  }
  return len;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->state->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

class Worker {
 public:
  static Worker& Instance() {
    static Worker worker;
    return worker;
  }

  void Start() {
    std::lock_guard lock(mutex_);
    StartLocked();
  }

  void Shutdown() {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
      curl_multi_wakeup(multi_);
      thread = std::move(thread_);
    }
    thread.join();
    std::lock_guard lock(mutex_);
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    stop_ = false;
  }

  void Submit(std::shared_ptr<HttpState> state) {
    std::lock_guard lock(mutex_);
    if (!StartLocked()) {
      Finish(*state, 0, true, "the HTTP client cannot start");
      return;
    }
    ++inFlight_;
    incoming_.push_back(std::move(state));
    curl_multi_wakeup(multi_);
  }

  void Wake() {
    std::lock_guard lock(mutex_);
    if (multi_) curl_multi_wakeup(multi_);
  }

  size_t InFlight() const { return inFlight_.load(); }

 private:
  Worker() = default;
  ~Worker() {
    exiting = true;
    Shutdown();
  }

  bool StartLocked() {
    if (thread_.joinable()) return true;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Run() {
    std::vector<Transfer*>& active = active_;
    while (true) {
      std::vector<std::shared_ptr<HttpState>> fresh;
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        fresh.swap(incoming_);
      }
      for (auto& s : fresh) {
        if (Transfer* t = Begin(std::move(s))) active.push_back(t);
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      while (CURLMsg* msg = curl_multi_info_read(multi_, &running)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active.begin(), active.end(),
                               [msg](Transfer* t) { return t->easy == msg->easy_handle; });
        if (it == active.end()) continue;
        Transfer* t = *it;
        active.erase(it);
        End(t, msg->data.result);  // may queue the next hop
      }
      for (auto it = active.begin(); it != active.end();) {
        if ((*it)->state->cancelled.load()) {
          End(*it, CURLE_ABORTED_BY_CALLBACK);
          it = active.erase(it);
        } else {
          ++it;
        }
      }
      curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    std::vector<Transfer*> last;
    last.swap(active);
    for (Transfer* t : last) End(t, CURLE_ABORTED_BY_CALLBACK, kCancelled);
    std::vector<std::shared_ptr<HttpState>> left;
    {
      std::lock_guard lock(mutex_);
      left.swap(incoming_);
    }
    for (auto& s : left) {
      Finish(*s, 0, true, kCancelled);
      --inFlight_;
    }
  }

  Transfer* Begin(std::shared_ptr<HttpState> state) {
    auto* t = new Transfer;
    t->state = std::move(state);
    t->post = t->state->method == HttpState::Method::Post;
    t->url = t->state->url;
    t->start = std::chrono::steady_clock::now();
    if (t->state->cancelled.load()) {
      Fail(t, kCancelled);
      return nullptr;
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
      Fail(t, "out of memory");
      return nullptr;
    }
    HttpState& s = *t->state;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand, so each hop passes the same URL checks.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
    // A server that stops sending is given up after the connect time-out.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, s.connectTimeoutMs / 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // No body, so no content type either.
    t->headers = curl_slist_append(nullptr, "Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (!Launch(t)) return nullptr;
    return t;
  }

  // Sends the current hop of `t`.
  bool Launch(Transfer* t) {
    HttpState& s = *t->state;
    CURL* e = t->easy;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - t->start)
                       .count();
    long left = s.timeoutMs - static_cast<long>(elapsed);
    if (left <= 0) {
      Fail(t, "timed out");
      return false;
    }
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left);
    if (t->post) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
      curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    t->errorBuffer[0] = 0;
    s.body.clear();
    s.statusLine.clear();
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      Fail(t, "cannot start the transfer");
      return false;
    }
    return true;
  }

  // After a redirect response: the next hop, or an error. True when `t` goes on.
  bool Redirect(Transfer* t, long status) {
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (!location) return false;
    std::string next = location;
    if (++t->redirects > kMaxRedirects) {
      Fail(t, "too many redirects", status);
      return true;
    }
    std::string reason;
    if (!CheckUrl(next, t->state->allowPlainHttp, reason)) {
      Fail(t, ("redirect refused: " + reason).c_str(), status);
      return true;
    }
    // As browsers do: 301, 302 and 303 go on as GET; 307 and 308 repeat the method.
    if (status != 307 && status != 308) t->post = false;
    t->url = std::move(next);
    if (Launch(t)) active_.push_back(t);
    return true;
  }

  // Ends a transfer that is not in the multi handle.
  void Fail(Transfer* t, const char* error, long status = 0) {
    Finish(*t->state, status, true, error);
    Free(t);
  }

  void End(Transfer* t, CURLcode result, const char* forced = nullptr) {
    curl_multi_remove_handle(multi_, t->easy);
    HttpState& s = *t->state;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (forced) {
      Finish(s, status, true, forced);
    } else if (s.cancelled.load()) {
      Finish(s, status, true, kCancelled);
    } else if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      Finish(s, status, true, kTooLarge);
    } else if (result != CURLE_OK) {
      std::string text = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
      if (result == CURLE_OPERATION_TIMEDOUT && text.find("imed out") == std::string::npos) {
        text = "timed out: " + text;
      }
      Finish(s, status, true, Printable(text));
    } else if (status >= 300 && status < 400 && Redirect(t, status)) {
      return;
    } else if (status >= 400) {
      std::string line = s.statusLine.empty() ? "HTTP " + std::to_string(status) : s.statusLine;
      Finish(s, status, false, line);
    } else {
      Finish(s, status, false, {});
    }
    Free(t);
  }

  void Free(Transfer* t) {
    if (t->easy) curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;
    --inFlight_;
  }

  std::mutex mutex_;
  std::thread thread_;
  CURLM* multi_ = nullptr;
  bool stop_ = false;
  std::vector<std::shared_ptr<HttpState>> incoming_;
  std::vector<Transfer*> active_;  // worker thread only
  std::atomic<size_t> inFlight_{0};
};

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

void HttpRequest::Cancel() {
  if (!state_ || state_->done.load(std::memory_order_acquire)) return;
  state_->cancelled.store(true);
  Worker::Instance().Wake();
}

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

std::span<const uint8_t> HttpRequest::Bytes() const {
  const std::string& body = Text();
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

std::string HttpRequest::TakeBody() {
  if (!state_ || !state_->done.load(std::memory_order_acquire)) return {};
  return std::move(state_->body);
}

// --- Http --------------------------------------------------------------------------------------

HttpRequest Http::Send(bool post, std::string_view url, int64_t maxBytes) {
  auto state = NewState(post ? HttpState::Method::Post : HttpState::Method::Get, url);
  if (maxBytes >= 0) state->maxBytes = std::min(state->maxBytes, maxBytes);
  std::string reason;
  if (!CheckUrl(url, state->allowPlainHttp, reason)) {
    Finish(*state, 0, true, reason);
  } else if (!Network::IsReachable()) {
    Finish(*state, 0, true, kOffline);
  } else {
    Worker::Instance().Submit(state);
  }
  return HttpRequest(std::move(state));
}

HttpRequest Http::Get(std::string_view url) { return Send(false, url); }

HttpRequest Http::Get(std::string_view url, int64_t maxBytes) {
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

void Http::Start() { Worker::Instance().Start(); }

void Http::Shutdown() { Worker::Instance().Shutdown(); }

size_t Http::InFlight() { return Worker::Instance().InFlight(); }

}  // namespace platform
