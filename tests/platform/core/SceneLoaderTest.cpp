/*
 * Checks that JSON scene files become objects and components, and that a bad file is refused with
 * its place and reason. Test components describe their fields to a schema. Load writes a text into
 * a temporary asset tree and loads it into the fixture's scene, and the tests then look at the
 * objects or at the collected errors. The parameterized suite wraps one broken object in a good
 * scene and also checks that nothing of the load remains. Further tests cover required fields,
 * nesting limits, loading into a running scene, and the text dumps of scenes and types.
 */
#include "platform/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "CoreFixture.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::Note;
using testing::ScratchFolder;
using Strings = std::vector<std::string>;

// A component with a field of each kind a scene file sets.
class TestLoaded : public Component {
 public:
  float Speed = 1;
  int Count = 0;
  bool Flag = false;
  std::string Label;
  Vector3 Offset;
  Color Tint;
  Quaternion Turn;
  Handle<GameObject> Target;
  Handle<GameObject> Sibling;
  Handle<TestLoaded> SelfRef;
  Handle<GameObject> Up;
  std::vector<Handle<GameObject>> Items;
  PlainEvent OnDone;
  bool targetSetWhenLoaded = false;
  // Stays at -1 until Awake runs, so a component that was not woken can be told from one woken
  // with a Count of 0.
  int countAtAwake = -1;

  // Keeps what Target was at this moment, since looking at it after the load could not show
  // whether references are set before or after the call.
  void OnLoaded() override { targetSetWhenLoaded = static_cast<bool>(Target); }
  void Awake() override {
    countAtAwake = Count;
    Note(Owner().Name + ".Awake");
  }
  void SetSpeed(float s) { Speed = s; }
  // Notes the whole path of the argument, so a test can tell which object an event's reference led
  // to; a null argument is noted as "null".
  void Poke(GameObject* g) { Note(Owner().Name + ".Poke(" + (g ? g->Path() : "null") + ")"); }

  // The strings are the keys a scene file uses. A key missing here is an error when a file sets
  // it, as the UnknownField case shows with "Sped".
  static void Describe(Schema<TestLoaded>& s) {
    s.Field("Speed", &TestLoaded::Speed)
        .Field("Count", &TestLoaded::Count)
        .Field("Flag", &TestLoaded::Flag)
        .Field("Label", &TestLoaded::Label)
        .Field("Offset", &TestLoaded::Offset)
        .Field("Tint", &TestLoaded::Tint)
        .Field("Turn", &TestLoaded::Turn)
        .Field("Target", &TestLoaded::Target)
        .Field("Sibling", &TestLoaded::Sibling)
        .Field("SelfRef", &TestLoaded::SelfRef)
        .Field("Up", &TestLoaded::Up)
        .Field("Items", &TestLoaded::Items)
        .Field("OnDone", &TestLoaded::OnDone)
        .Method("SetSpeed", &TestLoaded::SetSpeed)
        .Method("Poke", &TestLoaded::Poke);
  }
};
// Makes the type known by name. A component type that the loader does not know fails the load, and
// the type listing at the end of the tests expects this one.
FARM_REGISTER_COMPONENT(TestLoaded);

// A record in a list, with a reference of its own that must be set.
struct TestRow {
  Handle<GameObject> Target;
  int Weight = 0;
  static void Describe(Schema<TestRow>& s) {
    s.Field("Target", &TestRow::Target).Required();
    s.Field("Weight", &TestRow::Weight);
  }
};

// Fields a scene file must fill: the load fails when it leaves them short.
class TestRequired : public Component {
 public:
  Handle<GameObject> Mole;
  Handle<TestLoaded> Other;
  std::vector<Handle<GameObject>> Holes;
  std::vector<Handle<GameObject>> Spots;  // entries may be empty, but two are needed
  std::vector<TestRow> Rows;
  Handle<GameObject> Spare;  // optional

  static void Describe(Schema<TestRequired>& s) {
    s.Field("Mole", &TestRequired::Mole).Required();
    s.Field("Other", &TestRequired::Other).Required();
    // The two rules are separate: MinLength looks at how many entries there are, Required at
    // whether each is filled. ["A", null] breaks both and gives two errors.
    s.Field("Holes", &TestRequired::Holes).Required().MinLength(3);
    // MinLength holds without Required too: [null, null] passes and [null] fails.
    s.Field("Spots", &TestRequired::Spots).MinLength(2);
    // The list itself may be empty or left out, but a record that is present must have its Target.
    s.Field("Rows", &TestRequired::Rows);
    s.Field("Spare", &TestRequired::Spare);
  }
};
FARM_REGISTER_COMPONENT(TestRequired);

// The flags come along with the fields of a base type.
class TestRequiredChild : public TestRequired {
 public:
  Handle<GameObject> Extra;
  static void Describe(Schema<TestRequiredChild>& s) {
    // Without this call the fields of TestRequired would not be part of this schema, and neither
    // would their required flags.
    s.Base<TestRequired>();
    s.Field("Extra", &TestRequiredChild::Extra).Required();
  }
};
FARM_REGISTER_COMPONENT(TestRequiredChild);

