#pragma once
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace monkey {

// Something that went wrong in a run.
struct Finding {
  // crash, sanitizer, fault, block, coins, prefs, screen, exit, hang
  std::string kind;
  // For people: what and where.
  std::string what;
  // What a shortened run must show again to count as the same finding.
  std::string key;
  // Game seconds where it showed; -1 when not known.
  double t = -1;
};

// What a run did.
struct Figures {
  double seconds = 0;  // game seconds traced (a full-screen ad stops them)
  long frames = 0;     // frames traced: the run's clock, in steps of 1/60 s
  long presses = 0;
  // The longest time input stayed blocked since a sequence last took it, and when it began.
  double longestBlock = 0;
  double longestBlockAt = -1;
  // The longest time from block on to off, whichever sequences held it meanwhile.
  double longestHeld = 0;
  bool coinsSeen = false;
  long long coinsFirst = 0, coinsLast = 0, coinsLowest = 0;
  long long spent = 0;
  // Screens, panels and moments reached: title, hub, each mini-game's root, Shop, CoinsPanel,
  // StoreMode, Offer, level end, interstitial, rewarded video.
  std::set<std::string> reached;
  int levelEnds = 0;
  bool exitButton = false;
};

// How a process ended.
struct Ending {
  bool timedOut = false;
  int signal = 0;       // the signal that ended it, or 0
  int status = 0;       // its exit status when it exited
  bool replay = false;  // played a script (which may outlast an exit-button quit)
  // The run's clock it was given (--seconds), which goes on during a full-screen ad.
  double requestedSeconds = 0;
  std::string output;  // what it wrote to stdout and stderr
};

// Checks one run of the game from its trace, its ending and its data folder:
//  - a crash, a hang or a sanitizer report; an exit other than by the title's exit button or at
//    the end of the requested time;
//  - a fault: a log line of level error (the engine boundary reports caught exceptions so);
//  - input blocked longer than the limit since a sequence last took it (game time, which stands
//    still during a full-screen ad);
//  - the coin balance below zero, or lower than before by more than the purchases between;
//    read at a start other than it was stored;
//  - a press that lands on another screen's object (the screen's own, or things over every
//    screen, are fine), or a hub panel opening on another screen than the hub;
//  - prefs.json not a whole preference file, a corrupt one moved aside, or its balance not the
//    last one traced.
class RunCheck {
 public:
  explicit RunCheck(double blockLimit, std::optional<long long> storedCoins = std::nullopt);

  // One trace line (frame lines are skipped quickly).
  void Line(std::string_view line);
  void EndOfTrace();
  void Ended(const Ending& ending);
  void Prefs(const std::filesystem::path& dataFolder);

  const Figures& Figure() const { return figures_; }
  const std::vector<Finding>& Findings() const { return findings_; }
  bool Has(const std::string& key) const;

 private:
  void Add(Finding f);
  void BlockEnds(double t, bool atEnd);

  double blockLimit_;
  std::optional<long long> stored_;
  Figures figures_;
  std::vector<Finding> findings_;
  double t_ = 0;
  bool blocked_ = false;
  double blockOn_ = 0, blockTaken_ = 0;
  long long spentSince_ = 0;
  std::set<std::string> roots_;
  std::string screen_, screenRoot_;
};

// Reads a trace file into a check; false when it cannot be read.
bool FeedTrace(RunCheck& check, const std::filesystem::path& trace);

}  // namespace monkey
