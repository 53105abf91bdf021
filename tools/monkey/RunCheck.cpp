/*
 * Judges one run of the game from its trace, from the way its process ended and from the
 * preference folder it left behind, and gathers findings and figures. FeedTrace passes the trace
 * to Line, which updates the running state (time, screen, input block, spending) and checks each
 * event against it; EndOfTrace then closes what is still open. Ended and Prefs compare their
 * evidence with the times, frames and coins gathered that way, so they have to come after the
 * trace. All findings go through Add, which keeps the first one for each key.
 */
#include "RunCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace monkey {

namespace fs = std::filesystem;

namespace {

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

std::string At(double t) { return "at " + Seconds(t); }

// A text with its numbers taken out, so that a finding is the same whatever the values.
std::string Shape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // A run of digits becomes a single #, so tile 7 and tile 12 both give tile #.
      if (out.empty() || out.back() != '#') out += '#';
    } else {
      out += c;
    }
  }
  // Texts that differ only after the first 120 characters count as the same fault.
  return out.substr(0, 120);
}

// Hub/Play/Icon gives Hub; a path without a slash is its own root, as substr then gets npos.
std::string RootOf(const std::string& path) { return path.substr(0, path.find('/')); }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Without storedCoins the first balance in the trace is taken as it comes.
RunCheck::RunCheck(double blockLimit, std::optional<long long> storedCoins)
    : blockLimit_(blockLimit), stored_(storedCoins) {}

bool RunCheck::Has(const std::string& key) const {
  for (const Finding& f : findings_) {
    if (f.key == key) return true;
  }
  return false;
}

void RunCheck::Add(Finding f) {
  if (Has(f.key)) return;
  findings_.push_back(std::move(f));
}

// held runs from the first on line, span from the latest again line. Blocked at 2 s, again at 7 s
// and released at 8 s gives held 6 and span 1, and only span is measured against the limit. A span
// equal to the limit passes.
void RunCheck::BlockEnds(double t, bool atEnd) {
  const double span = t - blockTaken_;
  const double held = t - blockOn_;
  if (held > figures_.longestHeld) figures_.longestHeld = held;
  if (span > figures_.longestBlock) {
    figures_.longestBlock = span;
    figures_.longestBlockAt = blockTaken_;
  }
  if (span > blockLimit_) {
    Add({"block",
         "input blocked for " + Seconds(span) + " from " + Seconds(blockTaken_) +
             (atEnd ? ", still blocked when the run ended" : "") + " (the limit is " +
             Seconds(blockLimit_) + ")",
         "block", blockTaken_});
  }
}

