#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/app/ScriptRunner.h"
#include "platform/core/Math.h"

namespace platform {

class App;
class Scene;

// Seeded random play by pointer over whatever the scene shows (`farm --monkey SEED`): taps and
// drags aimed mostly at the objects that take a press right now, found through the hit test so
// that a covered button does not count, otherwise at random points, with waits between. Its
// random numbers are its own: the game's (--seed) are untouched. Every action is a play-script
// line in whole window pixels, so its record replays the run exactly with --script and the same
// --seed and window.
class Monkey {
 public:
  explicit Monkey(uint64_t seed);

  struct Target {
    Vector2 pixels;         // whole window pixels, top-left origin
    std::string path;       // the object a press there reaches
    bool drags = false;     // a drag from there reaches a drag handler
    bool pressable = true;  // a press there reaches something (a spot may take none)
  };
  struct View {
    // Every object a press reaches now, once each, at a point that reaches it.
    std::vector<Target> live;
    // Every collider and UI element on screen, whatever a press there reaches: where drags go
    // (drop zones take no press).
    std::vector<Target> spots;
    // Most presses would be swallowed by something that takes none (a fade's blocker, a
    // full-screen ad before its close button shows): the screen is changing.
    bool covered = false;
  };
  static View Look(App& app, Scene& scene);

  // One action and what it aims at (the line's comment).
  struct Step {
    ScriptRunner::Action action;
    std::string aim;
  };
  // The next gesture: a tap, a drag, a held press that wanders, or a wait; usually followed by a
  // short pause.
  std::vector<Step> Next(App& app, Scene& scene);

  // The play-script line of an action the monkey makes, with its aim as a comment.
  static std::string Line(const Step& step);
  // What the last gesture pressed first (when the game quits right after, the record says so).
  const std::string& LastPressed() const { return lastPress_; }
  // The game quit right after the last gesture: what it pressed is pressed seldom from now on.
  void Quitting();

  // What it learnt (what leaves a screen, what quits the game) as JSON, and back; a driver keeps
  // it over the starts of one run. False with `why` for text that is not such.
  std::string Memory() const;
  bool Remember(const std::string& json, std::string& why);

 private:
  double Uniform(double lo, double hi);
  // Whole milliseconds, so that the line's decimal reads back as the same number.
  double Seconds(double lo, double hi);
  Vector2 RandomPoint(Vector2 window);
  bool Chance(double p);
  template <typename T>
  const T& Pick(const std::vector<T>& from);

  // How likely a live target is picked: a button that took the game off the screen (a fade or a
  // full-screen cover followed its tap) is pressed seldom for a while after each arrival, so
  // that each screen gets played before the monkey moves on.
  double Weight(const Target& t, double now) const;
  void Learn(const View& view, double now);

  std::mt19937_64 rng_;
  std::vector<std::string> seldom_;
  // What took the game to another screen, and how often: a tap shortly before a cover after
  // which most live targets belong to another top-level object.
  std::map<std::string, int> leaving_;
  std::deque<std::pair<std::string, double>> recentTaps_;  // what was tapped, and when
  std::string screen_;
  std::set<std::string> suspects_;   // tapped shortly before the cover
  std::map<std::string, int> taps_;  // how often each was tapped
  std::set<std::string> before_;     // the top-level objects live targets belonged to before it
  bool covered_ = false;
  double stayUntil_ = 0;
  std::string lastPress_;
  // Where drags were taken in: a drop zone whose drag made the dragged thing stop taking presses
  // (it went into the basket) is chosen more often.
  std::map<std::string, int> drops_;
  std::string draggedFrom_, draggedTo_;
};

}  // namespace platform
