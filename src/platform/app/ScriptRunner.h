#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class App;
class Scene;
class GameObject;

// Play scripts: one action a line, '#' starts a comment.
//   wait S | until "TEXT" [S] | tap T | press T | move T [S] | release | drag T T [S]
//   tap-all PATTERN | expect PATH active|inactive | expect-pref KEY VALUE|MIN..MAX
//   expect-log "TEXT" | repeat N ... end | loop-until "TEXT" [S] ... end | shot FILE | quit
// A target T is an object path or "X Y" window pixels from the top left. tap, press, move and
// drag fail on a point outside the window, and on an object whose point is outside it or
// covered by another object that would take the touch. Times are seconds from 0 to
// kMaxScriptSeconds; blocks nest at most kMaxBlockDepth deep.
class ScriptRunner {
 public:
  static constexpr double kMaxScriptSeconds = 86400;
  static constexpr size_t kMaxBlockDepth = 64;

  enum class Status { Running, Finished, Quit, Failed };

  struct Target {
    bool isPoint = false;
    Vector2 point{};
    std::string path;
  };
  struct Action {
    enum class Kind {
      Wait,
      Until,
      Tap,
      Press,
      Move,
      Release,
      Drag,
      TapAll,
      Expect,
      ExpectPref,
      ExpectLog,
      Repeat,
      LoopUntil,
      Shot,
      Quit
    } kind;
    int line = 0;
    double seconds = 0;
    bool hasSeconds = false;
    std::string text;   // TEXT, PATH, PATTERN, KEY, FILE
    std::string value;  // expect-pref value or range, expect state
    Target a, b;
    int count = 0;
    std::vector<Action> body;
  };

  // Parses; on an error returns false with "FILE:LINE: reason".
  bool Parse(const std::string& text, const std::string& fileName, std::string& error);
  // Where actions come from once the script has run out (the monkey): called with the finished
  // actions gone, it appends the next ones; appending none ends the script.
  using Source = std::function<void(std::vector<Action>& more)>;
  void SetSource(Source source, const std::string& name);
  // Called once a frame before the scene's frame.
  Status Step(App& app, Scene& scene);
  const std::string& Failure() const { return failure_; }

  // Log lines seen so far (fed by the app's log listener).
  void OnLog(const std::string& line);

  // Matching of a PATTERN with '*' inside one path segment.
  static bool MatchPattern(const std::string& pattern, const std::string& path);

 private:
  struct Frame {
    const std::vector<Action>* actions;
    size_t index = 0;
    int remaining = 0;  // repeat count left
    const Action* loop = nullptr;
    double loopDeadline = 0;
    size_t loopMark = 0;
  };
  bool StartAction(const Action& a, App& app, Scene& scene);  // true when it completed at once
  bool ContinueAction(App& app, Scene& scene);                // true when the current one is done
  bool ResolveTarget(const Target& t, App& app, Scene& scene, Vector2& px, std::string& error,
                     GameObject** resolved = nullptr);
  // A touch a child could make: inside the window and, aimed at an object, reaching that object
  // (or a child of it, `alsoAllowed`, or what the pointer holds) rather than something over it.
  bool CheckReach(const Target& t, GameObject* target, Vector2 px, App& app,
                  const GameObject* alsoAllowed, std::string& error);
  bool Fail(const Action& a, const std::string& why);
  bool LoggedSince(size_t mark, const std::string& text) const;

  std::vector<Action> program_;
  Source source_;
  // Log lines are kept only for actions that look for them.
  bool keepLog_ = true;
  std::string file_;
  std::vector<Frame> stack_;
  bool started_ = false;
  std::string failure_;
  std::vector<std::string> log_;
  size_t mark_ = 0;  // log size when the previous action finished

  // The running action.
  const Action* current_ = nullptr;
  double deadline_ = 0;
  double untilTime_ = 0;
  int phase_ = 0;
  Vector2 pointer_{};
  Vector2 moveFrom_{}, moveTo_{};
  double moveStart_ = 0, moveDuration_ = 0;
  std::vector<std::string> tapQueue_;
  bool quit_ = false;
};

}  // namespace platform
