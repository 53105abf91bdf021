/*
 * Starts a program with posix_spawn and polls it until it ends or its wall time is up, when it is
 * killed and reaped. A program that never started leaves started false; after a timeout signal and
 * status stay 0.
 */
#include "Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace monkey {

Exit RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                double timeout) {
  using Clock = std::chrono::steady_clock;
  Exit e;
  // posix_spawn takes writable strings and a null at the end; argv points into this copy, which
  // must outlive the call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open, so that stderr joins stdout in the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int rc = posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return e;
  e.started = true;
  int status = 0;
  auto sleep = std::chrono::milliseconds(2);
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::duration<double>(Clock::now() - start).count() > timeout) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      e.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(sleep);
    // Polls after 2, 4, 8, 16 and 32 ms, then each 64 ms.
    if (sleep < std::chrono::milliseconds(50)) sleep *= 2;
  }
  e.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!e.timedOut) {
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
  }
  return e;
}

}  // namespace monkey
