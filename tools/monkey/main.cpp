// The monkey's driver: plays the game (or one stand-alone scene) with `farm --monkey`, seed after
// seed and at each window shape, checks every run (RunCheck.h) and shortens a failing run to a
// play script that still fails.
//
//   farm_monkey FARM ASSETS [--scene FILE] [--seeds A[-B]] [--seconds T] [--window WxH]...
//               [--set KEY=VALUE]... [--jobs N] [--wall S] [--segment S] [--block-limit S]
//               [--out DIR] [--no-shrink] [--shrink-runs N] [--timeout-factor F] [--keep]
//
// Exit status: 0 every run passed, 1 a run failed, 2 a usage error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunCheck.h"
#include "Shrink.h"
#include "Spawn.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using monkey::Figures;
using monkey::Finding;
using monkey::RunCheck;

const char* kUsage =
    R"(usage: farm_monkey FARM ASSETS [options]
Plays FARM headless with seeded random taps, drags and waits (farm --monkey), checks each run
and shortens a failing one to a play script that still fails.
  --scene FILE         a stand-alone scene instead of the whole game
  --seeds A[-B]        the seeds to play (default 1)
  --seconds T          game seconds each seed plays at each window (default 300)
  --window WxH         a window shape; repeat for several (default 1280x720)
  --set KEY=VALUE      a setting for the game (repeatable)
  --jobs N             runs at once (default 1)
  --wall S             go on with further seeds until S seconds of wall time have passed
  --segment S          game seconds of one start at most; the game starts again on the same
                       data folder (default 600)
  --block-limit S      the longest input block allowed (default 10)
  --out DIR            records, traces and shortened scripts (default: a new temp folder)
  --no-shrink          report a failure without shortening its script
  --shrink-runs N      replays spent on shortening one failure at most (default 300)
  --timeout-factor F   a start that takes more than 60 s + F x its game seconds of wall time
                       counts as a hang (default 2)
  --keep               keep the files of passing runs too
Exit status: 0 every run passed, 1 a run failed, 2 a usage error.
)";

// The command line as ParseArgs reads it; main then fills in `out` and makes the paths absolute
// before Driver takes its copy. A wall of 0 means that the seed range decides when to stop, and an
// empty scene means the whole game.
struct Options {
  std::string farm, assets, scene;
  std::vector<std::string> sets;
  std::vector<std::pair<int, int>> windows;
  uint64_t firstSeed = 1, lastSeed = 1;
  double seconds = 300;
  size_t jobs = 1;
  double wall = 0;
  double segment = 600;
  double blockLimit = 10;
  fs::path out;
  bool shrink = true;
  size_t shrinkRuns = 300;
  double timeoutFactor = 2;
  bool keep = false;
};

// Held by Say for one whole message, so that lines from several workers do not mix.
std::mutex printMutex;

template <typename... T>
void Say(const T&... parts) {
  std::lock_guard<std::mutex> lock(printMutex);
  (std::cout << ... << parts) << std::endl;
}

std::string Fixed(double v, int digits = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string WindowName(std::pair<int, int> w) {
  return std::to_string(w.first) + "x" + std::to_string(w.second);
}

// The whole text must be a number: "12x" fails because strtod stops at the x, and "inf" or "nan"
// fails as not finite. `out` is written even when the answer is false.
bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Blank lines and lines whose first character after blanks is '#' do not count as actions. Play
// counts a record's actions with this and Shorten picks its steps with it, so the two agree.
bool IsAction(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] != '#';
}

// The stored balance of a data folder, if any.
std::optional<long long> StoredCoins(const fs::path& folder) {
  const std::string text = ReadAll(folder / "prefs.json");
  // No preference file yet, as before the first start of a run: there is no balance to compare
  // with, which is not the same as a balance of 0.
  if (text.empty()) return std::nullopt;
  size_t at = text.find("\"Coins\"");
  // A file without the key does count as a stored balance of 0.
  if (at == std::string::npos) return 0;
  at = text.find(':', at);
  if (at == std::string::npos) return std::nullopt;
  // strtoll skips blanks and stops at the first character that is no digit, so `"Coins": 120,`
  // gives 120.
  return std::strtoll(text.c_str() + at + 1, nullptr, 10);
}

