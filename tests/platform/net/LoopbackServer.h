#pragma once
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::testing {

// An HTTP server on 127.0.0.1 at a free port, for one test. Handlers that stall wait on
// Stalled() until the server is torn down (or Release() is called), so it always stops.
class LoopbackServer {
 public:
  LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}
  // An https server with this certificate and key (PEM files).
  LoopbackServer(const std::string& cert, const std::string& key)
      : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), https_(true) {}
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& Server() { return *server_; }

  // Call after adding the handlers. False when no port could be bound.
  bool Start() {
    if (!server_->is_valid()) return false;
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
    return true;
  }
  void Stop() {
    Release();
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return (https_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
  }

  // Blocks a handler until Release().
  void Stalled() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return released; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released = true;
    }
    released_.notify_all();
  }

  std::atomic<int> requests{0};

 private:
  std::unique_ptr<httplib::Server> server_;
  bool https_ = false;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
};

}  // namespace platform::testing
