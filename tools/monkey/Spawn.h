#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace monkey {

struct Exit {
  bool started = false;
  bool timedOut = false;
  int signal = 0;
  int status = 0;
  double wallSeconds = 0;
};

// Runs a program with stdout and stderr into `output`, killing it (SIGKILL) after `timeout`
// seconds of wall time.
Exit RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                double timeout);

}  // namespace monkey