void RunCheck::Line(std::string_view line) {
  // Frame lines are picked out by text search, which spares a JSON parse for each; they leave t_
  // as it was.
  if (line.find("\"kind\":\"frame\"") != std::string_view::npos) {
    // {"dt_ms":..,"frame":N,...}: only the frame number.
    if (const size_t at = line.find("\"frame\":"); at != std::string_view::npos) {
      // The 8 is the length of "frame": with its quotes and colon. strtol stops at the first
      // character that isn't part of the number, so the view's text must have one after the
      // digits.
      const long frame = std::strtol(line.data() + at + 8, nullptr, 10);
      if (frame > figures_.frames) figures_.frames = frame;
    }
    return;
  }
  nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
  // A line that doesn't parse, such as a last one cut short by a crash, is skipped.
  if (!d.is_object()) return;
  if (d.contains("frame") && d["frame"].is_number_integer()) {
    figures_.frames = std::max(figures_.frames, d["frame"].get<long>());
  }
  if (d.contains("t") && d["t"].is_number()) {
    t_ = d["t"].get<double>();
    if (t_ > figures_.seconds) figures_.seconds = t_;
  }
  const std::string kind = d.value("kind", "");
  if (kind == "block") {
    const bool on = d.value("on", false);
    // An again line restarts the span but leaves blockOn_ alone; a plain on while blocked, or an
    // off while not blocked, changes nothing.
    if (on && d.value("again", false)) {
      if (blocked_) blockTaken_ = t_;
    } else if (on && !blocked_) {
      blocked_ = true;
      blockOn_ = blockTaken_ = t_;
    } else if (!on && blocked_) {
      blocked_ = false;
      BlockEnds(t_, false);
    }
  } else if (kind == "log") {
    const std::string text = d.value("text", "");
    if (d.value("level", "") == "error") {
      Add({"fault", "error logged " + At(t_) + ": " + text, "fault:" + Shape(text), t_});
    }
    // The scene manager's own line (a stand-alone scene's probe logs "LevelDone received" too).
    if (text == "LevelDone") {
      ++figures_.levelEnds;
      figures_.reached.insert("level end");
    }
  } else if (kind == "screens") {
    if (d.contains("roots") && d["roots"].is_array()) {
      for (const auto& r : d["roots"]) {
        if (r.is_string()) roots_.insert(r.get<std::string>());
      }
    }
  } else if (kind == "screen") {
    screen_ = d.value("name", "");
    screenRoot_ = d.value("root", "");
    if (!screenRoot_.empty()) roots_.insert(screenRoot_);
    figures_.reached.insert(screen_);
  } else if (kind == "panel") {
    const std::string name = d.value("name", "");
    if (d.value("open", false)) {
      figures_.reached.insert(name);
      // The hub's panels open on the hub only: one opening once the road has left it stays over
      // the next screen.
      if (!screen_.empty() && screen_ != "hub") {
        Add({"screen", "the " + name + " panel opened " + At(t_) + " on the " + screen_ + " screen",
             "panel:" + name + ":" + screen_, t_});
      }
    }
  } else if (kind == "ad") {
    const std::string show = d.value("show", "");
    if (show == "interstitial") figures_.reached.insert("interstitial");
    if (show == "rewarded") figures_.reached.insert("rewarded video");
  } else if (kind == "sound") {
    if (d.value("clip", "") == "ExitButton") figures_.exitButton = true;
  } else if (kind == "press") {
    ++figures_.presses;
    const std::string hit = d.value("hit", "");
    const std::string root = RootOf(hit);
    // Reported only if the hit's root is known to belong to another screen. With Hub as the
    // current root, Road/Play is a finding once Road is in roots_; a root not listed there, or a
    // press before the first screen line, is let through.
    if (!hit.empty() && !screenRoot_.empty() && root != screenRoot_ && roots_.count(root)) {
      Add({"screen",
           "a press " + At(t_) + " on the " + screen_ + " screen landed on " + hit +
               ", part of another screen",
           "screen:" + screen_ + ":" + root, t_});
    }
  } else if (kind == "purchase") {
    // Adds up until the next coins line, so a purchase has to be traced before the balance it
    // lowers.
    spentSince_ += d.value("cost", 0LL);
    figures_.spent += d.value("cost", 0LL);
  } else if (kind == "coins") {
    const long long balance = d.value("balance", 0LL);
    if (!figures_.coinsSeen) {
      figures_.coinsSeen = true;
      figures_.coinsFirst = figures_.coinsLast = figures_.coinsLowest = balance;
      if (stored_ && *stored_ != balance) {
        Add({"coins",
             "the balance read at the start is " + std::to_string(balance) +
                 ", the last one stored was " + std::to_string(*stored_),
             "coins:lost", t_});
      }
    }
    if (balance < 0) {
      Add({"coins", "the balance is " + std::to_string(balance) + " " + At(t_), "coins:below zero",
           t_});
    }
    // Income can only lift the balance above this bound. After 100 coins and a purchase of 30, 70
    // is accepted and 60 is a finding.
    if (balance < figures_.coinsLast - spentSince_) {
      Add({"coins",
           "the balance fell from " + std::to_string(figures_.coinsLast) + " to " +
               std::to_string(balance) + " " + At(t_) + " with " + std::to_string(spentSince_) +
               " spent",
           "coins:lost", t_});
    }
    spentSince_ = 0;
    figures_.coinsLast = balance;
    if (balance < figures_.coinsLowest) figures_.coinsLowest = balance;
  }
}

// Counts a block that was never released up to the last time seen. Clearing blocked_ keeps a
// second call from counting it again.
void RunCheck::EndOfTrace() {
  if (blocked_) BlockEnds(t_, true);
  blocked_ = false;
}

