/*
 * Turns play-script text into a tree of actions and plays it against the live scene. Parse builds
 * the tree; Step, called once a frame, walks it with a stack of frames, one for the program and
 * one for each open block. StartAction begins an action, and ContinueAction polls it on later
 * frames through the shared current_, phase_ and pointer_. A failure or a quit stays set, so later
 * Steps report it again. Frames and current_ hold raw pointers into the tree, so it must not
 * change while they are in use.
 */
#include "platform/app/ScriptRunner.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/PointerInput.h"
#include "platform/store/JsonText.h"
#include "platform/store/PrefStore.h"

namespace platform {

namespace {

// Spells out the upper limit in words, so it has to change together with kMaxScriptSeconds.
const std::string kSecondsRange = " (seconds from 0 to 86400)";
// Window pixels a point target may name, either way from the top left.
constexpr double kMaxPixel = 1.0e6;

// Splits a line into bare and quoted tokens. `quoted` runs parallel to `tokens`, which lets Parse
// tell a quoted "10" from the number 10. Returns false only for a quote left open.
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::vector<bool>& quoted,
              std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // Only a '#' where a token would begin starts a comment; inside a bare token, as in Item#2, it
    // is an ordinary character.
    if (c == '#') break;
    if (c == '"') {
      std::string tok;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash takes the next character literally: \" is a quote and \n is just the letter
        // n.
        if (line[i] == '\\' && i + 1 < line.size()) {
          tok += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        tok += line[i++];
      }
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
      tokens.push_back(tok);
      quoted.push_back(true);
      continue;
    }
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    tokens.push_back(line.substr(start, i - start));
    quoted.push_back(false);
  }
  return true;
}

// A whole token, finite (no nan or inf).
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12px" leaves `end` on the 'p' and is
  // refused.
  return end && *end == '\0' && std::isfinite(out);
}

// '*' matches any run of characters; no recursion, so a long pattern costs time linear in it.
bool GlobSegment(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = si;
    } else if (pi < p.size() && p[pi] == s[si]) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos) {
      // Goes back to the latest '*' and lets it swallow one more character. For "Btn*2" against
      // "Btn12", '2' first fails on '1'; then '*' covers the "1" and the '2' matches.
      pi = star + 1;
      si = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Keeps empty pieces: "A//B" gives "A", "" and "B", and an empty string gives one empty piece.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

bool ScriptRunner::MatchPattern(const std::string& pattern, const std::string& path) {
  auto ps = Split(pattern, '/');
  auto ss = Split(path, '/');
  if (ps.size() != ss.size()) return false;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (!GlobSegment(ps[i], ss[i])) return false;
  }
  return true;
}