// Scene files in a temporary asset tree.
class SceneLoaderTest : public CoreTest {
 protected:
  void SetUp() override { SetAssetRoot(assets.Path()); }

  // Writes the text into the asset tree and loads it by its path within that tree, which goes with
  // the true passed here; the one direct LoadFile call below passes a full path and false. Errors
  // of an earlier load are dropped first, so tests can count those of this one.
  bool Load(const std::string& file, const std::string& text) {
    assets.Write(file, text);
    errors.clear();
    return SceneLoader::LoadFile(scene(), file, true, errors);
  }
  std::string Errors() const { return SceneLoader::FormatErrors(errors); }

  ScratchFolder assets;
  std::vector<LoadError> errors;
};

// Short forms are filled in: a position of two numbers gets z = 0, a single rotation number turns
// about z, and a single scale applies to three axes. In "#FF000080" the last pair is alpha, 0x80 =
// 128 of 255. A's Target names B, which comes later in the file, so references have to be resolved
// after the objects exist.
TEST_F(SceneLoaderTest, FieldsOfEveryKind) {
  ASSERT_TRUE(Load("scenes/kinds.json", R"(
    // comments are allowed
    {"objects": [
      {"name": "A", "tag": "Hole", "layer": 3,
       "transform": {"position": [1, 2], "rotation": 90, "scale": 2},
       "components": [{"type": "TestLoaded", "enabled": false,
         "Speed": 2.5, "Count": 4, "Flag": true, "Label": "hi", "Offset": [1, 2],
         "Tint": "#FF000080", "Turn": [0, 0, 45], "Target": "B", "Items": ["A", "B", null]}]},
      {"name": "B", "active": false}
    ]})"))
      << Errors();
  GameObject* a = scene().Find("A");
  ASSERT_NE(a, nullptr);
  auto* t = a->GetComponent<TestLoaded>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(a->Tag, "Hole");
  EXPECT_EQ(a->Layer, 3);
  EXPECT_EQ(a->GetTransform().LocalPosition(), (Vector3{1, 2, 0}));
  // Angles go through a quaternion and back, so they are compared with a tolerance.
  EXPECT_NEAR(a->GetTransform().LocalEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(a->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_FALSE(t->Enabled());
  EXPECT_FLOAT_EQ(t->Speed, 2.5f);
  EXPECT_EQ(t->Count, 4);
  EXPECT_TRUE(t->Flag);
  EXPECT_EQ(t->Label, "hi");
  EXPECT_EQ(t->Offset, (Vector3{1, 2, 0}));
  EXPECT_FLOAT_EQ(t->Tint.r, 1.0f);
  EXPECT_NEAR(t->Tint.a, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(t->Turn.EulerAngles().z, 45, 1e-3);
  EXPECT_EQ(t->Target.Get(), scene().Find("B"));
  ASSERT_EQ(t->Items.size(), 3u);
  EXPECT_EQ(t->Items[0].Get(), a);
  // A null entry keeps its place in the list as an unset handle, so the positions of the entries
  // match the file.
  EXPECT_FALSE(t->Items[2].IsSet());
  EXPECT_TRUE(t->targetSetWhenLoaded) << "OnLoaded runs after references are set";
  EXPECT_FALSE(scene().Find("B")->ActiveSelf());
  EXPECT_TRUE(Journal().empty()) << "loading wakes nothing";
}

// Paths that start with a dot or with # begin at the object holding the component: "./Mole" is its
// child, "../Hole2" its sibling, ".." its parent and "#TestLoaded" a component on itself. Other
// paths begin at the top of the scene. Event targets and object arguments follow the same rules.
TEST_F(SceneLoaderTest, RelativeReferences) {
  ASSERT_TRUE(Load("scenes/rel.json", R"({"objects": [
    {"name": "Holes", "children": [
      {"name": "Hole1",
       "components": [{"type": "TestLoaded", "Target": "./Mole", "Sibling": "../Hole2",
                       "SelfRef": "#TestLoaded", "Up": "..",
                       "OnDone": [{"target": "./Mole", "method": "SetActive", "arg": false},
                                  {"target": "#TestLoaded", "method": "Poke", "arg": "../Hole2"},
                                  {"target": ".", "method": "SetActive", "arg": false,
                                   "delay": 1}]}],
       "children": [{"name": "Mole"}]},
      {"name": "Hole2", "components": [{"type": "TestLoaded", "Target": "Holes/Hole1/Mole",
                                        "SelfRef": "Holes/Hole1#TestLoaded"}]}
    ]}]})"))
      << Errors();
  GameObject* hole1 = scene().Find("Holes/Hole1");
  GameObject* hole2 = scene().Find("Holes/Hole2");
  ASSERT_TRUE(hole1 && hole2);
  auto* t = hole1->GetComponent<TestLoaded>();
  EXPECT_EQ(t->Target.Get(), hole1->Find("Mole"));
  EXPECT_EQ(t->Sibling.Get(), hole2);
  EXPECT_EQ(t->SelfRef.Get(), t);
  EXPECT_EQ(t->Up.Get(), scene().Find("Holes"));
  auto* t2 = hole2->GetComponent<TestLoaded>();
  EXPECT_EQ(t2->Target.Get(), hole1->Find("Mole"));
  EXPECT_EQ(t2->SelfRef.Get(), t);

  GoLive();
  // Drops the Awake notes from going live, so just the event's own effects are compared below.
  Journal().clear();
  t->OnDone.Invoke();
  EXPECT_FALSE(hole1->Find("Mole")->ActiveSelf());
  EXPECT_EQ(Journal(), (Strings{"Hole1.Poke(Holes/Hole2)"}));
  EXPECT_TRUE(hole1->ActiveSelf()) << "the delayed entry waits";
  // The delay is 1 second. Eleven steps of 0.1 go one past it, so rounding in the summed time
  // cannot leave the entry pending.
  for (int i = 0; i < 11; ++i) Frame(0.1);
  EXPECT_FALSE(hole1->ActiveSelf());
}

// The number after the colon counts components of that type on the object from 0, in file order:
// ":1" on Tool is the one labelled "second", which itself points back at ":0".
TEST_F(SceneLoaderTest, IndexedTypeNamesOneOfSeveralComponentsOfATypeOnAnObject) {
  ASSERT_TRUE(Load("scenes/indexed.json", R"({"objects": [
    {"name": "Tool", "components": [{"type": "TestLoaded", "Label": "first"},
                                    {"type": "TestLoaded", "Label": "second",
                                     "SelfRef": "#TestLoaded:0"}]},
    {"name": "User", "components": [{"type": "TestLoaded", "SelfRef": "Tool#TestLoaded:1"}]}
  ]})"))
      << Errors();
  auto tools = scene().Find("Tool")->GetComponents<TestLoaded>();
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(scene().Find("User")->GetComponent<TestLoaded>()->SelfRef.Get(), tools[1]);
  EXPECT_EQ(tools[1]->SelfRef.Get(), tools[0]);

  std::vector<LoadError> errors;
  Scene other;
  // Index 2 does not exist on an object with one such component. The text is a bare list, so the
  // pointer begins with /0 and has no /objects before it. The local errors list hides the
  // fixture's.
  EXPECT_FALSE(SceneLoader::LoadText(other, R"([{"name": "A",
    "components": [{"type": "TestLoaded", "SelfRef": "#TestLoaded:2"}]}])",
                                     "bad.json", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].pointer, "/0/components/0/SelfRef");
}