// Copies a data folder's files (not the analytics log, which only grows).
void CopyData(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // The target is emptied first, so that it holds nothing that the source does not. Subfolders of
  // the source are not copied.
  fs::remove_all(to, ec);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file() || e.path().filename() == "analytics.jsonl") continue;
    fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
}

struct Run {
  uint64_t seed = 0;
  std::pair<int, int> window;
};

// What Play gathers over all starts of one run. Findings come from the one failing start, since
// the run stops there; `shortest` stays empty unless Shorten ran.
struct Outcome {
  Run run;
  Figures figures;  // summed over the starts (reached: the union)
  long actions = 0;
  int starts = 0;
  int exits = 0;  // by the exit button
  double wall = 0;
  std::vector<Finding> findings;
  fs::path shortest;
  long shortestActions = 0;
};

// Plays runs and shortens failing ones. The options do not change after construction, so several
// workers can call Play on one Driver. A run's files lie in a folder named by its seed and window,
// so two runs at the same time must differ in one of them.
class Driver {
 public:
  explicit Driver(Options o) : o_(std::move(o)) {}

  // The game's command line for one start, without how it is driven.
  std::vector<std::string> GameArgs(const Run& run, const fs::path& data, const fs::path& trace,
                                    uint64_t gameSeed, double seconds) const {
    std::vector<std::string> a{
        o_.farm,      "--headless",          "--assets",  o_.assets,
        "--data-dir", data.string(),         "--seed",    std::to_string(gameSeed),
        "--trace",    trace.string(),        "--seconds", Fixed(seconds, 3),
        "--window",   WindowName(run.window)};
    if (!o_.scene.empty()) {
      a.push_back("--scene");
      a.push_back(o_.scene);
    }
    for (const std::string& s : o_.sets) {
      a.push_back("--set");
      a.push_back(s);
    }
    return a;
  }

  // The wall time after which a start counts as hung: with the default factor of 2, a start of 600
  // game seconds gets 60 + 1200 = 1260 s.
  double Timeout(double gameSeconds) const { return 60 + o_.timeoutFactor * gameSeconds; }