bool ScriptRunner::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  file_ = fileName;
  program_.clear();
  // The action lists being filled, outermost first; each parsed action goes into the last one. The
  // program itself is always at the bottom.
  std::vector<std::vector<Action>*> blocks{&program_};
  std::vector<int> openLines;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = Shortened(fileName) + ":" + std::to_string(lineNo) + ": " + Shortened(why, 300);
    return false;
  };
  // Stays off unless a line needs the log: until, loop-until and expect-log switch it on below.
  keepLog_ = false;
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> t;
    std::vector<bool> q;
    std::string tokErr;
    if (!Tokenize(line, t, q, tokErr)) return fail(tokErr);
    if (t.empty()) continue;
    const std::string& cmd = t[0];
    size_t n = t.size();
    Action a{};
    a.line = lineNo;
    // Two bare numbers in range make a point and use two tokens; otherwise one token is taken as a
    // path, so quotes let an object named 10 be a target. `used` tells the caller where the next
    // argument begins.
    auto target = [&](size_t at, Target& out, size_t& used) -> bool {
      double x, y;
      if (at + 1 < n && !q[at] && !q[at + 1] && ParseNumber(t[at], x) &&
          ParseNumber(t[at + 1], y) && std::abs(x) <= kMaxPixel && std::abs(y) <= kMaxPixel) {
        out.isPoint = true;
        out.point = {static_cast<float>(x), static_cast<float>(y)};
        used = 2;
        return true;
      }
      if (at < n) {
        out.path = t[at];
        used = 1;
        return true;
      }
      return false;
    };
    auto seconds = [&](const std::string& token) {
      return ParseNumber(token, a.seconds) && a.seconds >= 0 && a.seconds <= kMaxScriptSeconds;
    };
    // Accepts either no token or one last valid time. Extra tokens fail here, so callers need no
    // token count of their own. hasSeconds stays false without a time, which makes the runner use
    // its default.
    auto optSeconds = [&](size_t at) -> bool {
      if (at >= n) return true;
      if (at + 1 != n || !seconds(t[at])) return false;
      a.hasSeconds = true;
      return true;
    };
    size_t used = 0;
    if (cmd == "wait") {
      a.kind = Action::Kind::Wait;
      if (n != 2 || !seconds(t[1])) return fail("usage: wait SECONDS" + kSecondsRange);
    } else if (cmd == "until" || cmd == "loop-until") {
      a.kind = cmd == "until" ? Action::Kind::Until : Action::Kind::LoopUntil;
      keepLog_ = true;
      if (n < 2 || !q[1] || !optSeconds(2)) {
        return fail("usage: " + cmd + " \"TEXT\" [SECONDS]" + kSecondsRange);
      }
      a.text = t[1];
    } else if (cmd == "tap" || cmd == "press") {
      a.kind = cmd == "tap" ? Action::Kind::Tap : Action::Kind::Press;
      if (!target(1, a.a, used) || 1 + used != n) return fail("usage: " + cmd + " PATH | X Y");
    } else if (cmd == "move") {
      a.kind = Action::Kind::Move;
      if (!target(1, a.a, used) || !optSeconds(1 + used)) {
        return fail("usage: move PATH|X Y [SECONDS]" + kSecondsRange);
      }
    } else if (cmd == "release") {
      a.kind = Action::Kind::Release;
      if (n != 1) return fail("usage: release");
    } else if (cmd == "drag") {
      a.kind = Action::Kind::Drag;
      size_t u2 = 0;
      // Arguments are read left to right, each placed by the tokens used before it: `drag A 10 20
      // 0.5` takes the path at 1, the point at 2 and 3, and the time at 4.
      if (!target(1, a.a, used) || !target(1 + used, a.b, u2) || !optSeconds(1 + used + u2)) {
        return fail("usage: drag FROM TO [SECONDS] (FROM and TO: PATH or X Y)" + kSecondsRange);
      }
    } else if (cmd == "tap-all") {
      a.kind = Action::Kind::TapAll;
      if (n != 2) return fail("usage: tap-all PATTERN");
      a.text = t[1];
    } else if (cmd == "expect") {
      a.kind = Action::Kind::Expect;
      if (n != 3 || (t[2] != "active" && t[2] != "inactive")) {
        return fail("usage: expect PATH active|inactive");
      }
      a.text = t[1];
      a.value = t[2];
    } else if (cmd == "expect-pref") {
      a.kind = Action::Kind::ExpectPref;
      if (n != 3) return fail("usage: expect-pref KEY VALUE|MIN..MAX");
      a.text = t[1];
      a.value = t[2];
      // A ".." makes the value a range: "2..5" splits into 2 and 5. Both halves are proved numbers
      // here, so StartAction converts them without checking again.
      if (auto dots = a.value.find(".."); dots != std::string::npos) {
        double lo, hi;
        if (!ParseNumber(a.value.substr(0, dots), lo) ||
            !ParseNumber(a.value.substr(dots + 2), hi) || lo > hi) {
          return fail("expect-pref range must be MIN..MAX numbers, MIN not above MAX");
        }
      }
    } else if (cmd == "expect-log") {
      a.kind = Action::Kind::ExpectLog;
      keepLog_ = true;
      if (n != 2 || !q[1]) return fail("usage: expect-log \"TEXT\"");
      a.text = t[1];
    } else if (cmd == "repeat") {
      a.kind = Action::Kind::Repeat;
      double c;
      // Range and wholeness are checked before the cast, which is undefined for a double that does
      // not fit an int. Zero is accepted and skips the block.
      if (n != 2 || !ParseNumber(t[1], c) || !(c >= 0 && c <= INT_MAX) || c != std::floor(c)) {
        return fail("usage: repeat COUNT");
      }
      a.count = static_cast<int>(c);
    } else if (cmd == "end") {
      if (n != 1) return fail("usage: end");
      // One list left means only the program is open, and no 'end' may close that.
      if (blocks.size() == 1) return fail("'end' without repeat or loop-until");
      blocks.pop_back();
      openLines.pop_back();
      continue;
    } else if (cmd == "shot") {
      a.kind = Action::Kind::Shot;
      if (n != 2) return fail("usage: shot FILE");
      a.text = t[1];
    } else if (cmd == "quit") {
      a.kind = Action::Kind::Quit;
      if (n != 1) return fail("usage: quit");
    } else {
      return fail("unknown action '" + Shortened(cmd) + "'");
    }
    // `blocks` counts the program too, so 64 open blocks make 65 entries and a further one is
    // refused.
    if ((cmd == "repeat" || cmd == "loop-until") && blocks.size() > kMaxBlockDepth) {
      return fail("blocks nest deeper than " + std::to_string(kMaxBlockDepth) + " levels");
    }
    blocks.back()->push_back(std::move(a));
    if (cmd == "repeat" || cmd == "loop-until") {
      // The pointer stays valid because the enclosing list gets no new action until this block's
      // 'end' pops it, so its storage does not move meanwhile.
      blocks.push_back(&blocks.back()->back().body);
      openLines.push_back(lineNo);
    }
  }
  if (blocks.size() > 1) {
    // Moves the reported line from the end of the text to the innermost block still open.
    lineNo = openLines.back();
    return fail("block is not closed with 'end'");
  }
  return true;
}

