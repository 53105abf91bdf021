#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Common.h"

namespace platform {
class UiText;
}

namespace farm {

// The grown-up's gate before every way out of the game: a small sum in digits ("3 + 4 = ?") and
// digit buttons, one of them its answer. The right button runs what was asked for; a wrong one,
// or a tap outside the panel, closes the gate and runs nothing. Each opening draws a new sum
// from the seeded random source and shuffles the buttons over their places.
//
// The right button is always the object RightAnswer (a stable path, for play scripts); the open
// line of the log and the trace ({"kind": "gate", "event": "open", "right": path}) name it.
// The setting parents.gate false lets every request through at once.
class ParentalGate : public Component {
 public:
  // The whole gate (backdrop and panel), inactive while closed.
  Handle<GameObject> View;
  // Pops in when the gate opens.
  Handle<GameObject> Panel;
  Handle<platform::UiText> FirstNumber;
  Handle<platform::UiText> SecondNumber;
  // Answer buttons, each with a child "Digit" (a UiText). Their design-time places are the
  // places the buttons are shuffled over.
  Handle<GameObject> RightAnswer;
  std::vector<Handle<GameObject>> WrongAnswers;

  // Terms of the sums: each from MinTerm to MaxTerm, their sum at most 9 (one digit).
  static constexpr int MinTerm = 2;
  static constexpr int MaxTerm = 7;

  // Asks the scene's gate; runs `onPassed` once a grown-up has answered. `what` names the way
  // out in the log and trace. While `requester` is set and stops being active in the hierarchy
  // (the sticker went with its level), the gate closes and runs nothing. Ignored while a gate is
  // open; nothing runs when the scene has no gate.
  static void Ask(std::string_view what, std::function<void()> onPassed,
                  Handle<GameObject> requester = {});
  // Whether requests pass without a question (parents.gate false).
  static bool IsOff();
  // The scene's gate, or null.
  static ParentalGate* Find();

  void Open(std::string_view what, std::function<void()> onPassed,
            Handle<GameObject> requester = {});
  bool IsOpen() const { return open_; }
  // The sum on show (or shown last) and its answer.
  int FirstTerm() const { return first_; }
  int SecondTerm() const { return second_; }
  int Answer() const { return first_ + second_; }
  // The digits on the buttons, in the order of their places (left to right as designed).
  std::vector<int> Choices() const;

  // Bound to the buttons and to the backdrop (a tap outside the panel).
  void OnRightAnswer();
  void OnWrongAnswer();
  void Close();

  void Update() override;
  void OnDisable() override;
  static void Describe(Schema<ParentalGate>& s);

 private:
  enum class Outcome { Passed, Wrong, Outside, Gone };
  void Finish(Outcome outcome);
  bool Wired() const;
  void NewSum();
  void PlaceAnswers();
  static void SetDigit(GameObject* button, int digit);
  std::vector<GameObject*> Buttons() const;

  bool open_ = false;
  std::string what_;
  std::function<void()> onPassed_;
  Handle<GameObject> requester_;
  int first_ = 0;
  int second_ = 0;
  // The buttons' design-time places, taken at the first opening.
  std::vector<Vector2> places_;
  float popElapsed_ = 0;
};

}  // namespace farm