// The included objects take the place of the include entry, between First and Last, and not the
// end of the list. Last also refers to an object from the included file, so references work across
// files.
TEST_F(SceneLoaderTest, IncludesSpliceObjectsIn) {
  assets.Write("scenes/part.json", R"([{"name": "FromPart"}, {"name": "Second"}])");
  ASSERT_TRUE(Load("scenes/game.json", R"({"objects": [{"name": "First"},
    {"include": "scenes/part.json"}, {"name": "Last",
     "components": [{"type": "TestLoaded", "Target": "FromPart"}]}]})"))
      << Errors();
  Strings names;
  for (auto& r : scene().Roots()) names.push_back(r->Name);
  EXPECT_EQ(names, (Strings{"First", "FromPart", "Second", "Last"}));
}

TEST_F(SceneLoaderTest, InactiveObjectsWakeOnlyWhenActivated) {
  ASSERT_TRUE(Load("scenes/wake.json", R"([
    {"name": "On", "components": [{"type": "TestLoaded"}]},
    {"name": "Off", "active": false, "components": [{"type": "TestLoaded", "Count": 9}]}])"))
      << Errors();
  // Going live wakes On alone. Off keeps its loaded Count of 9 while asleep and wakes when it is
  // activated.
  GoLive();
  EXPECT_EQ(Journal(), (Strings{"On.Awake"}));
  auto* off = scene().Find("Off")->GetComponent<TestLoaded>();
  EXPECT_EQ(off->Count, 9) << "fields are loaded before Awake";
  scene().Find("Off")->SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"On.Awake", "Off.Awake"}));
}

