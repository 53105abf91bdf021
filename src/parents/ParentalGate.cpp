/*
 * Holds back an action until a small sum has been answered. Ask finds the gate of the current
 * scene and hands the request to Open, which draws the sum, deals the digits over the buttons and
 * shows the view. From then on the gate waits for a button, a tap outside or the loss of the
 * requester, and these end in Finish, which closes the gate and runs the stored action only for
 * the right answer. The flag open_ guards these paths, so one opening has one outcome. Being
 * disabled closes the gate without going through Finish.
 */
#include "parents/ParentalGate.h"

#include <algorithm>
#include <cstdlib>

#include "parents/GrownUpUi.h"
#include "platform/app/Settings.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace farm {

FARM_REGISTER_COMPONENT(ParentalGate);

void ParentalGate::Describe(Schema<ParentalGate>& s) {
  using Self = ParentalGate;
  s.Field("View", &Self::View)
      .Field("Panel", &Self::Panel)
      .Field("FirstNumber", &Self::FirstNumber)
      .Field("SecondNumber", &Self::SecondNumber)
      .Field("RightAnswer", &Self::RightAnswer)
      .Field("WrongAnswers", &Self::WrongAnswers)
      .Method("OnRightAnswer", &Self::OnRightAnswer)
      .Method("OnWrongAnswer", &Self::OnWrongAnswer)
      .Method("Close", &Self::Close);
}

// With no such setting stored the default is true, so the gate is on.
bool ParentalGate::IsOff() { return !Settings::Instance().GetBool("parents.gate", true); }

ParentalGate* ParentalGate::Find() {
  Scene* scene = Scene::Current();
  return scene ? scene->FindObjectOfType<ParentalGate>() : nullptr;
}

void ParentalGate::Ask(std::string_view what, std::function<void()> onPassed,
                       Handle<GameObject> requester) {
  // Calling an empty std::function throws, so a request without an action ends here.
  if (!onPassed) return;
  if (IsOff()) {
    LogInfo("Grown-up's gate ({0}): off (parents.gate), passing", what);
    // With the gate off the action runs inside this call; otherwise it runs later, from the
    // button's handler. Callers have to cope with both.
    onPassed();
    return;
  }
  ParentalGate* gate = Find();
  if (!gate) {
    LogWarning("Grown-up's gate ({0}): there is no gate in the scene; nothing opens", what);
    return;
  }
  gate->Open(what, std::move(onPassed), std::move(requester));
}

// Collects the names of the unset fields, so one log line tells the whole story. Panel is not
// among them: it serves only the pop animation, and its uses check for null.
bool ParentalGate::Wired() const {
  std::vector<std::string> missing;
  if (!View) missing.push_back("View");
  if (!FirstNumber) missing.push_back("FirstNumber");
  if (!SecondNumber) missing.push_back("SecondNumber");
  if (!RightAnswer) missing.push_back("RightAnswer");
  if (WrongAnswers.empty()) missing.push_back("WrongAnswers");
  for (const auto& wrong : WrongAnswers) {
    if (!wrong) {
      missing.push_back("an entry of WrongAnswers");
      break;
    }
  }
  if (missing.empty()) return true;
  std::string list;
  for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
  LogError("ParentalGate on {0}: {1} not set; the gate cannot open", Owner().Path(), list);
  return false;
}

void ParentalGate::Open(std::string_view what, std::function<void()> onPassed,
                        Handle<GameObject> requester) {
  // The request that came first stays in force, and the new one is dropped together with its
  // action.
  if (open_) {
    LogInfo("Grown-up's gate ({0}): the gate is open already", what);
    return;
  }
  // Checked before any state changes, so a gate that is not wired stays closed and keeps nothing
  // of the request.
  if (!Wired()) return;
  what_ = std::string(what);
  onPassed_ = std::move(onPassed);
  requester_ = std::move(requester);
  NewSum();
  PlaceAnswers();
  open_ = true;
  popElapsed_ = 0;
  // The starting scale, PanelPop(0) = 0.6, is set before the view is shown; otherwise the panel
  // could appear for a moment at the scale left by the last opening.
  if (GameObject* panel = Panel.Get()) {
    panel->GetTransform().SetLocalScale({PanelPop(0), PanelPop(0), 1});
  }
  View->SetActive(true);
  PlayGrownUpSound("OpenMenuSound");
  const std::string right = RightAnswer->Path();
  LogInfo("Grown-up's gate ({0}): open, {1} + {2}; the answer {3} is {4}", what_, first_, second_,
          Answer(), right);
  nlohmann::json choices = Choices();
  Trace::Write("gate", {{"event", "open"},
                        {"for", what_},
                        {"sum", std::to_string(first_) + " + " + std::to_string(second_)},
                        {"answer", Answer()},
                        {"choices", choices},
                        {"right", right}});
}