  // Plays one seed at one window as a chain of starts on the same data folder, so that what the
  // game stored in one start is there in the next. Each start is run, checked and added to the
  // outcome, and the first one with a finding ends the chain. With 1500 s to play and a segment of
  // 600, the starts ask for 600, 600 and 300 s when each traces its full time.
  Outcome Play(const Run& run) {
    Outcome outcome;
    outcome.run = run;
    const auto started = Clock::now();
    const fs::path dir =
        o_.out / ("seed-" + std::to_string(run.seed) + "-" + WindowName(run.window));
    std::error_code ec;
    // An earlier run with the same --out may have left its data here, which the first start would
    // otherwise go on from.
    fs::remove_all(dir, ec);
    const fs::path data = dir / "data";
    fs::create_directories(data);
    double remaining = o_.seconds;
    // What is left goes down by the frames traced, not by the time asked for: a start that quits
    // after 9000 frames uses up 150 s and the next start gets the rest. A remainder of half a
    // second or less is not played.
    for (int k = 0; remaining > 0.5; ++k) {
      const std::string name = "start-" + std::to_string(k);
      const fs::path record = dir / (name + ".script"), trace = dir / (name + ".trace.jsonl"),
                     log = dir / (name + ".log"), snapshot = dir / (name + "-data");
      // Taken before the game runs, because the game changes `data` in place and Shorten must
      // replay from the state in which this start found it.
      CopyData(data, snapshot);
      // Also read before the start, so that RunCheck can hold the balance the game reads against
      // the one that was stored.
      const std::optional<long long> stored = StoredCoins(data);
      const double seconds = std::min(remaining, o_.segment);
      // Seed 7 gives 7000, 7001, 7002 for its starts, so numbers of different seeds do not meet
      // below 1000 starts a run. Shorten works out the same number and must be changed along with
      // this.
      const uint64_t gameSeed = run.seed * 1000 + static_cast<uint64_t>(k);
      std::vector<std::string> args = GameArgs(run, data, trace, gameSeed, seconds);
      for (const std::string& a : {std::string("--monkey"), std::to_string(gameSeed),
                                   std::string("--monkey-record"), record.string()}) {
        args.push_back(a);
      }
      // One file for all starts of the run. It lies beside the data folder, not in it, so the
      // snapshots do not hold it.
      args.push_back("--monkey-memory");
      args.push_back((dir / "memory.json").string());
      const monkey::Exit exit = monkey::RunProgram(args, log, Timeout(seconds));
      ++outcome.starts;
      RunCheck check(o_.blockLimit, stored);
      // The trace goes in first: Prefs compares the stored balance with the last one traced.
      monkey::FeedTrace(check, trace);
      monkey::Ending ending;
      ending.timedOut = exit.timedOut;
      ending.signal = exit.signal;
      // 127 is what a shell reports for a command it cannot run. Without it a game that never
      // started would show status 0, like a normal exit.
      ending.status = exit.started ? exit.status : 127;
      ending.requestedSeconds = seconds;
      ending.output = ReadAll(log);
      check.Ended(ending);
      check.Prefs(data);
      const Figures& f = check.Figure();
      Sum(outcome, f);
      if (f.exitButton) ++outcome.exits;
      for (const std::string& line : ReadLines(record)) outcome.actions += IsAction(line);
      if (!check.Findings().empty()) {
        // Copied out because `check` ends with this pass of the loop; Shorten takes its target
        // from the front of this list.
        outcome.findings = check.Findings();
        Say("seed ", run.seed, " at ", WindowName(run.window), ": start ", k,
            " failed: ", outcome.findings.front().what, " (files in ", dir.string(), ")");
        if (o_.shrink) Shorten(outcome, run, dir, k, seconds, stored);
        // Leaves before the clean-up below, so the record, trace, log and snapshot of the failing
        // start stay on disk. The snapshot is needed to replay the shortened script.
        break;
      }
      if (!o_.keep) {
        for (const fs::path& p : {record, trace, log}) fs::remove(p, ec);
      }
      // Goes even with --keep; a snapshot only serves a failing start.
      fs::remove_all(snapshot, ec);
      // A start that plays nothing would loop for ever.
      remaining -= std::max(f.frames / 60.0, 0.5);
    }
    outcome.wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (outcome.findings.empty() && !o_.keep) fs::remove_all(dir, ec);
    return outcome;
  }

  // Adds one start to the run's figures, in the order of play. Counts and seconds add up, while
  // blocks keep the longest, since a block in one start does not go on in the next.
  static void Sum(Outcome& o, const Figures& f) {
    Figures& s = o.figures;
    if (f.coinsSeen) {
      // The lowest must begin at a real balance: from its default of 0, the min below would stay
      // at 0 for a run that went from 50 to 40.
      if (!s.coinsSeen) s.coinsFirst = s.coinsLowest = f.coinsFirst;
      s.coinsSeen = true;
      // The latest start that showed coins wins, so first and last span the whole run.
      s.coinsLast = f.coinsLast;
      s.coinsLowest = std::min(s.coinsLowest, f.coinsLowest);
    }
    s.seconds += f.seconds;
    s.presses += f.presses;
    if (f.longestBlock > s.longestBlock) s.longestBlock = f.longestBlock;
    if (f.longestHeld > s.longestHeld) s.longestHeld = f.longestHeld;
    s.spent += f.spent;
    s.levelEnds += f.levelEnds;
    s.reached.insert(f.reached.begin(), f.reached.end());
  }

