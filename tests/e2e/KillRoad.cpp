// Kills the headless game with SIGKILL at random moments of a scripted road, again and again on
// one data folder, and checks after every kill that prefs.json is a whole preference file whose
// coin balance never went down and that no start had to move a corrupt file aside.
//
//   farm_kill_road FARM ASSETS FIRST_SCRIPT ROAD_SCRIPT [KILLS] [SEED]
//
// FIRST_SCRIPT plays the first run of the fresh data folder, uncut; ROAD_SCRIPT then plays once
// uncut, which gives the road's length, and again for every kill, at a moment uniform over that
// length. Scripts are played without their `shot` and `expect-pref` lines.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t Start(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The coin balance of a whole prefs.json, or a reason why it is not one.
std::optional<long long> Coins(const fs::path& file, std::string& why) {
  nlohmann::json doc = nlohmann::json::parse(ReadAll(file), nullptr, false);
  if (doc.is_discarded()) {
    why = "prefs.json is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("ints") || !doc["ints"].is_object() ||
      !doc.contains("strings") || !doc["strings"].is_object()) {
    why = "prefs.json is not a preference file: " + doc.dump().substr(0, 200);
    return std::nullopt;
  }
  const auto& ints = doc["ints"];
  if (!ints.contains("Coins")) return 0;
  if (!ints["Coins"].is_number_integer()) {
    why = "Coins is not an integer";
    return std::nullopt;
  }
  return ints["Coins"].get<long long>();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: farm_kill_road FARM ASSETS FIRST_SCRIPT ROAD_SCRIPT [KILLS] [SEED]\n";
    return 2;
  }
  const std::string farm = argv[1], assets = argv[2];
  const int kills = argc > 5 ? std::atoi(argv[5]) : 200;
  const unsigned seed = argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1;
  std::mt19937 random(seed);

  char pattern[] = "/tmp/farm-kill-road-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 3;
  }
  const fs::path work = pattern;
  const fs::path data = work / "data";
  fs::create_directories(data);
  // The scripts without screenshots and preference expectations.
  for (auto [from, to] : {std::pair<const char*, const char*>{argv[3], "first.script"},
                          std::pair<const char*, const char*>{argv[4], "road.script"}}) {
    std::ifstream in(from);
    if (!in) {
      std::cerr << "farm_kill_road: cannot read " << from << "\n";
      return 2;
    }
    std::ofstream out(work / to);
    std::string line;
    while (std::getline(in, line)) {
      auto first = line.find_first_not_of(" \t");
      std::string start = first == std::string::npos ? "" : line.substr(first);
      if (start.rfind("shot", 0) == 0 || start.rfind("expect-pref", 0) == 0) continue;
      out << line << "\n";
    }
  }
  auto args = [&](int run, const char* script = "road.script") {
    return std::vector<std::string>{farm, "--headless", "--assets", assets, "--data-dir",
                                    data.string(), "--script", (work / script).string(), "--seed",
                                    std::to_string(run + 2),
                                    // The road follows the carrots game, whatever else is listed.
                                    "--set", "shell.miniGames=[\"carrots\"]"};
  };
  auto fail = [&](int run, const std::string& why) {
    std::cerr << "farm_kill_road: after kill " << run << ": " << why << " (data kept in " << data
              << ")\n";
    return 1;
  };

  // The first run, then the road uncut: each must finish; the road gives the span the kills are
  // spread over.
  int status = 0;
  pid_t pid = 0;
  double span = 0;
  for (int run : {-1, 0}) {
    auto start = Clock::now();
    pid = Start(args(run, run < 0 ? "first.script" : "road.script"), work / "run.log");
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::cerr << ReadAll(work / "run.log");
      return fail(run, "an uncut run did not finish");
    }
    span = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::string why;
  std::optional<long long> coins = Coins(data / "prefs.json", why);
  if (!coins) return fail(0, why);
  long long last = *coins;
  const long long first = last;
  std::cout << "farm_kill_road: seed " << seed << "; the road takes " << span << " s; coins "
            << last << " after two uncut runs; " << kills << " kills follow" << std::endl;

  std::uniform_real_distribution<double> moment(0.0, span);
  int finished = 0, raised = 0;
  for (int run = 1; run <= kills; ++run) {
    double at = moment(random);
    pid = Start(args(run), work / "run.log");
    if (pid <= 0) return fail(run, "cannot start the game");
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ++finished;
    if (!fs::exists(data / "prefs.json")) return fail(run, "prefs.json is missing");
    coins = Coins(data / "prefs.json", why);
    if (!coins) return fail(run, why);
    if (*coins < last) {
      return fail(run, "the coin balance went down from " + std::to_string(last) + " to " +
                           std::to_string(*coins) + " (killed at " + std::to_string(at) + " s)");
    }
    if (*coins > last) ++raised;
    last = *coins;
    for (const auto& e : fs::directory_iterator(data)) {
      if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
        return fail(run, "a start found prefs.json corrupt: " + e.path().filename().string());
      }
    }
    if (run % 50 == 0) {
      std::cout << "farm_kill_road: " << run << " kills, coins " << last << std::endl;
    }
  }
  std::cout << "farm_kill_road: " << kills << " kills (" << finished
            << " runs had ended by then), coins " << first << " -> " << last << " (" << raised
            << " kills after a raise); prefs.json whole every time" << std::endl;
  fs::remove_all(work);
  return 0;
}