// Sanitizer reports are looked for however the game ended; after that only the first matching
// ending is judged, so a game killed for hanging isn't also listed as a crash.
void RunCheck::Ended(const Ending& e) {
  const std::string& out = e.output;
  struct Marker {
    const char* text;
    const char* key;
  };
  for (const Marker& m : {Marker{"ERROR: AddressSanitizer", "sanitizer:address"},
                          Marker{"ERROR: LeakSanitizer", "sanitizer:leak"},
                          Marker{"runtime error:", "sanitizer:undefined"}}) {
    const size_t at = out.find(m.text);
    if (at == std::string::npos) continue;
    // With no newline before the marker, rfind gives npos and adding 1 wraps to 0, the start of
    // the output.
    const size_t start = out.rfind('\n', at) + 1;
    std::string line = out.substr(start, out.find('\n', at) - start);
    if (const size_t summary = out.find("SUMMARY: ", at); summary != std::string::npos) {
      line += " / " + out.substr(summary, out.find('\n', summary) - summary);
    }
    Add({"sanitizer", line.substr(0, 400), m.key, -1});
  }
  if (e.timedOut) {
    Add({"hang", "the game stopped answering " + At(figures_.seconds) + " (killed)", "hang",
         figures_.seconds});
    return;
  }
  if (e.signal != 0) {
    Add({"crash", "the game died of signal " + std::to_string(e.signal) + " " + At(t_), "crash",
         t_});
    return;
  }
  if (e.status == 0) {
    // Counts 60 frames to the second and allows 2 frames and one second of slack. For 60 requested
    // seconds, 3538 frames give 3540 / 60 + 1 = 60 and pass, while 3537 are too few.
    if (!figures_.exitButton && (figures_.frames + 2) / 60.0 + 1 < e.requestedSeconds) {
      Add({"exit", "the game ended " + At(figures_.seconds) + " without the exit button",
           "exit:early", figures_.seconds});
    }
    return;
  }
  // A replayed script that ended before its last line: by the exit button, or by itself.
  if (e.replay && e.status == 1 && out.find("the script had not finished") != std::string::npos) {
    if (!figures_.exitButton) {
      Add({"exit", "the game ended " + At(figures_.seconds) + " without the exit button",
           "exit:early", figures_.seconds});
    }
    return;
  }
  std::string last;
  // Searches from the end, so the game's last such message goes into the finding.
  if (const size_t at = out.rfind("farm: "); at != std::string::npos) {
    last = ": " + out.substr(at, out.find('\n', at) - at);
  }
  Add({e.status == 3 ? "crash" : "exit",
       "the game exited with status " + std::to_string(e.status) + " " + At(t_) + last,
       "exit:status " + std::to_string(e.status), t_});
}

void RunCheck::Prefs(const fs::path& folder) {
  std::error_code ec;
  // With ec given, a folder that can't be opened yields no entries instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.json.corrupt-", 0) == 0) {
      Add({"prefs", "a start found prefs.json unreadable and moved it aside as " + name,
           "prefs:corrupt", -1});
    }
  }
  const fs::path file = folder / "prefs.json";
  if (!fs::exists(file, ec)) {
    // A run that never showed a balance may have ended before saving, so the missing file isn't
    // held against it.
    if (figures_.coinsSeen) Add({"prefs", "there is no prefs.json", "prefs:missing", -1});
    return;
  }
  nlohmann::json doc = nlohmann::json::parse(ReadAll(file), nullptr, false);
  if (!doc.is_object() || !doc.contains("ints") || !doc["ints"].is_object() ||
      !doc.contains("strings") || !doc["strings"].is_object()) {
    Add({"prefs", "prefs.json is not a whole preference file", "prefs:broken", -1});
    return;
  }
  if (!figures_.coinsSeen) return;
  const auto& ints = doc["ints"];
  // A file without a whole-number Coins entry counts as holding 0.
  const long long stored = ints.contains("Coins") && ints["Coins"].is_number_integer()
                               ? ints["Coins"].get<long long>()
                               : 0;
  if (stored != figures_.coinsLast) {
    // Shares its key with the losses found in the trace, so it is added only if none was found
    // there.
    Add({"coins",
         "prefs.json holds " + std::to_string(stored) + " coins, the game showed " +
             std::to_string(figures_.coinsLast) + " last",
         "coins:lost", -1});
  }
}

// False means the trace could not be opened, and check is then unchanged.
bool FeedTrace(RunCheck& check, const fs::path& trace) {
  std::ifstream in(trace);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) check.Line(line);
  check.EndOfTrace();
  return true;
}

}  // namespace monkey