  // Replays shorter and shorter parts of the failing start's record from the data folder it
  // started with, keeping what still shows the first finding.
  void Shorten(Outcome& outcome, const Run& run, const fs::path& dir, int k, double seconds,
               std::optional<long long> stored) {
    // Later findings of the same start are not looked for; shortening follows the first one alone.
    const Finding target = outcome.findings.front();
    const std::string name = "start-" + std::to_string(k);
    std::vector<std::string> lines;
    for (const std::string& line : ReadLines(dir / (name + ".script"))) {
      if (IsAction(line)) lines.push_back(line);
    }
    // The script ends with a wait of this length, so that the effect of its last action has time
    // to show. A block shows only once it has outlasted the limit: with a limit of 10 the wait is
    // 13 s, otherwise 3 s.
    const double pad = target.kind == "block" ? o_.blockLimit + 3 : 3;
    const uint64_t gameSeed = run.seed * 1000 + static_cast<uint64_t>(k);
    const fs::path snapshot = dir / (name + "-data");
    // Numbers the folders of the tries. Shrinker may call `fails` from several threads, so two
    // tries must not draw the same number. Its copy of the lambda holds a reference to this
    // counter, which therefore stays shared with the direct call below.
    std::atomic<int> tries{0};
    // Turns indices back into script lines: {0, 2} gives the first and third action, then the
    // closing wait.
    auto script = [&](const monkey::Shrinker::Candidate& c) {
      std::string text;
      for (size_t i : c) text += lines[i] + "\n";
      return text + "wait " + Fixed(pad, 3) + "\n";
    };
    // The test that Shrinker repeats: replays a candidate on a fresh copy of the snapshot, with
    // the game seed of the failing start, and runs the checks that Play runs. The copy keeps one
    // try from changing the data of the next.
    auto fails = [&](const monkey::Shrinker::Candidate& c) {
      const fs::path t = dir / "shrink" / ("try-" + std::to_string(tries++));
      fs::create_directories(t);
      CopyData(snapshot, t / "data");
      std::ofstream(t / "try.script") << script(c);
      std::vector<std::string> args =
          GameArgs(run, t / "data", t / "trace.jsonl", gameSeed, seconds + pad + 10);
      args.push_back("--script");
      args.push_back((t / "try.script").string());
      const monkey::Exit exit = monkey::RunProgram(args, t / "log", Timeout(seconds + pad));
      RunCheck check(o_.blockLimit, stored);
      monkey::FeedTrace(check, t / "trace.jsonl");
      monkey::Ending ending;
      ending.timedOut = exit.timedOut;
      ending.signal = exit.signal;
      ending.status = exit.started ? exit.status : 127;
      ending.replay = true;
      ending.output = ReadAll(t / "log");
      check.Ended(ending);
      check.Prefs(t / "data");
      std::error_code ec;
      // Removed after each try, so that hundreds of replays do not pile up on disk.
      fs::remove_all(t, ec);
      // Other findings do not count; otherwise the script could drift to a different failure while
      // it shrinks.
      return check.Has(target.key);
    };
    monkey::Shrinker shrinker(fails, o_.jobs, o_.shrinkRuns);
    monkey::Shrinker::Candidate all(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) all[i] = i;
    Say("seed ", run.seed, ": shortening ", lines.size(), " actions that show \"", target.key,
        "\"");
    monkey::Shrinker::Candidate best = all;
    // Prefix and Minimise take it for granted that the list they get fails, so the full record is
    // tried first. This call bypasses the shrinker and is not in its Runs().
    const bool replays = fails(all);
    if (!replays) {
      Say("seed ", run.seed, ": the record alone does not show it again (", lines.size(),
          " actions); it is kept as the script");
    } else {
      // The cheap step first: one at a time, 1000 actions need about 10 replays to find the
      // prefix, and Minimise then has a shorter list to work on.
      best = shrinker.Prefix(lines.size());
      Say("seed ", run.seed, ": it shows within the first ", best.size(), " actions (",
          shrinker.Runs(), " replays)");
      best = shrinker.Minimise(best);
      Say("seed ", run.seed, ": shortened to ", best.size(), " actions in ", shrinker.Runs(),
          " replays", shrinker.OutOfBudget() ? " (the replay budget ran out)" : "");
    }
    const fs::path out = dir / "shortest.script";
    std::ofstream file(out);
    // The header gives the finding and the command to replay it. It asks for a copy of the
    // snapshot because a replay changes its data folder, and the snapshot must stay as the start
    // found it.
    file << "# " << target.what << "\n"
         << "# Found by farm_monkey, seed " << run.seed << ", start " << k << "; replay it on a "
         << "copy of " << (dir / (name + "-data")).string() << ":\n#   farm --headless --assets "
         << o_.assets << " --data-dir COPY --seed " << gameSeed << " --window "
         << WindowName(run.window) << (o_.scene.empty() ? "" : " --scene " + o_.scene);
    for (const std::string& s : o_.sets) file << " --set " << s;
    file << " --trace TRACE --script " << out.filename().string() << "\n" << script(best);
    file.close();
    fs::remove_all(dir / "shrink");
    outcome.shortest = out;
    outcome.shortestActions = static_cast<long>(best.size());
    Say("seed ", run.seed, ": the shortest script that still shows it (", out.string(), "):\n",
        ReadAll(out));
  }