// Actions from the source run after those already in program_. No further log lines are kept, so
// log_ does not grow however long the source keeps going.
void ScriptRunner::SetSource(Source source, const std::string& name) {
  source_ = std::move(source);
  file_ = name;
  keepLog_ = false;
}

void ScriptRunner::OnLog(const std::string& line) {
  if (keepLog_) log_.push_back(line);
}

// `mark` is an index into log_: 0 searches all kept lines, mark_ only those added since the
// previous action finished. The text may stand anywhere in a line.
bool ScriptRunner::LoggedSince(size_t mark, const std::string& text) const {
  for (size_t i = mark; i < log_.size(); ++i) {
    if (log_[i].find(text) != std::string::npos) return true;
  }
  return false;
}

// Returns false so that callers can write `return Fail(...)`. The same false means "still
// running", which is why Step looks at failure_ before it trusts a result.
bool ScriptRunner::Fail(const Action& a, const std::string& why) {
  failure_ = Shortened(file_) + ":" + std::to_string(a.line) + ": " + Shortened(why, 300);
  return false;
}

bool ScriptRunner::ResolveTarget(const Target& t, App& app, Scene& scene, Vector2& px,
                                 std::string& error, GameObject** resolved) {
  // Stays null for a point target, and CheckReach takes that as leave to skip the hit test.
  if (resolved) *resolved = nullptr;
  if (t.isPoint) {
    px = t.point;
    return true;
  }
  GameObject* g = nullptr;
  if (t.path.find('*') != std::string::npos) {
    // Depth first, parent before children, and the first match wins. An inactive object ends its
    // branch, so a pattern finds active objects only, while an exact path can also report one as
    // inactive.
    std::function<GameObject*(GameObject&)> walk = [&](GameObject& o) -> GameObject* {
      if (!o.ActiveInHierarchy()) return nullptr;
      if (MatchPattern(t.path, o.Path())) return &o;
      for (auto& c : o.Children()) {
        if (auto* r = walk(*c)) return r;
      }
      return nullptr;
    };
    for (auto& r : scene.Roots()) {
      if ((g = walk(*r))) break;
    }
  } else {
    g = scene.Find(t.path);
  }
  if (!g) {
    error = "no object '" + t.path + "'";
    return false;
  }
  if (!g->ActiveInHierarchy()) {
    error = "object '" + t.path + "' is not active";
    return false;
  }
  if (!app.GetHooks().objectToWindow || !app.GetHooks().objectToWindow(*g, px)) {
    error = "cannot place the pointer on '" + t.path + "'";
    return false;
  }
  if (resolved) *resolved = g;
  return true;
}

