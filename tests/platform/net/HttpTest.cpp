/*
 * Drives the HTTP client against a server on the loopback interface inside the test process. SetUp
 * loads known settings and registers the paths before the server starts; a test then starts a
 * request, polls until it is done and checks status, flags, error text and body. Requests run in
 * the background while the test thread sleeps, and the server's handlers share captured fields
 * with the test. Further tests cover the rules for allowed URLs, time and size limits, cancelling,
 * certificates, awaiting from a routine, and URL encoding.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/EngineFixture.h"

namespace platform {
namespace {

using testing::LoopbackServer;
using namespace std::chrono_literals;

// A guard against a hung test, not a measurement: every request here ends in well under it.
constexpr auto kGuard = 30s;

// Polls about once a millisecond without running frames, so a request has to finish by itself in
// the background. False means the guard ran out first.
bool AwaitDone(const HttpRequest& req) {
  auto until = std::chrono::steady_clock::now() + kGuard;
  while (!req.IsDone() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(1ms);
  }
  return req.IsDone();
}

// The length is given because the first byte is zero; zeros, a line break and bytes that are not
// valid UTF-8 must come through unchanged.
const std::string kBinary("\x00\x01\xff\xfe\r\n\x00zz", 9);

class HttpTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    // Fixed limits, so the results do not depend on the shipped settings: 33554432 bytes is 32
    // MiB. Tests tighten single values with Set().
    Settings::Instance().LoadFromTexts({{"engine", R"({"http": {
        "allowPlainHttp": false, "timeoutSeconds": 15, "connectTimeoutSeconds": 10,
        "maxBytes": 33554432}})"}});
    auto& s = server.Server();
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kBinary, "application/octet-stream");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/boom", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    s.Get("/loop",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    s.Get("/to-far", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://192.0.2.1/ads");
    });
    s.Post("/report", [this](const httplib::Request& req, httplib::Response& res) {
      postBody = req.body;
      postContentType = req.get_header_value("Content-Type");
      postLength = req.get_header_value("Content-Length");
      res.status = 201;
    });
    s.Post("/see-other",
           [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text", 303); });
    // Stalled() holds the answer back. The routine test lets it go with server.Release();
    // elsewhere the request times out, is cancelled or is dropped.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server.Stalled();
      res.set_content("late", "text/plain");
    });
    s.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        // Part of the body goes out before the stall, so the client can already hold a status and
        // some bytes when the time runs out.
        sink.write("first part", 10);
        server.Stalled();
        sink.done();
        return true;
      });
    });
    s.set_logger([this](const httplib::Request&, const httplib::Response&) { ++server.requests; });
    ASSERT_TRUE(server.Start());
  }
  void TearDown() override {
    // The handlers use this fixture's members, so the server has to stop while they still exist.
    server.Stop();
    EngineFixture::TearDown();
  }

  void Set(const std::string& assignment) {
    std::string error;
    ASSERT_TRUE(Settings::Instance().Override(assignment, &error)) << error;
  }
  // The server counts a request after its answer has gone out: the count once it has reached
  // `n` (or the guard ran out).
  int RequestsOnceThereAre(int n) {
    auto until = std::chrono::steady_clock::now() + kGuard;
    while (server.requests.load() < n && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
    return server.requests.load();
  }

  LoopbackServer server;
  // "unset" tells a handler that did not run from one that received an empty value.
  std::string postBody = "unset", postContentType = "unset", postLength = "unset";
};

struct ResponseCase {
  const char* name;
  const char* path;
  long status;
  // Set when no usable answer came, which includes a refused redirect; the status then still holds
  // the 302 that was received.
  bool networkError;
  // Set for an answer that arrived with an error status such as 404 or 500; its body is kept.
  bool httpError;
  std::string body;
  const char* errorPart;  // in Error(); "" for none
};

TEST_F(HttpTest, GetGivesStatusFlagsErrorAndBody) {
  const ResponseCase cases[] = {
      {"text", "/text", 200, false, false, "hello", ""},
      {"bytes", "/bytes", 200, false, false, kBinary, ""},
      {"empty body", "/empty", 200, false, false, "", ""},
      {"not found keeps body", "/missing", 404, false, true, "not here", "404 Not Found"},
      {"server error", "/boom", 500, false, true, "", "500"},
      {"redirect on loopback", "/moved", 200, false, false, "hello", ""},
      {"redirect loop", "/loop", 302, true, false, "", "too many redirects"},
      {"redirect to file", "/to-file", 302, true, false, "", "not allowed"},
      {"redirect to plain http far away", "/to-far", 302, true, false, "", "loopback"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest req = Http::Get(server.Url(c.path));
    ASSERT_TRUE(AwaitDone(req));
    EXPECT_EQ(req.Status(), c.status);
    EXPECT_EQ(req.IsNetworkError(), c.networkError);
    EXPECT_EQ(req.IsHttpError(), c.httpError);
    EXPECT_EQ(req.Text(), c.body);
    EXPECT_EQ(std::string(req.Bytes().begin(), req.Bytes().end()), c.body);
    if (*c.errorPart) {
      EXPECT_NE(req.Error().find(c.errorPart), std::string::npos) << req.Error();
    } else {
      EXPECT_EQ(req.Error(), "");
    }
    // Url() stays the address that was asked for, even after a redirect.
    EXPECT_EQ(req.Url(), server.Url(c.path));
  }
  EXPECT_EQ(Http::InFlight(), 0u);
}

TEST_F(HttpTest, PostSendsNoBodyAndNoContentType) {
  HttpRequest req = Http::Post(server.Url("/report"));
  ASSERT_TRUE(AwaitDone(req));
  EXPECT_EQ(req.Status(), 201);
  EXPECT_FALSE(req.IsNetworkError() || req.IsHttpError()) << req.Error();
  // The handler wrote these before it answered, so they may be read once the request is done.
  EXPECT_EQ(postBody, "");
  EXPECT_EQ(postContentType, "");
  EXPECT_EQ(postLength, "0");

  HttpRequest wrong = Http::Post(server.Url("/text"));  // GET only there
  ASSERT_TRUE(AwaitDone(wrong));
  EXPECT_TRUE(wrong.IsHttpError());
  EXPECT_GE(wrong.Status(), 400);

  // A 303 turns the POST into a GET. /text answers GET alone, so "hello" proves that the method
  // changed.
  HttpRequest seeOther = Http::Post(server.Url("/see-other"));
  ASSERT_TRUE(AwaitDone(seeOther));
  EXPECT_EQ(seeOther.Status(), 200);
  EXPECT_EQ(seeOther.Text(), "hello");
}

TEST_F(HttpTest, RefusedUrlsFailAtOnceWithoutTheWorker) {
  const char* refused[] = {
      "http://192.0.2.1/ads",      // plain http, not loopback
      "HTTP://192.0.2.1/ads",      // the scheme in capitals
      "http://127.0.0.1.nip.io/",  // looks loopback, is a name
      "http://[::ffff:7f00:1]/",   // mapped address
      "file:///etc/passwd",
      "ftp://127.0.0.1/x",
      "gopher://127.0.0.1/x",
      "javascript:alert(1)",
      "market://details?id=x",
      "https://exa mple.org/",
      "https://",
      "",
      "127.0.0.1:8080/x",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    HttpRequest req = Http::Get(url);
    // No waiting here: a refused URL has to be done when Get returns.
    EXPECT_TRUE(req.IsDone());
    EXPECT_TRUE(req.IsNetworkError());
    EXPECT_FALSE(req.IsHttpError());
    EXPECT_EQ(req.Status(), 0);
    EXPECT_FALSE(req.Error().empty());
    EXPECT_FALSE(Http::IsAllowed(url));
  }
  EXPECT_EQ(Http::InFlight(), 0u);
  EXPECT_EQ(server.requests.load(), 0);
}

TEST_F(HttpTest, PlainHttpRulesFollowTheSetting) {
  struct Case {
    const char* url;
    bool byDefault;
    bool withPlainAllowed;
  };
  // The loopback rule takes the whole 127 block and ignores case in host names, but a name has to
  // match in full: localhost.example is an outside host. Allowing plain http does not open other
  // schemes such as file.
  const Case cases[] = {
      {"http://127.0.0.1:8080/x", true, true},
      {"http://127.9.8.7/x", true, true},
      {"http://localhost/x", true, true},
      {"http://LOCALHOST:1/x", true, true},
      {"http://[::1]:9/x", true, true},
      {"http://0x7f000001/x", true, true},  // libcurl reads it as 127.0.0.1
      {"https://example.org/x", true, true},
      {"http://192.0.2.1/x", false, true},
      {"http://128.0.0.1/x", false, true},
      {"http://localhost.example/x", false, true},
      {"file:///x", false, false},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(Http::IsAllowed(c.url, &reason), c.byDefault) << c.url << ": " << reason;
  }
  // The setting stays changed from here on, so the default column has to be checked first.
  Set("engine.http.allowPlainHttp=true");
  for (const auto& c : cases) EXPECT_EQ(Http::IsAllowed(c.url), c.withPlainAllowed) << c.url;
}

TEST_F(HttpTest, OfflineFailsAtOnceAndSendsNothing) {
  Network::SetOffline(true);
  HttpRequest get = Http::Get(server.Url("/text"));
  HttpRequest post = Http::Post(server.Url("/report"));
  for (HttpRequest* req : {&get, &post}) {
    EXPECT_TRUE(req->IsDone());
    EXPECT_TRUE(req->IsNetworkError());
    EXPECT_EQ(req->Error(), "No internet connection");
  }
  EXPECT_EQ(Http::InFlight(), 0u);
  // Offline is a global switch; it has to be off again before the next request and for later
  // tests.
  Network::SetOffline(false);
  HttpRequest after = Http::Get(server.Url("/text"));
  ASSERT_TRUE(AwaitDone(after));
  EXPECT_EQ(after.Text(), "hello");
  // The count of 1 belongs to the request made after going online, so the two before it sent
  // nothing.
  EXPECT_EQ(RequestsOnceThereAre(1), 1);
}

TEST_F(HttpTest, AStalledServerHitsTheTimeOut) {
  Set("engine.http.timeoutSeconds=1");
  for (const char* path : {"/stall", "/stall-body"}) {
    SCOPED_TRACE(path);
    HttpRequest req = Http::Get(server.Url(path));
    ASSERT_TRUE(AwaitDone(req));
    EXPECT_TRUE(req.IsNetworkError());
    // Leaves out the first letter so that "Timed out" and "timed out" both match.
    EXPECT_NE(req.Error().find("imed out"), std::string::npos) << req.Error();
    // The ten bytes sent by /stall-body are thrown away, not handed over as if they were the whole
    // body.
    EXPECT_EQ(req.Text(), "");
  }
}

// Streams `total` bytes in 64 KiB pieces and counts what it got rid of.
struct BigBody {
  size_t total = 100u << 20;
  std::atomic<size_t> sent{0};
  bool chunked = true;

  void Serve(httplib::Response& res) {
    auto provide = [this](size_t offset, httplib::DataSink& sink) {
      static const std::string piece(64 << 10, 'x');
      // 100 MiB makes 1600 full pieces; taking the smaller value keeps a last, shorter piece from
      // running past `total`.
      size_t n = std::min(piece.size(), total - offset);
      // A failed write means the client has gone; returning false ends the stream before the bytes
      // are counted.
      if (!sink.write(piece.data(), n)) return false;
      sent += n;
      // A chunked body announces no length, so it needs an explicit end; a sized one ends when the
      // announced length is reached.
      if (offset + n >= total && chunked) sink.done();
      return true;
    };
    if (chunked) {
      res.set_chunked_content_provider(
          "application/octet-stream",
          [provide](size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
      res.set_content_provider(total, "application/octet-stream",
                               [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                 return provide(offset, sink);
                               });
    }
  }
};

TEST_F(HttpTest, TheSizeCapCutsLargeBodies) {
  // Declared before `big`, whose handlers refer to them, so they are destroyed after it.
  BigBody chunked, sized, atCap;
  sized.chunked = false;
  atCap.total = 1 << 20;
  server.Stop();
  LoopbackServer big;
  big.Server().Get("/chunked",
                   [&](const httplib::Request&, httplib::Response& r) { chunked.Serve(r); });
  big.Server().Get("/sized",
                   [&](const httplib::Request&, httplib::Response& r) { sized.Serve(r); });
  big.Server().Get("/at-cap",
                   [&](const httplib::Request&, httplib::Response& r) { atCap.Serve(r); });
  ASSERT_TRUE(big.Start());
  Set("engine.http.maxBytes=1048576");

  for (BigBody* body : {&chunked, &sized}) {
    HttpRequest req = Http::Get(big.Url(body == &chunked ? "/chunked" : "/sized"));
    ASSERT_TRUE(AwaitDone(req));
    EXPECT_TRUE(req.IsNetworkError());
    EXPECT_EQ(req.Error(), "response too large");
    EXPECT_TRUE(req.Bytes().empty());
    // The client stopped reading long before the end.
    EXPECT_LT(body->sent.load(), body->total / 4);
  }
  HttpRequest fits = Http::Get(big.Url("/at-cap"));
  ASSERT_TRUE(AwaitDone(fits));
  EXPECT_FALSE(fits.IsNetworkError()) << fits.Error();
  // The body is exactly 1048576 bytes: a size equal to the cap is still allowed.
  EXPECT_EQ(fits.Bytes().size(), atCap.total);

  // A cap of one request's own: smaller than the setting applies, larger never passes it.
  HttpRequest smaller = Http::Get(big.Url("/at-cap"), atCap.total - 1);
  ASSERT_TRUE(AwaitDone(smaller));
  EXPECT_EQ(smaller.Error(), "response too large");
  HttpRequest exact = Http::Get(big.Url("/at-cap"), atCap.total);
  ASSERT_TRUE(AwaitDone(exact));
  EXPECT_EQ(exact.Bytes().size(), atCap.total) << exact.Error();
  HttpRequest larger = Http::Get(big.Url("/sized"), int64_t{1} << 40);
  ASSERT_TRUE(AwaitDone(larger));
  EXPECT_EQ(larger.Error(), "response too large");
}

TEST_F(HttpTest, CancelDropAndShutdownEndUnfinishedRequests) {
  HttpRequest cancelled = Http::Get(server.Url("/stall"));
  cancelled.Cancel();
  ASSERT_TRUE(AwaitDone(cancelled));
  EXPECT_TRUE(cancelled.IsNetworkError());
  EXPECT_EQ(cancelled.Error(), "cancelled");

  { HttpRequest dropped = Http::Get(server.Url("/stall")); }
  HttpRequest replaced = Http::Get(server.Url("/stall"));
  // Assigning over a request gives up the stalled one; the handle must then report the new
  // request, not the old one's end.
  replaced = Http::Get(server.Url("/text"));
  ASSERT_TRUE(AwaitDone(replaced));
  EXPECT_EQ(replaced.Text(), "hello");

  HttpRequest pending = Http::Get(server.Url("/stall"));
  // Shutdown has to finish what is in flight before it returns: the checks below run without
  // waiting.
  Http::Shutdown();
  EXPECT_EQ(Http::InFlight(), 0u);
  ASSERT_TRUE(pending.IsDone());
  EXPECT_EQ(pending.Error(), "cancelled");

  // The next request starts the worker again.
  HttpRequest again = Http::Get(server.Url("/text"));
  ASSERT_TRUE(AwaitDone(again));
  EXPECT_EQ(again.Text(), "hello");
}

TEST_F(HttpTest, ADefaultRequestIsDoneWithAnError) {
  HttpRequest none;
  EXPECT_FALSE(none.Valid());
  EXPECT_TRUE(none.IsDone());
  EXPECT_TRUE(none.IsNetworkError());
  // Ready at once, so a routine that awaits an empty request goes on instead of hanging.
  EXPECT_TRUE(none.Wait().await_ready());
}

TEST_F(HttpTest, AnUntrustedCertificateIsRefused) {
  testing::ScratchFolder dir;
  std::string cert = dir / "cert.pem", key = dir / "key.pem";
  // A self-signed certificate naming both hosts, so the host name fits and the refusal comes from
  // the missing trust. -nodes leaves the key without a passphrase, so nothing has to prompt for
  // one.
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
      " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a certificate";
  LoopbackServer tls(cert, key);
  tls.Server().Get("/text", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret", "text/plain");
  });
  ASSERT_TRUE(tls.Start());
  for (const char* host : {"127.0.0.1", "localhost"}) {
    HttpRequest req = Http::Get(tls.Url("/text", host));
    ASSERT_TRUE(AwaitDone(req));
    EXPECT_TRUE(req.IsNetworkError()) << host;
    EXPECT_NE(req.Error().find("certificate"), std::string::npos) << req.Error();
    EXPECT_EQ(req.Text(), "");
  }
}

// Fetches in a routine, as game components do.
class Fetcher : public Component {
 public:
  std::string url, text;
  // Starts at -1 because 0 is what a request without an answer reports.
  long status = -1;
  bool finished = false;

  Routine Fetch() {
    // The request lives in the routine's own frame and so stays alive across the wait; destroying
    // the handle earlier would give the request up.
    HttpRequest req = Http::Get(url);
    co_await req.Wait();
    status = req.Status();
    text = req.Text();
    finished = true;
  }
};

TEST_F(HttpTest, ARoutineAwaitsTheResponse) {
  GoLive();
  auto* fetcher = Make("Fetcher")->AddComponent<Fetcher>();
  fetcher->url = server.Url("/stall");
  fetcher->StartRoutine(fetcher->Fetch());
  Frame();
  // What a headless run waits for instead of advancing its clock.
  EXPECT_TRUE(RoutineScheduler::Instance().HasExternalWaits());
  EXPECT_FALSE(fetcher->finished);
  server.Release();
  EXPECT_TRUE(WaitUntil([fetcher] { return fetcher->finished; }));
  EXPECT_EQ(fetcher->status, 200);
  EXPECT_EQ(fetcher->text, "late");
  EXPECT_FALSE(RoutineScheduler::Instance().HasExternalWaits());
}

TEST(HttpUrlTest, EncodeComponentKeepsOneSegment) {
  // A lone . or .. is escaped because a URL parser would take it as a path step, while "..." and
  // the dots in "../etc" may stay: once the slash is escaped, that is one ordinary segment. Other
  // bytes are escaped one by one, so a two-byte UTF-8 letter gives %C3%A9.
  const std::pair<const char*, const char*> cases[] = {
      {"farm-kids_01.v2~", "farm-kids_01.v2~"},
      {"", ""},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"../etc", "..%2Fetc"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"...", "..."},
      {"x?y=1&z#f", "x%3Fy%3D1%26z%23f"},
      {"100%", "100%25"},
      {"a+b", "a%2Bb"},
      {"\xc3\xa9", "%C3%A9"},
      {"\r\n", "%0D%0A"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(Http::EncodeComponent(in), out) << in;
  // The explicit length carries the zero byte into the call; a plain literal would end after the
  // a.
  EXPECT_EQ(Http::EncodeComponent(std::string("a\0b", 3)), "a%00b");
}

TEST(HttpUrlTest, BuildUrlEncodesSegmentsAndQuery) {
  // The trailing slash of the base is not doubled, and a base without one gains it. Slashes inside
  // a segment are escaped, so ../../x cannot climb out of its place. An empty query value keeps
  // its = sign.
  EXPECT_EQ(Http::BuildUrl("https://h.example/api/", {"projects", "farm kids", "ads"},
                           {{"api-version", "1.0"}}),
            "https://h.example/api/projects/farm%20kids/ads?api-version=1.0");
  EXPECT_EQ(Http::BuildUrl("http://127.0.0.1:8080", {"files", "../../x", "raw"},
                           {{"a", "1&b=2"}, {"c d", ""}}),
            "http://127.0.0.1:8080/files/..%2F..%2Fx/raw?a=1%26b%3D2&c%20d=");
  EXPECT_EQ(Http::BuildUrl("https://h.example", {}), "https://h.example");
}

}  // namespace
}  // namespace platform
