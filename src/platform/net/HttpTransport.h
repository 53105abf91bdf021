#pragma once
// Between the HTTP client (Http.cpp) and its transport (libfarm_http.so, over libcurl): the
// state of one request and what each side offers the other. Not for game code.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::detail {

// One request: its parameters, then its result.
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

// Sets the result and marks the request done (traced as "http" until the process exits).
void FinishHttp(HttpState& state, long status, bool networkError, std::string error);
// The scheme and host rules every hop of a request passes (Http::IsAllowed).
bool CheckHttpUrl(std::string_view url, bool allowPlainHttp, std::string& reason);
// Set when the process exits: the trace may be gone by then.
void SetHttpExiting();

// The transport: one worker thread running requests. The library's entry point
// `farm_http_transport` returns the one instance.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Splits a URL as the transfer will see it; false with `reason` when it is not a URL.
  virtual bool ParseUrl(std::string_view url, std::string& scheme, std::string& host,
                        std::string& reason) = 0;
  virtual bool Start() = 0;
  virtual void Shutdown() = 0;
  // Runs the request; it ends with FinishHttp (also when the worker cannot start).
  virtual void Submit(std::shared_ptr<HttpState> state) = 0;
  // Looks at cancelled requests now.
  virtual void Wake() = 0;
  virtual size_t InFlight() const = 0;
};

}  // namespace platform::detail
