/*
 * Taps components that react to clicks and compares the order and timing of their reactions with
 * an expected list. Listeners append a short text to a shared journal; Click calls the handler
 * directly, and Run then advances game time so that delayed reactions can fire. The last test goes
 * through PointerInput and a collider instead, so it also covers finding the object under the
 * pointer. Tests that care only about delayed reactions clear the journal after the tap.
 */
#include <gtest/gtest.h>

#include "ToolkitFixture.h"
#include "toolkit/MouseDownBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/Vector3MouseBehaviour.h"

namespace farm {
namespace {

using testing::ToolkitTest;
using Strings = std::vector<std::string>;

// The listener copies the name but holds only a pointer to the journal, so the journal must
// outlive the entry.
MouseDownEventHandler Entry(float wait, std::vector<std::string>* journal, std::string name) {
  MouseDownEventHandler h;
  h.WaitForSeconds = wait;
  h.Event.AddListener([journal, name] { journal->push_back(name); });
  return h;
}

// The received vector is logged by its x alone, cut to a whole number: name "a" with value (3, 0,
// 0) becomes "a(3)".
Vector3EventHandler Vector3Entry(float wait, Vector3 value, std::vector<std::string>* journal,
                                 std::string name) {
  Vector3EventHandler h;
  h.WaitForSeconds = wait;
  h.Value = value;
  h.Event.AddListener([journal, name](Vector3 v) {
    journal->push_back(name + "(" + std::to_string(static_cast<int>(v.x)) + ")");
  });
  return h;
}

class PointerTapTest : public ToolkitTest {
 protected:
  // A MouseDownBehaviour whose lists all write to `journal`.
  MouseDownBehaviour* MakeMouseDown(const std::string& name = "Mole") {
    auto* m = Make(name)->AddComponent<MouseDownBehaviour>();
    m->MouseDown.AddListener([this] { journal.push_back("MouseDown"); });
    m->MouseDownWithData.AddListener([this](PointerEventData d) {
      journal.push_back("Data(" + std::to_string(static_cast<int>(d.Position.x)) + ")");
    });
    return m;
  }
  Vector3MouseBehaviour* MakeVector3(const std::string& name = "Button") {
    auto* m = Make(name)->AddComponent<Vector3MouseBehaviour>();
    m->MouseClick.AddListener([this] { journal.push_back("MouseClick"); });
    return m;
  }
  // The default x of 7 is what appears as "Data(7)" in the journal; y is never logged.
  void Click(IPointerClickHandler& target, float x = 7) {
    PointerEventData d = PointerAt({x, 300});
    target.OnPointerClick(d);
  }
  // Frames until `seconds` of game time have passed.
  void Run(double seconds) { Frames(static_cast<int>(seconds / Step + 0.5)); }

