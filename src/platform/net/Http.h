#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Routine.h"

namespace platform {

namespace detail {
struct HttpState;
}
class HttpRequest;

// The awaitable of HttpRequest::Wait(): the routine goes on once the request has finished. A
// headless run waits for it instead of advancing the clock. Trivial to copy and destroy, so it
// is safe as a temporary in a co_await expression.
struct HttpWait {
  const HttpRequest* request;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// One HTTP request, run by the HTTP worker thread. Its results are read on the main thread once
// IsDone() is true (before that every accessor gives its empty value):
//
//   HttpRequest req = Http::Get(url);
//   co_await req.Wait();
//   if (req.IsNetworkError() || req.IsHttpError()) LogError("... {0} {1}", req.Status(),
//   req.Error());
//
// Move-only. Destroying or reassigning an unfinished request cancels it.
class HttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(HttpRequest&& other) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  // False for a default-constructed request (which counts as done, with a network error).
  bool Valid() const { return static_cast<bool>(state_); }
  bool IsDone() const;
  HttpWait Wait() const { return HttpWait{this}; }
  // Ends the request with the network error "cancelled" unless it has finished already.
  void Cancel();

  const std::string& Url() const;
  // The HTTP status code of the last response, 0 when none arrived.
  long Status() const;
  // No complete response: refused URL, offline, connection or TLS failure, time-out, size cap,
  // cancellation.
  bool IsNetworkError() const;
  // A response arrived with a status of 400 or more.
  bool IsHttpError() const;
  // Why it failed: the transport's message, "response too large", or the status line
  // ("HTTP/1.1 404 Not Found") of an HTTP error; empty on success.
  const std::string& Error() const;
  // The body (kept for HTTP errors, empty after a network error).
  const std::string& Text() const;
  std::span<const uint8_t> Bytes() const;
  // Moves the body out (for large downloads).
  std::string TakeBody();

 private:
  friend class Http;
  friend struct HttpWait;
  explicit HttpRequest(std::shared_ptr<detail::HttpState> state) : state_(std::move(state)) {}
  const detail::HttpState* Finished() const;

  std::shared_ptr<detail::HttpState> state_;
};

// The HTTP client: libcurl on one worker thread. Requests are made on the main thread.
//
// Settings: engine.http.timeoutSeconds (whole request), engine.http.connectTimeoutSeconds
// (default: the smaller of 10 and the whole), engine.http.maxBytes (larger bodies fail with
// "response too large"), engine.http.allowPlainHttp (otherwise plain http reaches loopback
// hosts only: 127.0.0.0/8, ::1, localhost). Only http and https; TLS peers are verified against
// the system's CA bundle; at most 3 redirects, never to another scheme than the request may use
// (https, or http too when plain http is allowed). Offline (Network::IsReachable false), a
// request fails at once with the network error "No internet connection".
class Http {
 public:
  static HttpRequest Get(std::string_view url);
  // A GET whose body may hold at most `maxBytes` (never more than engine.http.maxBytes); a larger
  // one fails with "response too large".
  static HttpRequest Get(std::string_view url, int64_t maxBytes);
  // A POST with an empty body.
  static HttpRequest Post(std::string_view url);

  // Whether a request to `url` would be sent (scheme and host rules above); `reason` says why not.
  static bool IsAllowed(std::string_view url, std::string* reason = nullptr);

  // Percent-encodes everything but A-Z a-z 0-9 - _ . ~, and a lone "." or ".." in full, so the
  // text stays one path segment or one query value.
  static std::string EncodeComponent(std::string_view text);
  // `base` (scheme, host, optional base path; a trailing '/' is dropped) followed by the
  // encoded path segments and query pairs:
  //   BuildUrl("https://h/api", {"projects", id, "ads"}, {{"api-version", "1.0"}})
  static std::string BuildUrl(
      std::string_view base, std::initializer_list<std::string_view> pathSegments,
      std::initializer_list<std::pair<std::string_view, std::string_view>> query = {});

  // The worker thread. Requests start it when needed; Shutdown cancels every unfinished request
  // and joins the thread (the app does both from its HTTP module).
  static void Start();
  static void Shutdown();
  // Requests handed to the worker and not finished yet.
  static size_t InFlight();

 private:
  static HttpRequest Send(bool post, std::string_view url, int64_t maxBytes = -1);
};

}  // namespace platform