  const Options& Opts() const { return o_; }

 private:
  Options o_;
};

// The report of one finished run: a line of figures, then one indented line for each finding.
// Coins are left out when no start showed a balance.
std::string Line(const Outcome& o) {
  const Figures& f = o.figures;
  std::ostringstream s;
  s << "seed " << o.run.seed << " at " << WindowName(o.run.window) << ": " << Fixed(f.seconds, 0)
    << " s of game in " << Fixed(o.wall) << " s, " << o.starts << " starts (" << o.exits
    << " by the exit button), " << o.actions << " actions, " << f.presses
    << " presses, longest block " << Fixed(f.longestBlock) << " s (held " << Fixed(f.longestHeld)
    << " s), " << f.levelEnds << " level ends";
  if (f.coinsSeen) {
    s << ", coins " << f.coinsFirst << " -> " << f.coinsLast << " (lowest " << f.coinsLowest << ", "
      << f.spent << " spent)";
  }
  s << ", reached " << f.reached.size() << ": ";
  bool first = true;
  for (const std::string& r : f.reached) {
    s << (first ? "" : ", ") << r;
    first = false;
  }
  s << (o.findings.empty() ? "  ok" : "  FAILED");
  for (const Finding& finding : o.findings) s << "\n    " << finding.kind << ": " << finding.what;
  return s.str();
}