namespace {

// True for `root` itself and anything below it. A null on either side gives false, so CheckReach
// can pass on an absent `alsoAllowed` or held object unchecked.
bool Within(const GameObject* g, const GameObject* root) {
  for (; g; g = g->Parent()) {
    if (g == root) return true;
  }
  return false;
}

std::string Pixels(Vector2 px) {
  return std::to_string(static_cast<int>(std::lround(px.x))) + " " +
         std::to_string(static_cast<int>(std::lround(px.y)));
}

}  // namespace

bool ScriptRunner::CheckReach(const Target& t, GameObject* target, Vector2 px, App& app,
                              const GameObject* alsoAllowed, std::string& error) {
  const Vector2 window = app.WindowSize();
  const std::string size =
      std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y));
  const std::string what = t.isPoint ? "the point " + Pixels(px) : "'" + t.path + "'";
  // The right and bottom edges are outside: in a window 1280 wide, x may be 1279 but not 1280.
  if (px.x < 0 || px.y < 0 || px.x >= window.x || px.y >= window.y) {
    error = t.isPoint ? what + " is outside the " + size + " window"
                      : what + " is at " + Pixels(px) + ", outside the " + size + " window";
    return false;
  }
  if (!target || !app.GetHooks().hitTest) return true;
  GameObject* hit = app.GetHooks().hitTest(px);
  // No hit means nothing lies over the target, so that passes as well.
  if (!hit || Within(hit, target) || Within(hit, alsoAllowed)) return true;
  // While something is being dragged it sits under the pointer and would otherwise count as
  // covering the destination.
  GameObject* held = app.GetHooks().held ? app.GetHooks().held() : nullptr;
  if (Within(hit, held)) return true;
  error = what + " at " + Pixels(px) + " is covered by '" + hit->Path() + "'";
  return false;
}

namespace {
void Pointer(App& app, Vector2 px, bool down) {
  if (app.GetHooks().pointer) app.GetHooks().pointer(px, down);
}

// A "press" trace line: where a press lands and what it reaches, as the input phase right after
// will find them.
void Press(App& app, Vector2 px) {
  if (Trace::IsOpen()) {
    // Scripts count pixels from the top left, while this hit test wants them from the bottom left.
    GameObject* hit = PointerInput::HitTest(PointerInput::ToBottomLeft(px));
    GameObject* to = PointerInput::PressReceiver(hit);
    Trace::Write("press", {{"x", px.x},
                           {"y", px.y},
                           {"hit", hit ? hit->Path() : std::string()},
                           {"to", to ? to->Path() : std::string()}});
  }
  Pointer(app, px, true);
}
}  // namespace