  Strings journal;
};

struct GateCase {
  const char* name;
  bool vector3;
  bool blocked;
  bool ignoreBlock;
  bool handled;
};

TEST_F(PointerTapTest, TheInputBlockGatesEveryReactionOfATap) {
  const GateCase cases[] = {
      {"tap reactions, free", false, false, false, true},
      {"tap reactions, blocked", false, true, false, false},
      {"tap reactions, blocked but ignoring the block", false, true, true, true},
      {"tap reactions, free, ignoring the block", false, false, true, true},
      {"vector reactions, free", true, false, false, true},
      {"vector reactions, blocked", true, true, false, false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects from earlier rows stay in the scene, but their 0.1 s reactions have fired within the
    // 0.3 s run of their own row, so nothing leaks into this one.
    journal.clear();
    GeneralSettings::IsBlockInput = c.blocked;
    IPointerClickHandler* target = nullptr;
    if (c.vector3) {
      auto* v = MakeVector3();
      v->Events = {Vector3Entry(0, {1, 0, 0}, &journal, "now"),
                   Vector3Entry(0.1f, {2, 0, 0}, &journal, "later")};
      target = v;
    } else {
      auto* m = MakeMouseDown();
      // Only this branch uses ignoreBlock; the vector rows leave it false.
      m->IsIgnoreInputBlock = c.ignoreBlock;
      m->Events = {Entry(0, &journal, "now"), Entry(0.1f, &journal, "later")};
      target = m;
    }
    Click(*target);
    // Lifted right after the tap, so a blocked row stays empty only if the tap scheduled nothing;
    // a reaction merely held back would appear during the run.
    GeneralSettings::IsBlockInput = false;
    Run(0.3);
    if (!c.handled) {
      EXPECT_TRUE(journal.empty());
    } else if (c.vector3) {
      EXPECT_EQ(journal, (Strings{"MouseClick", "now(1)", "later(2)"}));
    } else {
      EXPECT_EQ(journal, (Strings{"MouseDown", "Data(7)", "now", "later"}));
    }
  }
}

TEST_F(PointerTapTest, ImmediateReactionsRunWithinTheTapInListOrder) {
  auto* m = MakeMouseDown();
  m->Events = {Entry(0, &journal, "zero"), Entry(0.5f, &journal, "delayed"),
               Entry(-1, &journal, "negative")};
  Click(*m, 42);
  // No frame has run since the tap, so zero and negative waits both fire inside the click. The
  // negative entry does not queue behind the delayed one listed before it.
  EXPECT_EQ(journal, (Strings{"MouseDown", "Data(42)", "zero", "negative"}));
}

TEST_F(PointerTapTest, DelayedReactionsCountFromTheTapEachOnItsOwn) {
  auto* m = MakeMouseDown();
  m->Events = {Entry(1.0f, &journal, "one second"), Entry(0.5f, &journal, "half second")};
  Click(*m);
  journal.clear();
  // The checks fall at 0.45, 0.55 and 1.05 s after the tap. Had the waits been chained in list
  // order, "one second" would come first and "half second" only at 1.5 s.
  Run(0.45);
  EXPECT_TRUE(journal.empty());
  Run(0.1);
  EXPECT_EQ(journal, (Strings{"half second"}));
  Run(0.5);
  EXPECT_EQ(journal, (Strings{"half second", "one second"}));
}

TEST_F(PointerTapTest, TwoTapsStartTwoDelayedReactions) {
  auto* m = MakeMouseDown();
  m->Events = {Entry(0.5f, &journal, "late")};
  Click(*m);
  Run(0.2);
  Click(*m);
  // Drops the immediate entries of both taps. The delayed ones are due at 0.5 and 0.7 s after the
  // first tap, and the checks look at 0.55 and 0.75 s.
  journal.clear();
  Run(0.35);
  EXPECT_EQ(journal, (Strings{"late"}));
  Run(0.2);
  EXPECT_EQ(journal, (Strings{"late", "late"}));
}

TEST_F(PointerTapTest, ADelayedReactionIgnoresALaterBlockButNotDeactivation) {
  auto* kept = MakeMouseDown("Kept");
  kept->Events = {Entry(0.5f, &journal, "kept")};
  auto* hidden = MakeMouseDown("Hidden");
  hidden->Events = {Entry(0.5f, &journal, "hidden")};
  Click(*kept);
  Click(*hidden);
  // Both taps were accepted before the block was set, and the block is tested at the tap, not when
  // the wait ends.
  GeneralSettings::IsBlockInput = true;
  hidden->Owner().SetActive(false);
  Run(0.6);
  EXPECT_EQ(journal, (Strings{"MouseDown", "Data(7)", "MouseDown", "Data(7)", "kept"}));
  // Reactivation does not revive the lost reaction: another 0.6 s, longer than its whole wait,
  // adds nothing after "kept".
  hidden->Owner().SetActive(true);
  Run(0.6);
  EXPECT_EQ(journal.back(), "kept");
}

TEST_F(PointerTapTest, Vector3ReactionsAreReadOnceOnTheFirstTap) {
  auto* v = MakeVector3();
  v->Events = {Vector3Entry(0, {3, 0, 0}, &journal, "a"),
               Vector3Entry(0.2f, {4, 0, 0}, &journal, "b")};
  Click(*v);
  Run(0.3);
  EXPECT_EQ(journal, (Strings{"MouseClick", "a(3)", "b(4)"}));

  // Entries added or changed later are not seen, and the cached copies stay valid.
  v->Events.push_back(Vector3Entry(0, {5, 0, 0}, &journal, "added"));
  // The push_back above may move the elements of Events, so pointers kept into the vector would
  // dangle. The second tap still logs 3 and not 9.
  v->Events[0].Value = {9, 0, 0};
  journal.clear();
  Click(*v);
  Run(0.3);
  EXPECT_EQ(journal, (Strings{"MouseClick", "a(3)", "b(4)"}));
}

TEST_F(PointerTapTest, SceneFilesWireReactionsToMethods) {
  Load(R"({"objects": [
    {"name": "Target", "components": [{"type": "Move"}]},
    {"name": "Lamp"},
    {"name": "Tap", "components": [{"type": "MouseDownBehaviour",
      "IsIgnoreInputBlock": true,
      "MouseDown": [{"target": "Lamp", "method": "SetActive", "arg": false}],
      "Events": [{"WaitForSeconds": 0.5,
                  "Event": [{"target": "Lamp", "method": "SetActive", "arg": true}]}]}]},
    {"name": "Point", "components": [{"type": "Vector3MouseBehaviour",
      "Events": [{"Value": [1, 2, 3], "WaitForSeconds": 0,
                  "Event": [{"target": "Target#Move", "method": "SetPosition"}]}]}]}
  ]})");
  GameObject* lamp = scene().Find("Lamp");
  auto* tap = scene().Find("Tap")->GetComponent<MouseDownBehaviour>();
  auto* point = scene().Find("Point")->GetComponent<Vector3MouseBehaviour>();
  auto* move = scene().Find("Target")->GetComponent<Move>();
  ASSERT_TRUE(tap && point && move);

  // Tap answers despite the block because its scene entry sets IsIgnoreInputBlock. Point has no
  // such setting, so the block is lifted before its click.
  GeneralSettings::IsBlockInput = true;
  Click(*tap);
  EXPECT_FALSE(lamp->ActiveSelf());
  GeneralSettings::IsBlockInput = false;
  Run(0.6);
  EXPECT_TRUE(lamp->ActiveSelf());

  Click(*point);
  // The scene entry for SetPosition has no "arg", so the method receives the Value of its
  // reaction, (1, 2, 3).
  EXPECT_EQ(move->MovePosition, (Vector3{1, 2, 3}));
}

TEST_F(PointerTapTest, ATapThroughThePointerReachesTheObjectUnderIt) {
  auto* m = MakeMouseDown();
  m->Events = {Entry(0, &journal, "hit")};
  AddBox(&m->Owner());
  Frame();
  // Press and Release take pixels counted from the top left, unlike the bottom-left positions in
  // PointerEventData, hence the conversion.
  Vector2 at = TopLeftOf({0, 0, 0});
  PointerInput::Press(at, PointerSource::Script);
  PointerInput::Release(at, PointerSource::Script);
  Frame();
  // Stops the test before the indexing below could run past the end. Entry 1, the data line
  // holding the pointer's x, is left unchecked.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0], "MouseDown");
  EXPECT_EQ(journal[2], "hit");

  // A disabled component gets no taps.
  journal.clear();
  m->SetEnabled(false);
  PointerInput::Press(at, PointerSource::Script);
  PointerInput::Release(at, PointerSource::Script);
  Frame();
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace farm
