/*
 * Runs HTTP requests on a background thread and writes each result into the HttpState shared with
 * the caller. Submit queues a state under the mutex and wakes Run, where Begin makes it a
 * Transfer, Launch starts it and the multi handle drives it. A finished transfer goes to End,
 * which reports the result or lets Redirect launch the next hop on the same easy handle. The
 * active transfers belong to the worker thread alone, while the queue and the stop flag are
 * guarded by the mutex. Shutdown ends what is left as cancelled.
 */
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/store/Printable.h"

// The HTTP transport over libcurl, in libfarm_http.so: one worker thread with a multi handle.
namespace platform {
namespace {

using detail::HttpState;

constexpr int kMaxRedirects = 3;
constexpr char kTooLarge[] = "response too large";
constexpr char kCancelled[] = "cancelled";

void Finish(HttpState& s, long status, bool networkError, std::string error) {
  detail::FinishHttp(s, status, networkError, std::move(error));
}

bool CheckUrl(std::string_view url, bool allowPlainHttp, std::string& reason) {
  return detail::CheckHttpUrl(url, allowPlainHttp, reason);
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
  // Read as unsigned char, so that bytes from 0x80 up pass even where char is signed. A NUL byte
  // is refused here too; text.c_str() below would otherwise cut the URL short at it.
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
  return ok;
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
  // libcurl keeps the address of this buffer and of the Transfer itself, so a Transfer lives on
  // the heap and must not move.
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Collects the body and applies maxBytes to the bytes that really arrive, even if no length was
// announced. With a limit of 100 and 90 bytes held, a chunk of 10 is kept and one of 11 aborts;
// End checks tooLarge before the curl result, so this is not reported as a write error.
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

// Called once per header line, with no terminating NUL. A later status line replaces an earlier
// one, so the final response wins over an interim one.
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

// A nonzero return makes libcurl abort, so a cancellation takes effect in mid-transfer. It is
// called only because Begin sets CURLOPT_NOPROGRESS to 0.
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
    // The thread object is moved out so that the join happens without the mutex, which Run still
    // needs to see stop_ and to empty incoming_.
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
    // Only after the join, since Run uses the multi handle to its end. The null pointer keeps Wake
    // off it, and clearing stop_ lets a later Submit start a new worker.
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
    // Must come before Shutdown, which finishes the remaining requests and would otherwise trace
    // them.
    detail::SetHttpExiting();
    Shutdown();
  }

  // The caller holds mutex_. Does nothing while a worker runs; after a Shutdown it makes a new
  // multi handle and thread, but curl_global_init runs once per process.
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
        // Removed before End, because Redirect may push the same Transfer back into active. The
        // result is passed by value, as msg is no longer valid once End removes the handle.
        active.erase(it);
        End(t, msg->data.result);  // may queue the next hop
      }
      // Catches cancelled requests without waiting for a progress call. End takes its cancelled
      // branch here and does not reach Redirect, so active does not change under the iterator.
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
    // These never became a Transfer, so Free will not lower the count for them.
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
    // In whole seconds, and at least 1 because 0 would turn the check off: 10000 ms gives 10, 500
    // ms gives 1.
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
    // The limit covers the whole request, not one hop: with 15000 ms allowed and 4000 spent before
    // a redirect, the next hop gets 11000. Zero must end here, since libcurl takes a time-out of 0
    // as none.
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
      // Also switches the handle back from POST when a redirect changed the method.
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Drops what an earlier hop left, so its message, body or status line cannot show up in the
    // final result.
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
    // From here on the result is true even after a failure: Fail has freed t, so End must return
    // without touching it. Three redirects are followed, the fourth fails.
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

  // Picks the outcome in a fixed order: forced text, cancellation, size cap, curl error, redirect,
  // HTTP status. Frees t unless Redirect has dealt with it.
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
      // Makes time-outs recognisable by their text. The search matches "Timed out" and "timed
      // out"; a message such as "Operation too slow" gets the prefix.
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

  // Each Transfer must end here exactly once. The count drops after the result is set, so InFlight
  // may briefly include a request that is already done.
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

class CurlTransport final : public detail::HttpTransport {
 public:
  bool ParseUrl(std::string_view url, std::string& scheme, std::string& host,
                std::string& reason) override {
    UrlParts parts;
    // The qualified name picks the free function, which this method hides. scheme and host are
    // written only on success.
    if (!platform::ParseUrl(url, parts, reason)) return false;
    scheme = std::move(parts.scheme);
    host = std::move(parts.host);
    return true;
  }
  bool Start() override {
    Worker::Instance().Start();
    return true;
  }
  void Shutdown() override { Worker::Instance().Shutdown(); }
  void Submit(std::shared_ptr<HttpState> state) override {
    Worker::Instance().Submit(std::move(state));
  }
  void Wake() override { Worker::Instance().Wake(); }
  size_t InFlight() const override { return Worker::Instance().InFlight(); }
};

}  // namespace
}  // namespace platform

// The library's one entry point, found by the HTTP client.
extern "C" __attribute__((visibility("default"))) platform::detail::HttpTransport*
farm_http_transport() {
  static platform::CurlTransport transport;
  return &transport;
}