// True means the action finished in this call. False means either that ContinueAction must go on
// with it or that failure_ has been set.
bool ScriptRunner::StartAction(const Action& a, App& app, Scene& scene) {
  const double now = Time::RealtimeSinceStartup();
  current_ = &a;
  phase_ = 0;
  std::string err;
  switch (a.kind) {
    case Action::Kind::Wait:
      untilTime_ = now + a.seconds;
      return false;
    case Action::Kind::Until:
      deadline_ = now + (a.hasSeconds ? a.seconds : 30.0);
      return LoggedSince(mark_, a.text);
    case Action::Kind::Tap:
    case Action::Kind::Press: {
      GameObject* target = nullptr;
      if (!ResolveTarget(a.a, app, scene, pointer_, err, &target)) return Fail(a, err);
      if (!CheckReach(a.a, target, pointer_, app, nullptr, err)) return Fail(a, err);
      Press(app, pointer_);
      // A press is complete at once and leaves the pointer down for later move and release lines;
      // a tap waits for ContinueAction to let go.
      return a.kind == Action::Kind::Press;
    }
    case Action::Kind::Move: {
      Vector2 to;
      GameObject* target = nullptr;
      if (!ResolveTarget(a.a, app, scene, to, err, &target)) return Fail(a, err);
      if (!CheckReach(a.a, target, to, app, nullptr, err)) return Fail(a, err);
      // Starts from wherever the last pointer action left off, so a move normally follows a press.
      moveFrom_ = pointer_;
      moveTo_ = to;
      moveStart_ = now;
      moveDuration_ = a.hasSeconds ? a.seconds : 0.3;
      return false;
    }
    case Action::Kind::Release:
      Pointer(app, pointer_, false);
      return true;
    case Action::Kind::Drag: {
      Vector2 from, to;
      GameObject* source = nullptr;
      GameObject* target = nullptr;
      // Both ends are resolved and checked before the press, so a drag that cannot work fails
      // without touching the game.
      if (!ResolveTarget(a.a, app, scene, from, err, &source)) return Fail(a, err);
      if (!ResolveTarget(a.b, app, scene, to, err, &target)) return Fail(a, err);
      if (!CheckReach(a.a, source, from, app, nullptr, err)) return Fail(a, err);
      // The thing dragged may lie over its destination.
      if (!CheckReach(a.b, target, to, app, source, err)) return Fail(a, err);
      pointer_ = moveFrom_ = from;
      moveTo_ = to;
      moveStart_ = now;
      moveDuration_ = a.hasSeconds ? a.seconds : 0.5;
      Press(app, pointer_);
      return false;
    }
    case Action::Kind::TapAll: {
      tapQueue_.clear();
      std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        std::string p = o.Path();
        // Paths are queued, not pointers, because one tap may destroy objects that are still
        // waiting.
        if (MatchPattern(a.text, p)) tapQueue_.push_back(p);
        for (auto& c : o.Children()) walk(*c);
      };
      for (auto& r : scene.Roots()) walk(*r);
      if (tapQueue_.empty()) return Fail(a, "no active object matches '" + a.text + "'");
      return false;
    }
    case Action::Kind::Expect: {
      GameObject* g = scene.Find(a.text);
      if (!g)
        return Fail(a, "expected '" + a.text + "' " + a.value + ", but there is no such object");
      bool want = a.value == "active";
      if (g->ActiveInHierarchy() != want) {
        return Fail(a, "expected '" + a.text + "' " + a.value + ", but it is " +
                           (want ? "inactive" : "active"));
      }
      return true;
    }
    case Action::Kind::ExpectPref: {
      auto& prefs = PrefStore::Instance();
      if (!prefs.HasKey(a.text)) return Fail(a, "preference '" + a.text + "' is not stored");
      if (auto dots = a.value.find(".."); dots != std::string::npos) {
        double lo = std::strtod(a.value.substr(0, dots).c_str(), nullptr);
        double hi = std::strtod(a.value.substr(dots + 2).c_str(), nullptr);
        int v = prefs.GetInt(a.text, 0);
        // Both ends belong to the range: "3..5" accepts 3 and 5 and refuses 2 and 6.
        if (v < lo || v > hi) {
          return Fail(
              a, "preference '" + a.text + "' is " + std::to_string(v) + ", expected " + a.value);
        }
        return true;
      }
      double num;
      // The key is known to exist, so getting the "\x01" default back means there is no text under
      // it, and the number is compared as an int. A stored text "10" is compared as text below.
      if (ParseNumber(a.value, num) && prefs.GetString(a.text, "\x01") == "\x01") {
        int v = prefs.GetInt(a.text, 0);
        if (v != num) {
          return Fail(
              a, "preference '" + a.text + "' is " + std::to_string(v) + ", expected " + a.value);
        }
        return true;
      }
      std::string s = prefs.GetString(a.text, "");
      if (s != a.value) {
        return Fail(a,
                    "preference '" + a.text + "' is \"" + s + "\", expected \"" + a.value + "\"");
      }
      return true;
    }
    case Action::Kind::ExpectLog:
      // Searches from the start, so a line logged long before the previous action counts too,
      // unlike with until.
      if (!LoggedSince(0, a.text)) return Fail(a, "expected a log line with \"" + a.text + "\"");
      return true;
    case Action::Kind::Shot:
      if (!app.GetHooks().screenshot) return Fail(a, "screenshots are not available");
      if (!PrepareOutputFile(a.text, err)) return Fail(a, "screenshot failed: " + err);
      if (!app.GetHooks().screenshot(a.text, err)) return Fail(a, "screenshot failed: " + err);
      return true;
    case Action::Kind::Quit:
      quit_ = true;
      return true;
    case Action::Kind::Repeat:
    case Action::Kind::LoopUntil:
      // Step opens blocks itself and does not pass them here; the cases only complete the switch.
      return true;
  }
  return true;
}

