// A writer process is killed with SIGKILL at random moments while it stores "Coins" = 1, 2, 3...
// After each kill prefs.json must parse and hold the last confirmed value or the one after it.
// The writer is this test binary run again with an environment variable naming the folder; it
// writes each value at once, or (deferred) commits it as a frame does and waits for the write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kWriterDirVar = "FARM_PREFSTORE_WRITER_DIR";
constexpr const char* kWriterDeferredVar = "FARM_PREFSTORE_WRITER_DEFERRED";
constexpr int kReportFd = 3;
constexpr int kKills = 200;
// Slow machines and sanitizer builds stop early, after at least kMinKills.
constexpr int kMinKills = 50;
constexpr std::chrono::seconds kTimeBudget{8};
constexpr const char* kSaveText = R"({"selectContentUniqueCount":3,"showInterUniqueCount":0})";

// The child: counts up from the stored value, reporting each value after SetInt returned.
// It takes over this binary before main when the variable is set, so it needs no test runner.
[[noreturn]] void RunWriter(const char* dir, bool deferred) {
  SetLogToStderr(false);
  PrefStore store;
  if (!store.Open(dir)) std::_Exit(3);
  store.SetDeferred(deferred);
  int coins = store.GetInt("Coins");
  for (;;) {
    ++coins;
    if (!store.SetInt("Coins", coins)) std::_Exit(4);
    if (deferred) {
      store.Commit();
      if (!store.WaitForWrites()) std::_Exit(6);
    }
    if (::write(kReportFd, &coins, sizeof coins) != static_cast<ssize_t>(sizeof coins)) {
      std::_Exit(5);
    }
  }
}

[[maybe_unused]] const bool kWriterChecked = [] {
  if (const char* dir = std::getenv(kWriterDirVar)) {
    RunWriter(dir, std::getenv(kWriterDeferredVar) != nullptr);
  }
  return true;
}();

struct Writer {
  pid_t pid = -1;
  int reports = -1;  // read end of the report pipe
};

Writer StartWriter(const std::string& dir, bool deferred) {
  Writer w;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return w;

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, kWriterDirVar, std::strlen(kWriterDirVar)) != 0 &&
        std::strncmp(*e, kWriterDeferredVar, std::strlen(kWriterDeferredVar)) != 0) {
      env.emplace_back(*e);
    }
  }
  env.push_back(std::string(kWriterDirVar) + "=" + dir);
  if (deferred) env.push_back(std::string(kWriterDeferredVar) + "=1");
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  char* argv[] = {exe.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&w.pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    w.pid = -1;
    return w;
  }
  w.reports = fds[0];
  return w;
}

// Reads whole reports until `deadline` or end of file; returns the last one, if any.
std::optional<int> ReadReports(int fd, std::chrono::steady_clock::time_point deadline,
                               bool untilFirst) {
  std::optional<int> last;
  char buf[4096];
  size_t have = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = ::read(fd, buf + have, sizeof buf - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    size_t whole = have / sizeof(int) * sizeof(int);
    if (whole >= sizeof(int)) {
      int v;
      std::memcpy(&v, buf + whole - sizeof(int), sizeof v);
      last = v;
    }
    std::memmove(buf, buf + whole, have - whole);
    have -= whole;
    if (untilFirst && last) break;
  }
  return last;
}

// Parses prefs.json on its own (not through PrefStore): the raw file must be whole.
::testing::AssertionResult StoredCoins(const testing::ScratchFolder& dir, int& coins) {
  std::string text = dir.Read("prefs.json");
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded())
    return ::testing::AssertionFailure() << "prefs.json does not parse: " << text;
  if (!doc.is_object() || !doc.contains("ints") || !doc["ints"].contains("Coins") ||
      !doc["ints"]["Coins"].is_number_integer()) {
    return ::testing::AssertionFailure() << "prefs.json lacks ints.Coins: " << text;
  }
  if (doc.value("strings", nlohmann::json::object()).value("Save", "") != kSaveText) {
    return ::testing::AssertionFailure() << "prefs.json lost \"Save\": " << text;
  }
  coins = doc["ints"]["Coins"].get<int>();
  return ::testing::AssertionSuccess();
}

class PrefStoreKillTest : public ::testing::TestWithParam<bool> {};

TEST_P(PrefStoreKillTest, KilledWriterNeverCorruptsTheFile) {
  const bool deferred = GetParam();
  testing::ScratchFolder dir;
  {
    PrefStore seed;
    ASSERT_TRUE(seed.Open(dir.Path()));
    ASSERT_TRUE(seed.SetString("Save", kSaveText));
    ASSERT_TRUE(seed.SetInt("Coins", 0));
  }
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  std::uniform_int_distribution<int> oneIn(0, 9);

  int stored = 0;
  int killedMidRun = 0;
  auto start = std::chrono::steady_clock::now();
  int round = 0;
  for (; round < kKills; ++round) {
    if (round >= kMinKills && std::chrono::steady_clock::now() - start > kTimeBudget) break;
    SCOPED_TRACE("round " + std::to_string(round));
    Writer w = StartWriter(dir.Path(), deferred);
    ASSERT_GT(w.pid, 0) << "cannot start the writer";

    // Mostly kill once it is writing; sometimes at once, during its start-up.
    std::optional<int> confirmed;
    if (oneIn(rng) != 0) {
      confirmed =
          ReadReports(w.reports, std::chrono::steady_clock::now() + std::chrono::seconds(10), true);
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    }
    ::kill(w.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
    if (auto rest = ReadReports(
            w.reports, std::chrono::steady_clock::now() + std::chrono::seconds(5), false)) {
      confirmed = rest;
    }
    ::close(w.reports);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;

    int last = confirmed.value_or(stored);
    if (confirmed) ++killedMidRun;
    int now = 0;
    ASSERT_TRUE(StoredCoins(dir, now));
    ASSERT_GE(now, last) << "a confirmed write was lost";
    ASSERT_LE(now, last + 1) << "more than the write in progress appeared";
    stored = now;
  }
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d kills in %.1f s; Coins reached %d\n", round, seconds, stored);

  for (auto& name : dir.List()) {
    EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
  }
  EXPECT_GT(killedMidRun, round / 2) << "too few kills landed while the writer was writing";
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(reopened.GetInt("Coins"), stored);
}

INSTANTIATE_TEST_SUITE_P(Writes, PrefStoreKillTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Deferred" : "Immediate";
                         });

}  // namespace
}  // namespace platform