// Reads the two fixed arguments, then the options from left to right. The first mistake ends it
// with false and a message in `error`; options before it have already been stored in `o`.
bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
  if (argc < 3) {
    error = "FARM and ASSETS are needed";
    return false;
  }
  o.farm = argv[1];
  o.assets = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so that the loop does
    // not read it as an option. False at the end of the line.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    double d = 0;
    if (a == "--scene") {
      // The comma sets the message and then returns false; the same form is used below.
      if (!value(o.scene)) return error = "--scene needs a file", false;
    } else if (a == "--seeds") {
      if (!value(v)) return error = "--seeds needs A or A-B", false;
      // "3-8" gives 3 and 8. Without a dash substr(0, npos) is the whole text and the last seed
      // equals the first. "-5" has its dash at 0, which leaves an empty first number, and that is
      // refused.
      const size_t dash = v.find('-');
      double lo = 0, hi = 0;
      if (!ParseNumber(v.substr(0, dash), lo) ||
          (dash != std::string::npos && !ParseNumber(v.substr(dash + 1), hi)) || lo < 0) {
        return error = "--seeds needs A or A-B, whole numbers", false;
      }
      o.firstSeed = static_cast<uint64_t>(lo);
      o.lastSeed = dash == std::string::npos ? o.firstSeed : static_cast<uint64_t>(hi);
      if (o.lastSeed < o.firstSeed) return error = "--seeds A-B needs A not above B", false;
    } else if (a == "--seconds") {
      if (!value(v) || !ParseNumber(v, o.seconds) || o.seconds <= 0) {
        return error = "--seconds needs game seconds above 0", false;
      }
    } else if (a == "--window") {
      int w = 0, h = 0;
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16) {
        return error = "--window needs WIDTHxHEIGHT", false;
      }
      o.windows.push_back({w, h});
    } else if (a == "--set") {
      if (!value(v)) return error = "--set needs KEY=VALUE", false;
      o.sets.push_back(v);
    } else if (a == "--jobs") {
      // The range is checked on the double before the cast, since size_t cannot hold a negative
      // number.
      if (!value(v) || !ParseNumber(v, d) || d < 1 || d > 64) {
        return error = "--jobs needs 1 to 64", false;
      }
      o.jobs = static_cast<size_t>(d);
    } else if (a == "--wall") {
      if (!value(v) || !ParseNumber(v, o.wall) || o.wall <= 0) {
        return error = "--wall needs seconds", false;
      }
    } else if (a == "--segment") {
      if (!value(v) || !ParseNumber(v, o.segment) || o.segment < 1) {
        return error = "--segment needs game seconds, 1 or more", false;
      }
    } else if (a == "--block-limit") {
      if (!value(v) || !ParseNumber(v, o.blockLimit) || o.blockLimit <= 0) {
        return error = "--block-limit needs seconds", false;
      }
    } else if (a == "--out") {
      if (!value(v)) return error = "--out needs a folder", false;
      o.out = v;
    } else if (a == "--no-shrink") {
      o.shrink = false;
    } else if (a == "--shrink-runs") {
      if (!value(v) || !ParseNumber(v, d) || d < 1) return error = "--shrink-runs needs N", false;
      o.shrinkRuns = static_cast<size_t>(d);
    } else if (a == "--timeout-factor") {
      if (!value(v) || !ParseNumber(v, o.timeoutFactor) || o.timeoutFactor <= 0) {
        return error = "--timeout-factor needs a number above 0", false;
      }
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      return error = "unknown option '" + a + "'", false;
    }
  }
  // Added only now, so that a --window replaces the default shape and does not come on top of it.
  if (o.windows.empty()) o.windows.push_back({1280, 720});
  return true;
}

}  // namespace