// A file loaded while the scene runs (a mini-game opened, a hub character made): under a parent
// or at the top, nothing wakes before the whole file is in, then what is active under an active
// parent wakes; a failed load leaves nothing behind.
TEST_F(SceneLoaderTest, AFileLoadsUnderAParentOfALiveSceneAndWakesOnceItIsAllIn) {
  GameObject* hub = Make("Hub");
  GameObject* characters = Make("Characters", hub);
  GoLive();
  assets.Write("scenes/piece.json", R"({"name": "Hero", "active": false,
    "components": [{"type": "TestLoaded", "Count": 1}],
    "children": [{"name": "Cloud", "active": false, "components": [{"type": "TestLoaded"}]},
                 {"name": "Feet", "components": [{"type": "TestLoaded"}]}]})");
  // The piece says inactive with Count 1, and this instance turns that into active with Count 5.
  // Its Target is a path from the top of the running scene through the parent, so it can be
  // resolved only once the hero is in place under Characters.
  assets.Write("scenes/hero.json", R"({"piece": "scenes/piece.json", "active": true,
    "set": {"#TestLoaded": {"Count": 5, "Target": "Hub/Characters/Hero/Cloud"}}})");
  std::vector<GameObject*> made;
  ASSERT_TRUE(SceneLoader::LoadFileUnder(scene(), "scenes/hero.json", characters, errors, &made))
      << Errors();
  // Three objects were loaded but one is handed back: made lists the top objects of the file, not
  // their children.
  ASSERT_EQ(made.size(), 1u);
  GameObject* hero = made[0];
  EXPECT_EQ(hero->Parent(), characters);
  // Cloud is missing from the notes because it is inactive itself, while Feet wakes under the now
  // active hero.
  EXPECT_EQ(Journal(), (Strings{"Hero.Awake", "Feet.Awake"})) << "woken once, parent first";
  auto* t = hero->GetComponent<TestLoaded>();
  EXPECT_EQ(t->countAtAwake, 5) << "the instance's value was in before anything woke";
  EXPECT_EQ(t->Target.Get(), scene().Find("Hub/Characters/Hero/Cloud"));
  EXPECT_FALSE(scene().Find("Hub/Characters/Hero/Cloud")->ActiveSelf());

  // Inactive at its top, at the scene's top: loaded, asleep until activated.
  Journal().clear();
  assets.Write("scenes/game.json", R"({"name": "Game", "active": false,
    "components": [{"type": "TestLoaded", "Target": "Hub"}]})");
  made.clear();
  // A null parent puts the object at the top of the scene.
  ASSERT_TRUE(SceneLoader::LoadFileUnder(scene(), "scenes/game.json", nullptr, errors, &made))
      << Errors();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->Parent(), nullptr);
  EXPECT_TRUE(Journal().empty());
  made[0]->SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"Game.Awake"}));

  // A broken file: nothing of it stays, under the parent or woken.
  Journal().clear();
  // "Half" is sound by itself and "Bad" fails on its reference, so the load must also take back an
  // object that had no error.
  assets.Write("scenes/broken.json", R"([{"name": "Half", "components": [{"type": "TestLoaded"}]},
    {"name": "Bad", "components": [{"type": "TestLoaded", "Target": "Nowhere"}]}])");
  made.clear();
  EXPECT_FALSE(
      SceneLoader::LoadFileUnder(scene(), "scenes/broken.json", characters, errors, &made));
  EXPECT_NE(Errors().find("reference 'Nowhere' names no object"), std::string::npos) << Errors();
  EXPECT_TRUE(made.empty());
  ASSERT_EQ(characters->Children().size(), 1u) << "only the hero";
  EXPECT_TRUE(Journal().empty());
}

// One broken input and the error it must give. The comparison is exact for file and pointer, and
// the reason needs to appear only as a part of the reported text.
struct LoadErrorCase {
  const char* name;
  // Path and text of further files to write before the load.
  std::vector<std::pair<std::string, std::string>> otherFiles;
  std::string text;  // of scenes/main.json
  std::string file;  // where the error is
  // A JSON pointer to the faulty value. It is empty when the text could not be parsed at all, and
  // such an error is printed with "/" in its place.
  std::string pointer;
  std::string reason;  // part of it
};
void PrintTo(const LoadErrorCase& c, std::ostream* os) { *os << c.name; }

class LoadErrorTest : public SceneLoaderTest,
                      public ::testing::WithParamInterface<LoadErrorCase> {};

// A small good scene around the broken part, so a half-wired load would show.
std::string Around(const std::string& broken) {
  return R"({"objects": [{"name": "A", "components": [{"type": "TestLoaded", "Target": "B"}]},
                         {"name": "B", "children": [{"name": "Deep"}]}, )" +
         broken + "]}";
}