bool ScriptRunner::ContinueAction(App& app, Scene& scene) {
  const Action& a = *current_;
  const double now = Time::RealtimeSinceStartup();
  switch (a.kind) {
    case Action::Kind::Wait:
      // The small tolerance absorbs rounding, so a clock a hair short of the end does not cost
      // another frame.
      return now >= untilTime_ - 1e-9;
    case Action::Kind::Until:
      // The log is looked at before the deadline, so text that arrives on the last frame still
      // counts.
      if (LoggedSince(mark_, a.text)) return true;
      if (now > deadline_) return Fail(a, "\"" + a.text + "\" was not logged in time");
      return false;
    case Action::Kind::Tap:
      // Done on the release frame: what the release causes is logged after the action.
      Pointer(app, pointer_, false);
      return true;
    case Action::Kind::Move:
    case Action::Kind::Drag: {
      if (phase_ == 0) {
        // A zero duration goes straight to the end and avoids a division by zero. Otherwise
        // progress is linear: 0.2 s into a 0.5 s drag from x 100 to 300, t is 0.4 and x is 180.
        double t = moveDuration_ <= 0 ? 1.0 : (now - moveStart_) / moveDuration_;
        if (t > 1) t = 1;
        pointer_ = moveFrom_ + (moveTo_ - moveFrom_) * static_cast<float>(t);
        Pointer(app, pointer_, true);
        if (t >= 1) {
          if (a.kind == Action::Kind::Move) return true;
          // The release waits for the next Step, so the pointer is first reported held at the
          // destination.
          phase_ = 1;
        }
        return false;
      }
      Pointer(app, pointer_, false);
      return true;
    }
    case Action::Kind::TapAll: {
      // phase 0: press the next one; 1: release; 2: a quiet frame.
      if (phase_ == 0) {
        if (tapQueue_.empty()) return true;
        std::string path = tapQueue_.front();
        tapQueue_.erase(tapQueue_.begin());
        GameObject* g = scene.Find(path);
        if (!g || !g->ActiveInHierarchy()) return false;  // gone meanwhile: skip it
        std::string err;
        Target t;
        t.path = path;
        // Unlike tap, an object that cannot be placed is passed over without failing the script.
        if (!ResolveTarget(t, app, scene, pointer_, err)) return false;
        Press(app, pointer_);
        phase_ = 1;
        return false;
      }
      if (phase_ == 1) {
        Pointer(app, pointer_, false);
        phase_ = 2;
        return false;
      }
      phase_ = 0;
      // Each tap takes three Steps. With paths left, the next press comes one Step later.
      return tapQueue_.empty();
    }
    default:
      return true;
  }
}