// Draws two terms whose sum has one digit. The second term's upper limit depends on the first:
// after a 7 it can only be 2, after a 3 it runs from 2 to 6. Sums therefore lie between 4 and 9.
void ParentalGate::NewSum() {
  const int lastFirst = first_, lastSecond = second_;
  // Draws again while the sum equals the previous one. The limit of 16 tries keeps the loop
  // finite; after that a repeat is accepted.
  for (int tries = 0; tries < 16; ++tries) {
    first_ = Random::Range(MinTerm, MaxTerm + 1);
    second_ = Random::Range(MinTerm, std::min(MaxTerm, 9 - first_) + 1);
    if (first_ != lastFirst || second_ != lastSecond) break;
  }
  FirstNumber->SetText(std::to_string(first_));
  SecondNumber->SetText(std::to_string(second_));
}

// The right button comes first. PlaceAnswers relies on this when it gives index 0 the answer.
std::vector<GameObject*> ParentalGate::Buttons() const {
  std::vector<GameObject*> out{RightAnswer.Get()};
  for (const auto& wrong : WrongAnswers) out.push_back(wrong.Get());
  return out;
}

void ParentalGate::SetDigit(GameObject* button, int digit) {
  GameObject* label = button->Find("Digit");
  UiText* text = label ? label->GetComponent<UiText>() : nullptr;
  // A button without its text is only logged, and the gate opens all the same; Choices then
  // reports 0 for that button.
  if (!text) {
    LogWarning("ParentalGate: the answer button {0} has no Digit text", button->Path());
    return;
  }
  text->SetText(std::to_string(digit));
}