TEST_P(LoadErrorTest, FailsWithFilePointerAndReasonAndLeavesNothingBehind) {
  const LoadErrorCase& c = GetParam();
  GameObject* existing = Make("Existing");
  // Counted after the existing object is made and before the load, so the same number afterwards
  // means that objects created by the failed load were destroyed and not just taken out of the
  // scene.
  size_t live = Object::LiveCount();
  for (auto& [file, text] : c.otherFiles) assets.Write(file, text);

  EXPECT_FALSE(Load("scenes/main.json", c.text));
  bool found = false;
  for (auto& e : errors) {
    // One matching error is enough; a case may give others beside it.
    found = found || (e.file == c.file && e.pointer == c.pointer &&
                      e.reason.find(c.reason) != std::string::npos);
  }
  EXPECT_TRUE(found) << "wanted " << c.file << ": " << c.pointer << ": " << c.reason << "\ngot:\n"
                     << Errors();
  // Checks the printed form as well, where file, pointer and reason are joined by a colon and a
  // space.
  EXPECT_NE(Errors().find(c.file + ": " + (c.pointer.empty() ? "/" : c.pointer) + ": "),
            std::string::npos)
      << Errors();
  ASSERT_EQ(scene().Roots().size(), 1u) << "nothing of the broken load stays";
  EXPECT_EQ(scene().Roots()[0].get(), existing);
  EXPECT_EQ(Object::LiveCount(), live);
}

// Files scenes/c0.json ... each including the next, `count` deep.
std::vector<std::pair<std::string, std::string>> IncludeChain(int count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < count; ++i) {
    files.push_back({"scenes/c" + std::to_string(i) + ".json",
                     R"([{"include": "scenes/c)" + std::to_string(i + 1) + R"(.json"}])"});
  }
  return files;
}

// The error is expected in the file that holds the bad text, which may be an included one. A cycle
// is reported at the include that closes it, here in b.json. For the nesting limit main.json is
// file 1 and c0 file 2, so c62 is file 64 and its include would open file 65. 1e999 is beyond the
// range of a double and fails while parsing, so its pointer is empty. Faulty methods and arguments
// of events are reported at the entry's target.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"BadJson",
                      {},
                      R"({"objects": [{"name": "A",, }]})",
                      "scenes/main.json",
                      "",
                      "invalid JSON"},
        LoadErrorCase{"UnknownComponentType",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "Nope"}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/type",
                      "unknown component type 'Nope'"},
        LoadErrorCase{"UnknownField",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded", "Sped": 1}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Sped",
                      "unknown field 'Sped' of TestLoaded"},
        LoadErrorCase{"WrongFieldType",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "Speed": "fast"}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Speed",
                      "expected float, got a string"},
        LoadErrorCase{"WrongListElement",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "Items": ["A", 3]}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Items/1",
                      "expected a reference path"},
        LoadErrorCase{"DanglingReference",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "Target": "B/Nowhere"}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Target",
                      "reference 'B/Nowhere' names no object"},
        LoadErrorCase{"ReferenceToAMissingComponent",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "SelfRef": "B#TestLoaded"}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/SelfRef",
                      "'B' has no TestLoaded component"},
        LoadErrorCase{"UnknownMethodInAnEventEntry",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "OnDone": [{"target": "A", "method": "Fly"}]}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/OnDone/0/target",
                      "no method 'Fly' on 'A'"},
        LoadErrorCase{"WrongEventArgument",
                      {},
                      Around(R"({"name": "C", "components": [{"type": "TestLoaded",
                                 "OnDone": [{"target": "A#TestLoaded", "method": "SetSpeed",
                                             "arg": "x"}]}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/OnDone/0/target",
                      "argument of 'SetSpeed' must be a number"},
        LoadErrorCase{"ErrorDeepInChildren",
                      {},
                      Around(R"({"name": "C", "children": [{"name": "D",
                                 "transform": {"position": "here"}}]})"),
                      "scenes/main.json",
                      "/objects/2/children/0/transform/position",
                      "expected [x, y, z]"},
        LoadErrorCase{"ErrorInAnIncludedFile",
                      {{"scenes/part.json", R"([{"name": "P", "components": [{"type": "X"}]}])"}},
                      Around(R"({"include": "scenes/part.json"})"),
                      "scenes/part.json",
                      "/0/components/0/type",
                      "unknown component type 'X'"},
        LoadErrorCase{"MissingIncludedFile",
                      {},
                      Around(R"({"include": "scenes/gone.json"})"),
                      "scenes/main.json",
                      "/objects/2/include",
                      "cannot read included file 'scenes/gone.json'"},
        LoadErrorCase{"IncludeCycle",
                      {{"scenes/b.json", R"({"objects": [{"include": "scenes/main.json"}]})"}},
                      Around(R"({"include": "scenes/b.json"})"),
                      "scenes/b.json",
                      "/objects/0/include",
                      "include cycle through 'scenes/main.json'"},
        LoadErrorCase{"BadJsonSaysWhere",
                      {},
                      "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",, }]}",
                      "scenes/main.json",
                      "",
                      "invalid JSON at line 3, column"},
        LoadErrorCase{"NumberOutOfRange",
                      {},
                      Around(R"({"name": "C", "transform": {"position": [1e999, 0]}})"),
                      "scenes/main.json",
                      "",
                      "number overflow parsing '1e999'"},
        LoadErrorCase{"FolderAsInclude",
                      {{"scenes/dir/x.json", "[]"}},
                      Around(R"({"include": "scenes/dir"})"),
                      "scenes/main.json",
                      "/objects/2/include",
                      "cannot read included file 'scenes/dir': it is a folder, not a file"},
        LoadErrorCase{"IncludesNestedTooDeep", IncludeChain(70),
                      Around(R"({"include": "scenes/c0.json"})"), "scenes/c62.json", "/0/include",
                      "includes and pieces nested deeper than 64 files"},
        LoadErrorCase{"ObjectWithoutName",
                      {},
                      Around(R"({"active": true})"),
                      "scenes/main.json",
                      "/objects/2/name",
                      "an object needs a non-empty \"name\""}),
    [](const auto& info) { return std::string(info.param.name); });

