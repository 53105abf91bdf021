#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/Crossp.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/DataFolder.h"
#include "support/EngineFixture.h"
#include "support/FarmBinary.h"

extern char** environ;

namespace farm::testing {

using namespace std::chrono_literals;

// The stand-in cross-promotion server (tools/crossp-server) on a free loopback port, stopped
// when the object goes. Each request it answers is a JSON line of its log.
class StandInServer {
 public:
  explicit StandInServer(const ScratchFolder& dir) : dir_(dir) {}
  ~StandInServer() { Stop(); }
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  // False (with a test failure) when it could not start.
  bool Start(std::vector<std::string> flags = {}) {
    std::string program = BuildDir() + "/crossp-server";
    if (!std::filesystem::exists(program)) {
      ADD_FAILURE() << program
                    << " is missing: build the crossp-server and farm_sample_ads targets";
      return false;
    }
    portFile_ = dir_ / ("server-" + std::to_string(++runs_) + ".port");
    log_ = dir_ / ("server-" + std::to_string(runs_) + ".log");
    std::vector<std::string> args = {program,   "--port", "0", "--port-file",
                                     portFile_, "--log",  log_};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = dir_ / "server.out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << program;
      pid_ = 0;
      return false;
    }
    auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream in(portFile_);
      int port = 0;
      if (in >> port && port > 0) {
        port_ = port;
        return true;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        ADD_FAILURE() << "crossp-server ended: " << dir_.Read("server.out");
        return false;
      }
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "crossp-server did not start listening";
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);  // at once: a graceful stop waits for idle keep-alive connections
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  struct Request {
    std::string method, target;
    int status = 0;
  };
  // What it has answered so far, in order.
  std::vector<Request> Requests() const {
    std::vector<Request> out;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object()) continue;
      out.push_back({j.value("method", ""), j.value("target", ""), j.value("status", 0)});
    }
    return out;
  }
  std::vector<Request> Posts() const {
    std::vector<Request> out;
    for (auto& r : Requests()) {
      if (r.method == "POST") out.push_back(r);
    }
    return out;
  }
  // Reports are sent without anything awaiting them: wait (up to `seconds`) until at least
  // `count` have reached the server.
  std::vector<Request> PostsOnceThereAre(size_t count, double seconds = 5) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<Request> posts = Posts();
    while (posts.size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      posts = Posts();
    }
    return posts;
  }

 private:
  const ScratchFolder& dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  int runs_ = 0;
  std::string portFile_, log_;
};

// The sample ads made by the build, copied into `to` so a test can change them.
inline void CopySampleAds(const std::string& to) {
  std::filesystem::create_directories(to);
  for (auto& e : std::filesystem::directory_iterator(BuildDir() + "/sample-ads")) {
    std::filesystem::copy_file(e.path(), std::filesystem::path(to) / e.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A live scene with a data folder of its own, the engine's HTTP settings, links going to a hook
// and every log line recorded.
class CrosspTest : public EngineFixture {
 protected:
  CrosspTest() : server(dir) {
    Random::Seed(5);
    std::filesystem::create_directories(dir / "data");
    EXPECT_TRUE(DataFolder::Set(dir / "data"));
    LoadSettings();
    Url::SetOpenHook([this](const std::string& url) { opened.push_back(url); });
    GoLive();
  }

  // The engine's HTTP settings (a short time-out where a test stalls) and the crossp keys.
  static void LoadSettings(int timeoutSeconds = 15) {
    std::string engine = R"({"http": {"allowPlainHttp": false, "timeoutSeconds": )" +
                         std::to_string(timeoutSeconds) +
                         R"(, "connectTimeoutSeconds": 10, "maxBytes": 33554432},
        "url": {"allowedSchemes": ["http", "https", "market"]}})";
    std::string error;
    ASSERT_TRUE(platform::Settings::Instance().LoadFromTexts(
        {{"engine", engine},
         {"crossp", R"({"serverURL": "", "apiVersion": "1.0", "externalId": ""})"}},
        &error))
        << error;
  }

  // A client for `project` on the stand-in server, started at once.
  Crossp* MakeClient(const std::string& project = "farm-sample", GameObject* parent = nullptr) {
    return MakeClientFor(server.Url(), project, parent);
  }
  Crossp* MakeClientFor(const std::string& url, const std::string& project,
                        GameObject* parent = nullptr) {
    GameObject* g = scene_->CreateObject("Crossp", parent);
    g->SetActive(false);
    auto* client = g->AddComponent<Crossp>();
    client->SetSettings(CrosspSettings(url, "1.0", project));
    g->SetActive(true);
    return client;
  }

  bool Started(const Crossp* client) {
    return WaitUntil([client] { return client->GetState() != Crossp::State::Initializing; });
  }
  // Frames until every request in flight has finished and its routine has gone on.
  bool Settle() {
    bool done = WaitUntil([] { return !RoutineScheduler::Instance().HasExternalWaits(); });
    Frame();
    Frame();
    return done;
  }

  std::vector<std::string> Errors() const { return log.At(LogLevel::Error); }

  ScratchFolder dir;
  StandInServer server;
  LogRecorder log;
  std::vector<std::string> opened;
};

}  // namespace farm::testing