void ParentalGate::PlaceAnswers() {
  std::vector<GameObject*> buttons = Buttons();
  // The places are read once, before the first shuffle moves the buttons. Reading them at a later
  // opening would take the shuffled positions for the designed ones.
  if (places_.size() != buttons.size()) {
    places_.clear();
    for (GameObject* b : buttons) {
      UiRect* rect = b->GetComponent<UiRect>();
      places_.push_back(rect ? rect->AnchoredPosition : Vector2{});
    }
  }
  // Wrong digits near the answer, so that neither the largest nor the smallest is a giveaway.
  const int answer = Answer();
  std::vector<int> candidates;
  // For the answer 5 the candidates are 2, 3, 4, 6, 7 and 8; for 9 they are 6, 7 and 8.
  for (int d = std::max(1, answer - 3); d <= std::min(9, answer + 3); ++d) {
    if (d != answer) candidates.push_back(d);
  }
  // With more wrong buttons than near digits, the list is filled up from 1 with digits not yet in
  // it.
  for (int d = 1; d <= 9 && candidates.size() < buttons.size() - 1; ++d) {
    if (d != answer && std::find(candidates.begin(), candidates.end(), d) == candidates.end()) {
      candidates.push_back(d);
    }
  }
  SetDigit(buttons[0], answer);
  for (size_t i = 1; i < buttons.size(); ++i) {
    int digit = answer;
    if (!candidates.empty()) {
      const int pick = Random::Range(0, static_cast<int>(candidates.size()));
      digit = candidates[static_cast<size_t>(pick)];
      // A digit is taken out once used, so two wrong buttons do not draw the same one.
      candidates.erase(candidates.begin() + pick);
    }
    SetDigit(buttons[i], digit);
  }
  // A new order over the places.
  std::vector<size_t> order(buttons.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A Fisher-Yates shuffle: going down from the end, each slot swaps with a random one at or
  // before it.
  for (size_t i = order.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(Random::Range(0, static_cast<int>(i)));
    std::swap(order[i - 1], order[j]);
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (UiRect* rect = buttons[i]->GetComponent<UiRect>()) {
      rect->AnchoredPosition = places_[order[i]];
    }
  }
}

// Reads the digits back from the labels instead of from the draw, so the trace tells what the
// buttons show. Digits 7, 5 and 8 at x 100, -100 and 0 come out as 5, 8, 7; buttons at the same x
// keep the order of Buttons.
std::vector<int> ParentalGate::Choices() const {
  std::vector<std::pair<float, int>> placed;
  for (GameObject* b : Buttons()) {
    if (!b) continue;
    const UiRect* rect = b->GetComponent<UiRect>();
    const GameObject* label = b->Find("Digit");
    const UiText* text = label ? label->GetComponent<UiText>() : nullptr;
    placed.push_back(
        {rect ? rect->AnchoredPosition.x : 0.0f, text ? std::atoi(text->Text.c_str()) : 0});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> out;
  for (auto& [x, digit] : placed) out.push_back(digit);
  return out;
}

void ParentalGate::OnRightAnswer() {
  // A tap that arrives after the gate has closed is ignored.
  if (!open_) return;
  PlayGrownUpSound("GrownUpButton");
  Finish(Outcome::Passed);
}

void ParentalGate::OnWrongAnswer() {
  if (!open_) return;
  PlayGrownUpSound("GrownUpButton");
  Finish(Outcome::Wrong);
}

void ParentalGate::Close() {
  if (!open_) return;
  PlayGrownUpSound("CloseMenuSound");
  Finish(Outcome::Outside);
}

// Clears the gate's state first and runs the action last, because the action may open the gate
// again and so write to these same members.
void ParentalGate::Finish(Outcome outcome) {
  open_ = false;
  // Moved into a local, so that a new request made by the action cannot replace the function while
  // it is running. A moved-from std::function has no specified content, hence the explicit null
  // after it.
  std::function<void()> action = std::move(onPassed_);
  onPassed_ = nullptr;
  requester_.Reset();
  if (GameObject* view = View.Get()) view->SetActive(false);
  // Both tables are indexed by Outcome, so their order has to follow the enum.
  static constexpr const char* kEvents[] = {"passed", "wrong", "outside", "gone"};
  static constexpr const char* kTexts[] = {"passed", "wrong answer, nothing opens",
                                           "closed by a tap outside, nothing opens",
                                           "closed: what asked for it went away"};
  const auto i = static_cast<size_t>(outcome);
  LogInfo("Grown-up's gate ({0}): {1}", what_, kTexts[i]);
  Trace::Write("gate", {{"event", kEvents[i]}, {"for", what_}});
  // Last: the action may ask for the gate again.
  if (outcome == Outcome::Passed && action) action();
}

void ParentalGate::Update() {
  if (!open_) return;
  // A request made without a requester is not watched. One whose requester was given and has since
  // been destroyed still counts as set, but Get returns null.
  if (requester_.IsSet()) {
    GameObject* requester = requester_.Get();
    if (!requester || !requester->ActiveInHierarchy()) {
      Finish(Outcome::Gone);
      return;
    }
  }
  if (popElapsed_ < PanelPopSeconds) {
    // Unscaled time keeps the pop running when the game's time is slowed or stopped. Halfway, at
    // 0.125 s, the scale is about 1.035; the last step may run past the end, where PanelPop clamps
    // to 1.
    popElapsed_ += Time::UnscaledDeltaTime();
    const float s = PanelPop(popElapsed_ / PanelPopSeconds);
    if (GameObject* panel = Panel.Get()) panel->GetTransform().SetLocalScale({s, s, 1});
  }
}

// Closes without sound, log or trace, and drops the action, so nothing can run from a gate that is
// no longer active.
void ParentalGate::OnDisable() {
  if (!open_) return;
  open_ = false;
  onPassed_ = nullptr;
  requester_.Reset();
  if (GameObject* view = View.Get()) view->SetActive(false);
}

}  // namespace farm