// `levels` objects, each the only child of the one before.
std::string NestedObjects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return R"({"objects": [)" + text + "]}";
}

TEST_F(SceneLoaderTest, NestingIsBoundedAndNamedWhereItGoesTooDeep) {
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  };
  // The limits are separate. 300 objects stay under 1000 levels of JSON at 602 and fail on the 256
  // objects, while 10000 go past the JSON limit. The field value has one object and 5000 nested
  // lists, so it too fails on JSON depth.
  for (const Case& c :
       {Case{"TenThousandChildren", NestedObjects(10000), "nested deeper than 1000 levels"},
        Case{"ThreeHundredObjects", NestedObjects(300), "objects nested deeper than 256 levels"},
        Case{"DeepFieldValue",
             R"([{"name": "A", "components": [{"type": "TestLoaded", "Items": )" +
                 std::string(5000, '[') + std::string(5000, ']') + "}]}]",
             "nested deeper than 1000 levels"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load("scenes/deep.json", c.text));
    ASSERT_EQ(errors.size(), 1u) << Errors();
    EXPECT_EQ(errors[0].file, "scenes/deep.json");
    EXPECT_EQ(errors[0].reason, c.reason);
    EXPECT_TRUE(errors[0].pointer.starts_with("/")) << errors[0].pointer;
    // Uncut, the pointer to an object 256 children down would have about 2,800 characters, as each
    // "/children/0" takes 11.
    EXPECT_LE(errors[0].pointer.size(), 610u) << "a deep pointer is cut in the middle";
    EXPECT_TRUE(scene().Roots().empty());
  }
  // The limit itself is allowed: 256 nested objects load, into the same scene that refused the
  // deeper ones.
  EXPECT_TRUE(Load("scenes/deep.json", NestedObjects(256))) << Errors();
}

TEST_F(SceneLoaderTest, ErrorsQuoteLongInputsShortened) {
  const std::string huge(100000, 'x');
  // The long text stands in a different place each time: an unterminated name, a key, a type, a
  // reference, a piece and a bare token. An unknown key also ends up in the pointer, so both parts
  // of an error need a bound.
  for (const std::string& text :
       {R"({"objects": [{"name": ")" + huge,         // an unterminated string
        R"([{"name": "A", ")" + huge + R"(": 1}])",  // a long unknown key
        R"([{"name": "A", "components": [{"type": ")" + huge + R"("}]}])",
        R"([{"name": "A", "components": [{"type": "TestLoaded", "Target": ")" + huge + R"("}]}])",
        R"([{"piece": "#)" + huge + R"("}])", "[" + huge + "]"}) {
    EXPECT_FALSE(Load("scenes/long.json", text));
    ASSERT_FALSE(errors.empty());
    for (auto& e : errors) {
      // The failure output is cut as well, so a broken limit does not print 100000 characters.
      EXPECT_LE(e.reason.size(), 610u) << e.reason.substr(0, 200);
      EXPECT_LE(e.pointer.size(), 610u) << e.pointer.substr(0, 200);
    }
  }
}

TEST_F(SceneLoaderTest, AFolderGivenAsTheSceneIsALoadError) {
  assets.Write("scenes/dir/x.json", "[]");
  // Uses the full path with false, and the error must name the file just as it was given.
  EXPECT_FALSE(SceneLoader::LoadFile(scene(), assets / "scenes/dir", false, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, assets / "scenes/dir");
  EXPECT_EQ(errors[0].reason, "cannot read the file: it is a folder, not a file");
  std::string why;
  // An empty result comes with the cause in why, which keeps a folder apart from a missing file.
  // The last call shows that a file inside that folder reads normally.
  EXPECT_FALSE(ReadAssetFile("scenes/dir", &why));
  EXPECT_EQ(why, "it is a folder, not a file");
  EXPECT_FALSE(ReadAssetFile("scenes/none.json", &why));
  EXPECT_EQ(why, "no such file");
  EXPECT_EQ(ReadAssetFile("scenes/dir/x.json", &why), std::optional<std::string>("[]"));
}

// A TestRequired component with every required field set, as object "C" next to Around's A and
// B; `patch` (a JSON object) changes or removes (null) fields of it.
std::string WithRequired(const std::string& patch, const std::string& type = "TestRequired") {
  json c = json::parse(R"({"Mole": "B", "Other": "A#TestLoaded", "Holes": ["A", "B", "B/Deep"],
                           "Spots": [null, null], "Rows": [{"Target": "B", "Weight": 1}],
                           "Extra": "A"})");
  c["type"] = type;
  // Extra is described for the derived type alone. Left in for the base type it would be an
  // unknown field and hide the error the case is after.
  if (type != "TestRequiredChild") c.erase("Extra");
  c.merge_patch(json::parse(patch));
  return Around(R"({"name": "C", "components": [)" + c.dump() + "]}");
}
// merge_patch removes keys set to null; these cases write null into the file on purpose.
std::string WithRequiredNull(const std::string& key) {
  std::string text = WithRequired("{}");
  std::string from = "\"" + key + "\":";
  auto at = text.find(from);
  auto end = text.find_first_of(",}", text.find(from) + from.size());
  return text.substr(0, at + from.size()) + "null" + text.substr(end);
}