ScriptRunner::Status ScriptRunner::Step(App& app, Scene& scene) {
  if (!failure_.empty()) return Status::Failed;
  if (quit_) return Status::Quit;
  if (!started_) {
    stack_.push_back({&program_});
    started_ = true;
  }
  if (current_) {
    bool done = ContinueAction(app, scene);
    if (!failure_.empty()) return Status::Failed;
    if (!done) return Status::Running;
    current_ = nullptr;
    // Moves the mark past everything logged so far. A release sent just above is handled in the
    // scene's frame after this, so its log lines fall behind the mark, where a following until
    // finds them.
    mark_ = log_.size();
  }
  bool progressed = false;
  // Bounds the work of one call: a very long run of actions that finish at once is cut off here
  // and resumes next frame.
  for (int guard = 0; guard < 100000; ++guard) {
    if (stack_.empty()) return Status::Finished;
    Frame& f = stack_.back();
    // Refills only at the program's own level, with no block open and current_ cleared. If the
    // source adds nothing, the frame is popped below and the script finishes.
    if (f.index >= f.actions->size() && source_ && stack_.size() == 1) {
      // Nothing points into the finished actions now: drop them and ask for more.
      program_.clear();
      f.index = 0;
      source_(program_);
    }
    if (f.index >= f.actions->size()) {
      if (f.loop) {
        // Looked for only between passes, so the body runs through at least once and is not cut
        // short midway. The text is tested before the deadline and wins if both are due.
        if (LoggedSince(f.loopMark, f.loop->text)) {
          stack_.pop_back();
          continue;
        }
        if (Time::RealtimeSinceStartup() > f.loopDeadline) {
          Fail(*f.loop, "\"" + f.loop->text + "\" was not logged in time");
          return Status::Failed;
        }
        f.index = 0;
        if (!progressed) return Status::Running;  // give the game a frame
        progressed = false;
        continue;
      }
      // Counts the pass just ended: repeat 3 goes 3, 2, 1 and then pops, after three passes. The
      // program's frame holds 0 and so runs once.
      if (f.remaining > 1) {
        --f.remaining;
        f.index = 0;
        continue;
      }
      stack_.pop_back();
      continue;
    }
    // The index moves on first, so when a block's frame is popped its parent continues after the
    // block. `a` lives in the action list, so it outlasts a push that moves the stack and leaves
    // `f` dangling.
    const Action& a = (*f.actions)[f.index++];
    if (a.kind == Action::Kind::Repeat) {
      // An empty body is skipped whatever its count, since its passes would only use up the guard.
      if (a.count > 0 && !a.body.empty()) stack_.push_back({&a.body, 0, a.count});
      continue;
    }
    if (a.kind == Action::Kind::LoopUntil) {
      Frame lf{&a.body};
      lf.loop = &a;
      lf.loopDeadline = Time::RealtimeSinceStartup() + (a.hasSeconds ? a.seconds : 30.0);
      // Fixed for the whole loop, while mark_ moves with each action in the body, so text logged
      // during any pass ends the loop.
      lf.loopMark = mark_;
      stack_.push_back(lf);
      continue;
    }
    bool done = StartAction(a, app, scene);
    if (!failure_.empty()) return Status::Failed;
    if (quit_) return Status::Quit;
    if (!done) return Status::Running;
    current_ = nullptr;
    mark_ = log_.size();
  }
  return Status::Running;
}

}  // namespace platform