// Settles the options and folders, lets the workers draw runs from `next` until there are none,
// and sums up their outcomes once all have been joined.
int main(int argc, char** argv) {
  Options o;
  std::string error;
  // Comes before ParseArgs, which would refuse --help for want of FARM and ASSETS.
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!ParseArgs(argc, argv, o, error)) {
    std::cerr << "farm_monkey: " << error << "\n" << kUsage;
    return 2;
  }
  if (!fs::exists(o.farm) || !fs::is_directory(o.assets)) {
    std::cerr << "farm_monkey: no game at " << o.farm << " or no asset tree at " << o.assets
              << "\n";
    return 2;
  }
  if (o.out.empty()) {
    // mkdtemp writes the folder's name over the X's, so this must be an array of its own and not a
    // pointer to a literal.
    char pattern[] = "/tmp/farm-monkey-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("farm_monkey: mkdtemp");
      return 2;
    }
    o.out = pattern;
  }
  fs::create_directories(o.out);
  // The header of a shortened script names the assets and the scene, and with absolute paths its
  // command does not depend on the current folder.
  o.farm = fs::absolute(o.farm).string();
  o.assets = fs::absolute(o.assets).string();
  // An empty scene must stay empty: GameArgs reads that as the whole game.
  if (!o.scene.empty()) o.scene = fs::absolute(o.scene).string();

  Driver driver(o);
  const auto started = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  // Guards the next seed and window, and the outcomes that the workers add.
  std::mutex queueMutex;
  uint64_t nextSeed = o.firstSeed;
  size_t nextWindow = 0;
  // The next run, or none: the seeds are over (or, with --wall, the time is).
  auto next = [&]() -> std::optional<Run> {
    std::lock_guard<std::mutex> lock(queueMutex);
    // With --wall the last seed has no say and seeds go on past it. The time is looked at only
    // between runs, so a run under way is finished and may end after the limit.
    if (o.wall > 0 ? elapsed() >= o.wall : nextSeed > o.lastSeed) return std::nullopt;
    Run r{nextSeed, o.windows[nextWindow]};
    // The window turns fastest: seeds 1-2 with windows A and B are played as 1A, 1B, 2A, 2B.
    if (++nextWindow == o.windows.size()) {
      nextWindow = 0;
      ++nextSeed;
    }
    return r;
  };
  Say("farm_monkey: ", o.seconds, " s of game a run, ", o.windows.size(), " window shape(s), ",
      o.jobs, " at once, ", o.scene.empty() ? std::string("the whole game") : o.scene,
      "; files in ", o.out.string());
  std::vector<Outcome> outcomes;
  std::vector<std::thread> workers;
  for (size_t j = 0; j < o.jobs; ++j) {
    workers.emplace_back([&] {
      while (std::optional<Run> run = next()) {
        // Played without the lock, so that the other workers can draw their runs meanwhile. Say
        // has let go of its own mutex before the queue's is taken, so the two are not held
        // together.
        Outcome outcome = driver.Play(*run);
        Say(Line(outcome));
        std::lock_guard<std::mutex> lock(queueMutex);
        outcomes.push_back(std::move(outcome));
      }
    });
  }
  // From here on only this thread is left, so the table reads the outcomes and prints without a
  // lock.
  for (auto& w : workers) w.join();

  // The table of what was tried.
  double game = 0, wall = elapsed();
  long actions = 0, presses = 0, starts = 0, exits = 0, levelEnds = 0;
  // Sets, because one seed gives an outcome for each window and a screen can be reached in many
  // runs; both count once.
  std::set<uint64_t> seeds;
  std::set<std::string> reached;
  std::map<std::string, int> failures;
  double longest = 0, longestHeld = 0;
  for (const Outcome& out : outcomes) {
    game += out.figures.seconds;
    actions += out.actions;
    presses += out.figures.presses;
    starts += out.starts;
    exits += out.exits;
    levelEnds += out.figures.levelEnds;
    seeds.insert(out.run.seed);
    reached.insert(out.figures.reached.begin(), out.figures.reached.end());
    longest = std::max(longest, out.figures.longestBlock);
    longestHeld = std::max(longestHeld, out.figures.longestHeld);
    // Grouped by key, so the same failure from several seeds becomes one line with a count. A run
    // with several findings adds to several counts.
    for (const Finding& f : out.findings) ++failures[f.key];
  }
  std::cout << "\nfarm_monkey: " << outcomes.size() << " runs, " << seeds.size() << " seeds, "
            << Fixed(game, 0) << " s of game (" << Fixed(game / 3600, 2) << " h) in "
            << Fixed(wall, 0) << " s of wall time\n"
            << "  actions " << actions << ", presses " << presses << ", starts " << starts << " ("
            << exits << " ended by the exit button), level ends " << levelEnds << "\n"
            << "  longest input block " << Fixed(longest) << " s since a sequence took it ("
            << Fixed(longestHeld) << " s held through sequences in a row)\n"
            << "  reached " << reached.size() << ":";
  for (const std::string& r : reached) std::cout << " [" << r << "]";
  std::cout << "\n";
  // A failed run has at least one finding, so an empty map means that no run failed.
  if (failures.empty()) {
    std::cout << "  no failures\n";
    return 0;
  }
  std::cout << "  failures:\n";
  for (const auto& [key, count] : failures) std::cout << "    " << count << "  " << key << "\n";
  return 1;
}