// Runs the same test over gaps in required fields. A key left out and a key set to null give the
// same reason, while a path that leads nowhere is reported as a bad reference. Lengths are
// reported at the list and empty entries at their index. The last case shows that inactive objects
// and disabled components are checked too, that a missing Rows list is fine, and that the same
// object may fill several entries of Holes.
INSTANTIATE_TEST_SUITE_P(
    RequiredFields, LoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"RequiredReferenceNotWritten",
                      {},
                      WithRequired(R"({"Mole": null})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Mole",
                      "field 'Mole' (ref GameObject) is required: left empty"},
        LoadErrorCase{"RequiredReferenceWrittenAsNull",
                      {},
                      WithRequiredNull("Mole"),
                      "scenes/main.json",
                      "/objects/2/components/0/Mole",
                      "field 'Mole' (ref GameObject) is required: left empty"},
        LoadErrorCase{"RequiredReferenceToNoObject",
                      {},
                      WithRequired(R"({"Mole": "B/Nowhere"})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Mole",
                      "reference 'B/Nowhere' names no object"},
        LoadErrorCase{"RequiredReferenceToAMissingComponent",
                      {},
                      WithRequired(R"({"Other": "B#TestLoaded"})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Other",
                      "'B' has no TestLoaded component"},
        LoadErrorCase{"RequiredListTooShort",
                      {},
                      WithRequired(R"({"Holes": ["A"]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Holes",
                      "field 'Holes' (list of ref GameObject): 1 entry, needs 3"},
        LoadErrorCase{"RequiredListNotWritten",
                      {},
                      WithRequired(R"({"Holes": null})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Holes",
                      "field 'Holes' (list of ref GameObject): 0 entries, needs 3"},
        LoadErrorCase{"EntryOfARequiredListEmpty",
                      {},
                      WithRequired(R"({"Holes": ["A", null, "B"]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Holes/1",
                      "field 'Holes' (list of ref GameObject) is required: entry 1 left empty"},
        LoadErrorCase{"EntryOfARequiredListToNoObject",
                      {},
                      WithRequired(R"({"Holes": ["A", "B/Gone", "B"]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Holes/1",
                      "reference 'B/Gone' names no object"},
        LoadErrorCase{"OptionalListShorterThanItsMinimum",
                      {},
                      WithRequired(R"({"Spots": [null]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Spots",
                      "field 'Spots' (list of ref GameObject): 1 entry, needs 2"},
        LoadErrorCase{"RequiredReferenceOfARecordInAList",
                      {},
                      WithRequired(R"({"Rows": [{"Target": "A"}, {"Weight": 2}]})"),
                      "scenes/main.json",
                      "/objects/2/components/0/Rows/1/Target",
                      "field 'Target' (ref GameObject) is required: left empty"},
        LoadErrorCase{"RequiredFieldOfABaseType",
                      {},
                      WithRequired(R"({"Mole": null})", "TestRequiredChild"),
                      "scenes/main.json",
                      "/objects/2/components/0/Mole",
                      "field 'Mole' (ref GameObject) is required: left empty"},
        LoadErrorCase{"RequiredFieldOfTheDerivedType",
                      {},
                      WithRequired(R"({"Extra": null})", "TestRequiredChild"),
                      "scenes/main.json",
                      "/objects/2/components/0/Extra",
                      "field 'Extra' (ref GameObject) is required: left empty"},
        LoadErrorCase{"RequiredFieldOnAnInactiveObjectInAnIncludedFile",
                      {{"scenes/part.json", R"([{"name": "P", "active": false, "components": [
                          {"type": "TestRequired", "enabled": false, "Other": "A#TestLoaded",
                           "Holes": ["A", "A", "A"], "Spots": [null, null]}]}])"}},
                      Around(R"({"include": "scenes/part.json"})"),
                      "scenes/part.json",
                      "/0/components/0/Mole",
                      "field 'Mole' (ref GameObject) is required: left empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the failing cases: it shows that the component they all start from is valid,
// so each of them fails because of its patch.
TEST_F(SceneLoaderTest, RequiredFieldsThatAreSetLoad) {
  ASSERT_TRUE(Load("scenes/main.json", WithRequired("{}"))) << Errors();
  auto* r = scene().Find("C")->GetComponent<TestRequired>();
  EXPECT_EQ(r->Mole.Get(), scene().Find("B"));
  EXPECT_EQ(r->Holes.size(), 3u);
  EXPECT_FALSE(r->Spare.IsSet()) << "an optional reference may stay empty";
  EXPECT_FALSE(r->Spots[0].IsSet()) << "entries of a list that is not required may be empty";
  ASSERT_EQ(r->Rows.size(), 1u);
  EXPECT_EQ(r->Rows[0].Target.Get(), scene().Find("B"));
}

// Mole gets its reference error and no second one for being left empty. Holes has two faults, its
// length of 2 and the empty entry 1, and gives both. The whole list is compared, so a change in
// the order of the errors fails here as well.
TEST_F(SceneLoaderTest, EveryGapIsReportedOnceAndAllAtOnce) {
  EXPECT_FALSE(Load("scenes/main.json", WithRequired(R"({"Mole": "B/Nowhere", "Holes": ["A", null],
                                     "Rows": [{"Weight": 1}]})")));
  Strings got;
  for (auto& e : errors) got.push_back(e.pointer + ": " + e.reason);
  EXPECT_EQ(got, (Strings{
                     "/objects/2/components/0/Mole: reference 'B/Nowhere' names no object",
                     "/objects/2/components/0/Holes: field 'Holes' (list of ref GameObject): 2 "
                     "entries, needs 3",
                     "/objects/2/components/0/Holes/1: field 'Holes' (list of ref GameObject) is "
                     "required: entry 1 left empty",
                     "/objects/2/components/0/Rows/0/Target: field 'Target' (ref GameObject) is "
                     "required: left empty",
                 }))
      << Errors();
}

TEST_F(SceneLoaderTest, OnlyComponentsTheFileMadeAreChecked) {
  // Made in code and left empty on purpose: a later load does not look at it.
  Make("Coded")->AddComponent<TestRequired>();
  ASSERT_TRUE(Load("scenes/main.json", WithRequired("{}"))) << Errors();
  // The copy's Mole still points at B, since B lies outside the copied object.
  GameObject* copy = scene().Instantiate(*scene().Find("C"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<TestRequired>()->Mole.Get(), scene().Find("B"));
  // Coded is still in the scene with its required fields empty, so a check over the whole scene
  // would fail this load.
  ASSERT_TRUE(Load("scenes/second.json", R"({"name": "D"})")) << Errors();
}

// Positions are printed in world space: Kid at (1, 0, 0) under Root at (1, 2, 0) shows as (2, 2,
// 0), and Off without a transform shows its parent's position. Under is active itself, so it is
// marked as hidden by its parent and not as inactive.
TEST_F(SceneLoaderTest, DumpShowsTheTreeWithFlagsAndPositions) {
  ASSERT_TRUE(Load("scenes/dump.json", R"([
    {"name": "Root", "transform": {"position": [1, 2, 0]},
     "components": [{"type": "TestLoaded", "enabled": false}],
     "children": [{"name": "Kid", "transform": {"position": [1, 0, 0]}},
                  {"name": "Off", "active": false}]},
    {"name": "Hidden", "active": false, "children": [{"name": "Under"}]}])"))
      << Errors();
  GoLive();
  std::ostringstream out;
  DumpScene(scene(), out);
  EXPECT_EQ(out.str(),
            "Root  world(1, 2, 0)  {TestLoaded (disabled)}\n"
            "  Kid  world(2, 2, 0)\n"
            "  Off [inactive]  world(1, 2, 0)\n"
            "Hidden [inactive]  world(0, 0, 0)\n"
            "  Under [hidden by parent]  world(0, 0, 0)\n");
}

// Needs no scene, as it reads the registered types alone. The parts are looked for one by one, so
// further types may be listed between them. Most of them end in a line break, which makes the
// absence of a mark count: Spare must have no "(required)" after it.
TEST(ListTypesTest, ListsRegisteredTypesWithFieldsAndMethods) {
  std::ostringstream out;
  ListTypes(out);
  std::string text = out.str();
  for (const char* part :
       {"DemoTicker\n", "  field  Interval: float\n", "  field  OnTick: event\n", "TestLoaded\n",
        "  field  Target: ref GameObject\n", "  field  SelfRef: ref TestLoaded\n",
        "  field  Items: list of ref GameObject\n", "  method SetSpeed(float)\n",
        "  method Poke(object)\n", "  field  Mole: ref GameObject (required)\n",
        "  field  Holes: list of ref GameObject (required, at least 3)\n",
        "  field  Spots: list of ref GameObject (at least 2)\n",
        "  field  Spare: ref GameObject\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace platform
