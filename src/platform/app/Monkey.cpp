#include "platform/app/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <unordered_set>

#include "platform/app/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/PointerInput.h"
#include "platform/input/UiHitTarget.h"
#include "platform/physics/Collider2D.h"
#include "platform/store/JsonText.h"

namespace platform {

namespace {

// How often each gesture comes; what is left over is a wait. With something on screen that can
// be dragged (a tool, a seed packet), drags come more often.
struct Shares {
  double tapTarget, dragTarget, wander, tapAnywhere, dragAnywhere;
};
constexpr Shares kPlain{0.55, 0.08, 0.03, 0.16, 0.04};
constexpr Shares kWithDraggable{0.30, 0.20, 0.22, 0.06, 0.02};
// Where a drag or a wandering finger goes: how often onto something on screen rather than
// anywhere, and then how often onto something that takes no press (a drop zone).
constexpr double kOntoSomething = 0.75;
constexpr double kOntoDropZone = 0.85;
// How much more often a drop zone is chosen for each time a drag into it took the dragged thing
// in (at most ten times counted).
constexpr double kDropCredit = 2;
// After a gesture, how often a short pause follows it (otherwise the next comes at once).
constexpr double kPause = 0.65;
// A tap followed this soon (run seconds) by another screen counts as one that leaves it (a
// fade reaches full cover in about 0.6 s, the coins page opens after a second).
constexpr double kLeaveWithin = 2.0;
// The taps this soon before a cover are its suspects.
constexpr double kBlameWithin = 1.0;
// After each arrival the monkey stays this long (run seconds, at random), pressing what leaves
// the screen this much less often; what quit the game is pressed less often still.
constexpr double kStayMin = 180, kStayMax = 900;
constexpr double kLeavingWeight = 0.02;
constexpr double kSeldomWeight = 0.002;
constexpr double kOffScreenWeight = 0.05;

using Kind = ScriptRunner::Action::Kind;

ScriptRunner::Action Make(Kind kind) {
  ScriptRunner::Action a{};
  a.kind = kind;
  return a;
}

ScriptRunner::Target At(Vector2 pixels) {
  ScriptRunner::Target t;
  t.isPoint = true;
  t.point = pixels;
  return t;
}

bool IsUi(const GameObject& g) {
  for (auto& c : g.Components()) {
    if (dynamic_cast<const UiHitTarget*>(c.get())) return true;
  }
  return false;
}

// `hit` is `g` or below it.
bool Within(const GameObject* hit, const GameObject& g) {
  for (; hit; hit = hit->Parent()) {
    if (hit == &g) return true;
  }
  return false;
}

bool TakesPresses(const GameObject& g) {
  for (auto& c : g.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (dynamic_cast<const Collider2D*>(c.get())) return true;
    if (auto* ui = dynamic_cast<const UiHitTarget*>(c.get()); ui && ui->BlocksRaycasts) return true;
  }
  return false;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

std::string Point(Vector2 p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d", static_cast<int>(p.x), static_cast<int>(p.y));
  return buf;
}

std::string Duration(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

}  // namespace

Monkey::Monkey(uint64_t seed) : rng_(seed) {}

void Monkey::Quitting() {
  if (!lastPress_.empty() && !Contains(seldom_, lastPress_)) seldom_.push_back(lastPress_);
}

std::string Monkey::Memory() const {
  return nlohmann::json{
      {"leaving", leaving_}, {"taps", taps_}, {"quit", seldom_}, {"drops", drops_}}
      .dump(1);
}

bool Monkey::Remember(const std::string& text, std::string& why) {
  std::optional<nlohmann::json> read = ReadJson(text, {}, &why);
  if (!read || !read->is_object()) {
    if (why.empty()) why = "not a JSON object";
    return false;
  }
  for (auto [key, counts] :
       {std::pair{"leaving", &leaving_}, std::pair{"taps", &taps_}, std::pair{"drops", &drops_}}) {
    if (!read->contains(key)) continue;
    const nlohmann::json& map = read->at(key);
    if (!map.is_object()) {
      why = std::string("\"") + key + "\" must map object paths to counts";
      return false;
    }
    for (const auto& [path, count] : map.items()) {
      if (!count.is_number_integer()) {
        why = std::string("\"") + key + "\" must map object paths to counts";
        return false;
      }
      (*counts)[path] = count.get<int>();
    }
  }
  if (read->contains("quit")) {
    const nlohmann::json& quit = read->at("quit");
    if (!quit.is_array()) {
      why = "\"quit\" must be a list of object paths";
      return false;
    }
    for (const nlohmann::json& path : quit) {
      if (!path.is_string()) {
        why = "\"quit\" must be a list of object paths";
        return false;
      }
      if (!Contains(seldom_, path.get<std::string>())) seldom_.push_back(path.get<std::string>());
    }
  }
  return true;
}

void Monkey::Learn(const View& view, double now) {
  if (!draggedFrom_.empty() && !view.covered) {
    bool stillLive = false;
    for (const Target& t : view.live) stillLive = stillLive || t.path == draggedFrom_;
    if (!stillLive) ++drops_[draggedTo_];
  }
  draggedFrom_.clear();
  while (!recentTaps_.empty() && now - recentTaps_.front().second > kLeaveWithin) {
    recentTaps_.pop_front();
  }
  lastPress_.clear();
  if (view.covered) {
    // A fade's cover comes a few frames after the tap that started it: every tap shortly
    // before is a suspect (what leaves is told apart by how often it is one).
    if (!covered_) {
      suspects_.clear();
      for (const auto& [path, at] : recentTaps_) {
        if (now - at <= kBlameWithin) suspects_.insert(path);
      }
    }
    covered_ = true;
    return;
  }
  if (view.live.empty()) return;
  // The screen is the top-level object most live targets belong to, taken when a cover lifts:
  // a panel opening or a mole coming up does not change it. A target that is a top-level object
  // itself (a return button) does not count, and what was there before the cover (a banner)
  // counts half.
  std::map<std::string, double> perRoot;
  for (const Target& t : view.live) {
    const size_t slash = t.path.find('/');
    if (slash == std::string::npos) continue;
    const std::string root = t.path.substr(0, slash);
    perRoot[root] += covered_ && before_.count(root) ? 0.5 : 1;
  }
  if (!covered_) {
    before_.clear();
    for (const auto& entry : perRoot) before_.insert(entry.first);
  }
  if (perRoot.empty()) return;
  std::string screen;
  double most = 0;
  for (const auto& [root, count] : perRoot) {
    if (count > most) {
      most = count;
      screen = root;
    }
  }
  if (covered_ && !screen_.empty() && screen != screen_) {
    // Arrived: stay a while.
    stayUntil_ = now + Seconds(kStayMin, kStayMax);
    for (const std::string& path : suspects_) ++leaving_[path];
  }
  // Also when more of them come to another top-level object than to the screen's (a game's
  // pieces come up after its cover lifted, over the return button and the banner).
  const auto onScreen = perRoot.find(screen_);
  if (covered_ || screen_.empty() || onScreen == perRoot.end() || most > onScreen->second) {
    screen_ = screen;
  }
  covered_ = false;
  suspects_.clear();
}

double Monkey::Weight(const Target& t, double now) const {
  if (Contains(seldom_, t.path)) return kSeldomWeight;
  double weight = 1;
  if (now < stayUntil_) {
    // Left the screen after a third of its taps or more (many fall on a fade or a block).
    const auto left = leaving_.find(t.path);
    const auto tapped = taps_.find(t.path);
    if (left != leaving_.end() && (tapped == taps_.end() || left->second * 3 >= tapped->second)) {
      weight *= kLeavingWeight;
    }
    // What lies over every screen (a return button, a banner) is not the screen's play.
    if (t.path.substr(0, t.path.find('/')) != screen_) weight *= kOffScreenWeight;
  }
  return weight;
}

Monkey::View Monkey::Look(App& app, Scene& scene) {
  View view;
  const auto& place = app.GetHooks().objectToWindow;
  if (!place) return view;
  const Vector2 window = app.WindowSize();
  std::unordered_set<const GameObject*> reached;
  size_t swallowed = 0;
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    Vector2 px;
    if (TakesPresses(g) && place(g, px)) {
      px = {std::floor(px.x), std::floor(px.y)};
      if (px.x >= 0 && px.y >= 0 && px.x < window.x && px.y < window.y) {
        bool drags = false;
        GameObject* hit = PointerInput::HitTest(PointerInput::ToBottomLeft(px));
        GameObject* receiver = PointerInput::PressReceiver(hit, &drags);
        // A UI element is a place to drop things only where it is itself hit (one scaled to
        // nothing is not).
        if (!IsUi(g) || Within(hit, g)) {
          view.spots.push_back({px, g.Path(), false, receiver != nullptr});
        }
        if (receiver && reached.insert(receiver).second) {
          view.live.push_back({px, receiver->Path(), drags});
        }
        if (hit && !receiver) ++swallowed;
      }
    }
    for (auto& child : g.Children()) walk(*child);
  };
  for (auto& root : scene.Roots()) walk(*root);
  view.covered = swallowed >= 2 && swallowed * 2 >= view.spots.size();
  return view;
}

double Monkey::Uniform(double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

double Monkey::Seconds(double lo, double hi) { return std::round(Uniform(lo, hi) * 1000) / 1000; }

bool Monkey::Chance(double p) { return Uniform(0, 1) < p; }

template <typename T>
const T& Monkey::Pick(const std::vector<T>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng_)];
}

Vector2 Monkey::RandomPoint(Vector2 window) {
  return {std::floor(static_cast<float>(Uniform(0, window.x))),
          std::floor(static_cast<float>(Uniform(0, window.y)))};
}

std::vector<Monkey::Step> Monkey::Next(App& app, Scene& scene) {
  const View view = Look(app, scene);
  const double now = Time::RealtimeSinceStartup();
  Learn(view, now);
  const Vector2 window = app.WindowSize();
  auto pickLive = [&]() -> const Target& {
    double total = 0;
    for (const Target& t : view.live) total += Weight(t, now);
    double r = Uniform(0, total);
    for (const Target& t : view.live) {
      r -= Weight(t, now);
      if (r <= 0) return t;
    }
    return view.live.back();
  };
  std::vector<const Target*> draggable;
  for (const Target& t : view.live) {
    if (t.drags) draggable.push_back(&t);
  }
  std::vector<Step> steps;
  // What a gesture pressed first (what may take the game elsewhere).
  auto pressed = [&](const std::string& path) { lastPress_ = path; };
  auto tap = [&](Vector2 p, const std::string& aim) {
    // Only taps are suspects when a cover comes (a drag may start one on the way, too late
    // to blame).
    pressed(aim);
    if (!aim.empty()) {
      recentTaps_.emplace_back(aim, now);
      ++taps_[aim];
    }
    Step s{Make(Kind::Tap), aim};
    s.action.a = At(p);
    steps.push_back(std::move(s));
  };
  std::vector<const Target*> dropZones;
  for (const Target& t : view.spots) {
    if (!t.pressable) dropZones.push_back(&t);
  }
  // Where a drag goes: mostly onto something on screen, most often onto what takes no press
  // (drop zones), else anywhere.
  // Drop zones that took something before are chosen more often.
  auto pickDropZone = [&]() -> const Target& {
    auto weight = [&](const Target* t) {
      auto it = drops_.find(t->path);
      return 1.0 + kDropCredit * (it == drops_.end() ? 0 : std::min(it->second, 10));
    };
    double total = 0;
    for (const Target* t : dropZones) total += weight(t);
    double r = Uniform(0, total);
    for (const Target* t : dropZones) {
      if ((r -= weight(t)) <= 0) return *t;
    }
    return *dropZones.back();
  };
  auto destination = [&](const std::string& from, std::string& aim) {
    if (!view.spots.empty() && Chance(kOntoSomething)) {
      const Target& to =
          !dropZones.empty() && Chance(kOntoDropZone) ? pickDropZone() : Pick(view.spots);
      if (to.path != from) {
        aim += " -> " + to.path;
        return to.pixels;
      }
    }
    return RandomPoint(window);
  };
  auto drag = [&](const Target& from, double lo, double hi) {
    pressed(from.path);
    Step s{Make(Kind::Drag), from.path};
    s.action.a = At(from.pixels);
    s.action.b = At(destination(from.path, s.aim));
    if (const size_t arrow = s.aim.find(" -> "); arrow != std::string::npos && !from.path.empty()) {
      draggedFrom_ = from.path;
      draggedTo_ = s.aim.substr(arrow + 4);
    }
    s.action.seconds = Seconds(lo, hi);
    s.action.hasSeconds = true;
    steps.push_back(std::move(s));
  };
  auto wait = [&](double lo, double hi) {
    Step s{Make(Kind::Wait), ""};
    s.action.seconds = Seconds(lo, hi);
    steps.push_back(std::move(s));
  };

  const Shares& share = draggable.empty() ? kPlain : kWithDraggable;
  double r = Uniform(0, 1);
  const double aimed = share.tapTarget + share.dragTarget + share.wander;
  if (view.live.empty() && r < aimed) {
    // Nothing takes a press (a fade, a full-screen cover): mostly wait for the screen.
    r = Chance(0.5) ? aimed + share.tapAnywhere / 2 : 1;
  }
  if ((r -= share.tapTarget) < 0) {
    const Target& t = pickLive();
    tap(t.pixels, t.path);
  } else if ((r -= share.dragTarget) < 0) {
    drag(draggable.empty() ? pickLive() : *Pick(draggable), 0.25, 1.5);
  } else if ((r -= share.wander) < 0) {
    // A held finger that wanders over things and rests on some (a hose over the holes).
    const Target& from = draggable.empty() ? pickLive() : *Pick(draggable);
    pressed(from.path);
    Step press{Make(Kind::Press), from.path};
    press.action.a = At(from.pixels);
    steps.push_back(std::move(press));
    const int moves = std::uniform_int_distribution<int>(2, 5)(rng_);
    for (int i = 0; i < moves; ++i) {
      Step move{Make(Kind::Move), ""};
      move.action.a = At(destination(from.path, move.aim));
      if (!move.aim.empty()) move.aim.erase(0, 4);  // the " -> " of a drag's aim
      move.action.seconds = Seconds(0.3, 1.2);
      move.action.hasSeconds = true;
      steps.push_back(std::move(move));
      if (Chance(0.7)) wait(0.5, 3);
    }
    steps.push_back({Make(Kind::Release), ""});
  } else if ((r -= share.tapAnywhere) < 0) {
    tap(RandomPoint(window), "");
  } else if ((r -= share.dragAnywhere) < 0) {
    Target from{RandomPoint(window), "", false};
    drag(from, 0.2, 1.0);
    steps.back().aim.clear();
  } else {
    if (Chance(0.1)) {
      wait(4, 10);
    } else {
      wait(0.3, 2.5);
    }
    return steps;
  }
  if (Chance(kPause)) wait(0.05, 0.8);
  return steps;
}

std::string Monkey::Line(const Step& step) {
  const ScriptRunner::Action& a = step.action;
  std::string line;
  switch (a.kind) {
    case Kind::Tap:
      line = "tap " + Point(a.a.point);
      break;
    case Kind::Press:
      line = "press " + Point(a.a.point);
      break;
    case Kind::Move:
      line = "move " + Point(a.a.point) + " " + Duration(a.seconds);
      break;
    case Kind::Release:
      line = "release";
      break;
    case Kind::Drag:
      line = "drag " + Point(a.a.point) + " " + Point(a.b.point) + " " + Duration(a.seconds);
      break;
    case Kind::Wait:
      line = "wait " + Duration(a.seconds);
      break;
    default:
      line = "# (not a monkey action)";
      break;
  }
  if (!step.aim.empty()) line += "  # " + step.aim;
  return line;
}

}  // namespace platform
