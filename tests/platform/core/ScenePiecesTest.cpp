/*
 * Checks that a scene file can build its objects from reusable pieces and that a broken file is
 * refused with a precise error. Each test writes JSON text into a temporary asset folder, loads it
 * through SceneLoader, then looks at the resulting objects or at the error list. Two small
 * components are registered so that the JSON can name them and fill in their fields. Correct loads
 * are judged partly by comparing a text dump with that of an equivalent scene written without
 * pieces. Broken loads run from a table whose rows give the files to write and the file, pointer
 * and reason of the error to expect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CoreFixture.h"
#include "platform/core/AssetFile.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::ScratchFolder;

// Carries fields of the kinds that pieces and overrides must handle: text, numbers, a single
// reference, a list of references and an event with bound calls. The references matter most,
// because their paths are written relative to an object inside the piece, yet have to end up at
// the objects of one particular instance.
class PieceProbe : public Component {
 public:
  std::string Label;
  int Count = 0;
  // The crate's JSON leaves this out, so 1 survives in the dump unless an override sets it. The
  // override on "./Left/Lid#PieceProbe" sets it to 3, which shows that an override may fill a
  // field the piece itself does not mention.
  float Speed = 1;
  // Filled from a path: "./Lid" is a child of the owning object, ".." its parent, and a bare name
  // such as "Shelf" an object of the scene.
  Handle<GameObject> Target;
  // An override replaces the whole list and does not merge: the crate's three entries become one
  // when an instance sets ["Shelf"].
  std::vector<Handle<GameObject>> Items;
  PlainEvent OnDone;
  // Empty on purpose: the lid's OnDone entry binds to it through "..#PieceProbe", so only the
  // binding has to resolve.
  void Ping() {}

  static void Describe(Schema<PieceProbe>& s) {
    // These strings are the keys the JSON uses, and renaming one breaks the scene texts below. A
    // key that is not described is an error, as the misspelt "Sped" and "Lable" cases expect.
    // "Ping" is described as a method so that an event entry can name it.
    s.Field("Label", &PieceProbe::Label)
        .Field("Count", &PieceProbe::Count)
        .Field("Speed", &PieceProbe::Speed)
        .Field("Target", &PieceProbe::Target)
        .Field("Items", &PieceProbe::Items)
        .Field("OnDone", &PieceProbe::OnDone)
        .Method("Ping", &PieceProbe::Ping);
  }
};
FARM_REGISTER_COMPONENT(PieceProbe);

// The crate holds two of these, with values 1 and 2, so a type name alone does not single one out.
// That is what "#PieceMark[1]" is for: the index counts from zero among components of the same
// type, so it picks the one holding 2 and the RedCrate piece turns it into 20.
class PieceMark : public Component {
 public:
  int Value = 0;
  static void Describe(Schema<PieceMark>& s) { s.Field("Value", &PieceMark::Value); }
};
FARM_REGISTER_COMPONENT(PieceMark);

// Scene files in a temporary asset tree.
class ScenePiecesTest : public CoreTest {
 protected:
  // The asset root is shared state outside the fixture, so the old value is kept here and put back
  // in TearDown. Paths such as "scenes/main.json" then resolve inside the scratch folder.
  void SetUp() override {
    oldRoot_ = AssetRoot();
    SetAssetRoot(assets.Path());
  }
  // Runs before the fixture's members are destroyed, so the root no longer points at the scratch
  // folder by the time that folder object goes away.
  void TearDown() override { SetAssetRoot(oldRoot_); }

  // Loads into whichever scene the caller passes. The error list is cleared first, so after the
  // call it describes this load alone, even when a test loads several files in a row.
  bool Load(Scene& into, const std::string& file) {
    errors.clear();
    return SceneLoader::LoadFile(into, file, true, errors);
  }
  // Writes the text, then loads it into the fixture's own scene, where the objects stay for the
  // test to inspect. Other files that the text refers to must be written before this call.
  bool Load(const std::string& file, const std::string& text) {
    assets.Write(file, text);
    return Load(scene(), file);
  }
  std::string Errors() const { return SceneLoader::FormatErrors(errors); }
  // The tree and every field of every component of a scene file loaded on its own.
  std::string Dump(const std::string& file) {
    // A fresh scene for each dump keeps the objects of one file out of the dump of the next;
    // otherwise the second text would hold both scenes and the comparison would fail.
    Scene s;
    // A failed load is returned as text instead of asserted here, so the caller's string
    // comparison fails and prints the loader's errors with it.
    if (!Load(s, file)) return "load failed:\n" + Errors();
    std::ostringstream out;
    DumpScene(s, out);
    DumpSceneFields(s, out);
    return out.str();
  }

  ScratchFolder assets;
  // Holds the errors of the latest load only; tests read it after Load returns.
  std::vector<LoadError> errors;

 private:
  std::string oldRoot_;
};

// A crate with a lid: references inside it, to its own components and to the scene outside.
const char* kCrate = R"(// a piece file
  {"name": "Crate", "tag": "Box", "transform": {"scale": 0.5},
   "components": [
     {"type": "PieceProbe", "Label": "crate", "Count": 1, "Target": "./Lid",
      "Items": ["./Lid", ".", "Shelf"],
      "OnDone": [{"target": "./Lid", "method": "SetActive", "arg": false}]},
     {"type": "PieceMark", "Value": 1},
     {"type": "PieceMark", "Value": 2}],
   "children": [
     {"name": "Lid", "active": false, "transform": {"position": [0, 1, 0]},
      "components": [{"type": "PieceProbe", "Label": "lid", "Target": "..",
                      "OnDone": [{"target": "..#PieceProbe", "method": "Ping"}]}]},
     {"name": "Straw", "components": [{"type": "PieceMark", "Value": 7}]}]})";

// File pieces, pieces of the same file, a piece made of pieces (with overrides of its own under
// the outer ones), a variant, overrides of every kind, a removal, added components and children.
const char* kWithPieces = R"({"pieces": {
    "Pallet": {"name": "Pallet", "children": [
      {"piece": "scenes/parts/crate.json", "name": "Left", "transform": {"position": [-1, 0, 0]}},
      {"piece": "scenes/parts/crate.json", "name": "Right", "transform": {"position": [1, 0, 0]},
       "set": {"#PieceProbe": {"Label": "right", "Count": 2}, "./Lid": {"active": true}}}]},
    "RedCrate": {"piece": "scenes/parts/crate.json",
                 "set": {"#PieceMark[1]": {"Value": 20}, "./Lid#PieceProbe": {"Label": "red lid"}}}
  },
  "objects": [
    {"name": "Shelf"},
    {"piece": "#Pallet", "transform": {"position": [0, 2, 0]},
     "set": {"./Right#PieceProbe": {"Count": 5, "Items": ["Shelf"], "OnDone": []},
             "./Left/Lid#PieceProbe": {"Target": "Shelf", "Speed": 3},
             "./Right/Lid": {"transform": {"position": [0, 2, 0]}, "tag": "Top"}},
     "remove": ["./Left/Straw"]},
    {"piece": "#RedCrate", "name": "Red", "active": false, "layer": 2,
     "transform": {"position": [5, 0, 0]},
     "set": {"#PieceProbe": {"Label": "red", "enabled": false}},
     "components": [{"type": "PieceMark", "Value": 3}],
     "children": [{"name": "Extra", "components": [{"type": "PieceProbe", "Target": "..",
                                                    "Label": "extra"}]}]}
  ]})";

// The same scene written out by hand.
const char* kByHand = R"({"objects": [
  {"name": "Shelf"},
  {"name": "Pallet", "transform": {"position": [0, 2, 0]}, "children": [
    {"name": "Left", "tag": "Box", "transform": {"position": [-1, 0, 0], "scale": 0.5},
     "components": [
       {"type": "PieceProbe", "Label": "crate", "Count": 1, "Target": "./Lid",
        "Items": ["./Lid", ".", "Shelf"],
        "OnDone": [{"target": "./Lid", "method": "SetActive", "arg": false}]},
       {"type": "PieceMark", "Value": 1},
       {"type": "PieceMark", "Value": 2}],
     "children": [
       {"name": "Lid", "active": false, "transform": {"position": [0, 1, 0]},
        "components": [{"type": "PieceProbe", "Label": "lid", "Target": "Shelf", "Speed": 3,
                        "OnDone": [{"target": "..#PieceProbe", "method": "Ping"}]}]}]},
    {"name": "Right", "tag": "Box", "transform": {"position": [1, 0, 0], "scale": 0.5},
     "components": [
       {"type": "PieceProbe", "Label": "right", "Count": 5, "Target": "./Lid",
        "Items": ["Shelf"], "OnDone": []},
       {"type": "PieceMark", "Value": 1},
       {"type": "PieceMark", "Value": 2}],
     "children": [
       {"name": "Lid", "tag": "Top", "transform": {"position": [0, 2, 0]},
        "components": [{"type": "PieceProbe", "Label": "lid", "Target": "..",
                        "OnDone": [{"target": "..#PieceProbe", "method": "Ping"}]}]},
       {"name": "Straw", "components": [{"type": "PieceMark", "Value": 7}]}]}]},
  {"name": "Red", "active": false, "layer": 2, "tag": "Box",
   "transform": {"position": [5, 0, 0], "scale": 0.5},
   "components": [
     {"type": "PieceProbe", "enabled": false, "Label": "red", "Count": 1, "Target": "./Lid",
      "Items": ["./Lid", ".", "Shelf"],
      "OnDone": [{"target": "./Lid", "method": "SetActive", "arg": false}]},
     {"type": "PieceMark", "Value": 1},
     {"type": "PieceMark", "Value": 20},
     {"type": "PieceMark", "Value": 3}],
   "children": [
     {"name": "Lid", "active": false, "transform": {"position": [0, 1, 0]},
      "components": [{"type": "PieceProbe", "Label": "red lid", "Target": "..",
                      "OnDone": [{"target": "..#PieceProbe", "method": "Ping"}]}]},
     {"name": "Straw", "components": [{"type": "PieceMark", "Value": 7}]},
     {"name": "Extra", "components": [{"type": "PieceProbe", "Target": "..", "Label": "extra"}]}]}
]})";

// Covers nested pieces and the order in which overrides win. Take Count of the right crate: the
// crate file says 1, the Pallet piece sets 2, and the scene's override of "./Right#PieceProbe"
// sets 5, so the outermost value wins. Its Label stays "right", because the outer override does
// not mention it. Overrides of a transform work by key as well: Left gets a new position and keeps
// the crate's scale of 0.5. In Red, the added PieceMark with value 3 comes after the two from the
// piece.
TEST_F(ScenePiecesTest, ASceneWithPiecesLoadsEveryFieldAsTheSceneWrittenOutByHand) {
  assets.Write("scenes/parts/crate.json", kCrate);
  assets.Write("scenes/pieces.json", kWithPieces);
  assets.Write("scenes/hand.json", kByHand);
  std::string withPieces = Dump("scenes/pieces.json");
  std::string byHand = Dump("scenes/hand.json");
  // Guards against a comparison that would pass without proving anything, by making sure the
  // hand-written scene really loaded and was dumped. The chosen object is a telling one: the crate
  // file makes Lid inactive, the Pallet piece switches the right one on, and the outer override
  // changes only its transform and tag.
  EXPECT_NE(byHand.find("Pallet/Right/Lid {\"active\":true"), std::string::npos) << byHand;
  EXPECT_EQ(withPieces, byHand);
}

// Uses two instances of one piece, because a single one could not reveal references shared between
// them. If paths were resolved once for the piece and reused, B's Target would point at A's lid.
TEST_F(ScenePiecesTest, ReferencesInsideAPieceNameTheInstancesOwnObjects) {
  assets.Write("scenes/parts/crate.json", kCrate);
  ASSERT_TRUE(Load("scenes/main.json", R"({"objects": [{"name": "Shelf"},
    {"piece": "scenes/parts/crate.json", "name": "A"},
    {"piece": "scenes/parts/crate.json", "name": "B"}]})"))
      << Errors();
  for (const char* name : {"A", "B"}) {
    GameObject* crate = scene().Find(name);
    ASSERT_NE(crate, nullptr);
    auto* probe = crate->GetComponent<PieceProbe>();
    // "./Lid" has to lead to this crate's own child, not to the lid of the other instance.
    EXPECT_EQ(probe->Target.Get(), crate->Find("Lid")) << name;
    ASSERT_EQ(probe->Items.size(), 3u);
    // Entry 1 is ".", the object that owns the component, so it must be this crate.
    EXPECT_EQ(probe->Items[1].Get(), crate) << name;
    // "Shelf" lies outside the piece, so both instances share the same object.
    EXPECT_EQ(probe->Items[2].Get(), scene().Find("Shelf")) << name;
    // The reverse direction: ".." written on the lid leads back up to the instance, even though
    // that has been renamed from "Crate" to A or B.
    EXPECT_EQ(crate->Find("Lid")->GetComponent<PieceProbe>()->Target.Get(), crate) << name;
  }
}

// Checks that an overriding list takes the place of the piece's list, for references and for event
// entries alike. The crate supplies three Items and one OnDone entry; the override supplies one of
// each, and one of each must remain.
TEST_F(ScenePiecesTest, AnOverrideOfAListLoadsOnlyTheNewEntries) {
  assets.Write("scenes/parts/crate.json", kCrate);
  ASSERT_TRUE(Load("scenes/main.json", R"({"objects": [{"name": "Shelf"},
    {"piece": "scenes/parts/crate.json",
     "set": {"#PieceProbe": {"Items": ["Shelf"], "OnDone": [{"target": "Shelf",
                                                             "method": "SetActive",
                                                             "arg": false}]}}}]})"))
      << Errors();
  auto* probe = scene().Find("Crate")->GetComponent<PieceProbe>();
  ASSERT_EQ(probe->Items.size(), 1u);
  EXPECT_EQ(probe->Items[0].Get(), scene().Find("Shelf"));
  ASSERT_EQ(probe->OnDone.Entries.size(), 1u);
  // Running the event shows that the new entry is bound to a live object and carries its argument:
  // SetActive with false switches the shelf off.
  probe->OnDone.Invoke();
  EXPECT_FALSE(scene().Find("Shelf")->ActiveSelf());
  EXPECT_FALSE(scene().Find("Crate/Lid")->ActiveSelf()) << "the piece's entry is gone";
}

// The misspelt field sits in the piece file, so the three instances share one mistake and the list
// must hold a single error. Its position is given in the piece file, not in the scene that uses
// it. The pointer starts at "/components" because that file's top level is the object itself.
TEST_F(ScenePiecesTest, AnErrorInsideAPieceUsedManyTimesIsReportedOnce) {
  assets.Write("scenes/parts/bad.json", R"({"name": "Bad", "components": [
    {"type": "PieceProbe", "Sped": 1}]})");
  EXPECT_FALSE(Load("scenes/main.json", R"([{"piece": "scenes/parts/bad.json", "name": "A"},
    {"piece": "scenes/parts/bad.json", "name": "B"},
    {"piece": "scenes/parts/bad.json", "name": "C"}])"));
  ASSERT_EQ(errors.size(), 1u) << Errors();
  EXPECT_EQ(errors[0].file, "scenes/parts/bad.json");
  EXPECT_EQ(errors[0].pointer, "/components/0/Sped");
}

// One broken load and the error it must give. The pointer is a JSON Pointer into `file`, in which
// "/" within a key is written "~1": the key "./Lids#PieceProbe" appears as ".~1Lids#PieceProbe".
struct PieceErrorCase {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters and
  // digits only.
  const char* name;
  // Pairs of path and text, written before scenes/main.json is loaded. Empty when the main file
  // needs no other, or when the missing file is the point of the case.
  std::vector<std::pair<std::string, std::string>> otherFiles;
  std::string text;  // of scenes/main.json
  std::string file;  // where the error is
  std::string pointer;
  std::string reason;  // part of it
};
// Found by googletest through the argument's namespace, so it must stay beside the struct. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const PieceErrorCase& c, std::ostream* os) { *os << c.name; }

class PieceErrorTest : public ScenePiecesTest,
                       public ::testing::WithParamInterface<PieceErrorCase> {};

// One instance of the crate (the second object), set as `instanceKeys` say.
std::string Instance(const std::string& instanceKeys) {
  // The keys are pasted in after a comma, so they must be one or more JSON members without
  // enclosing braces. Shelf comes first for two reasons: the crate's Items refer to it, and it
  // puts the instance at index 1, which is why the expected pointers begin with "/objects/1". For
  // example, `"sets": {}` gives an error at "/objects/1/sets".
  return R"({"objects": [{"name": "Shelf"},
    {"piece": "scenes/parts/crate.json", )" +
         instanceKeys + "}]}";
}
const std::pair<std::string, std::string> kCrateFile{"scenes/parts/crate.json", kCrate};

// Besides the error itself, this checks that a failed load leaves the scene as it was. An object
// is created beforehand, so the test can tell "nothing was added" from "everything was wiped".
TEST_P(PieceErrorTest, FailsWithFilePointerAndReasonAndLeavesNothingBehind) {
  const PieceErrorCase& c = GetParam();
  GameObject* existing = Make("Existing");
  // Counted after Existing is made, so the baseline includes it and any difference at the end
  // comes from the load.
  size_t live = Object::LiveCount();
  for (auto& [file, text] : c.otherFiles) assets.Write(file, text);

  EXPECT_FALSE(Load("scenes/main.json", c.text));
  // One matching error is enough, since a single mistake can break several things. Removing
  // "./Lid", for instance, takes away what the crate's Target, its first Items entry and its
  // OnDone entry all name.
  bool found = false;
  for (auto& e : errors) {
    found = found || (e.file == c.file && e.pointer == c.pointer &&
                      e.reason.find(c.reason) != std::string::npos);
  }
  EXPECT_TRUE(found) << "wanted " << c.file << ": " << c.pointer << ": " << c.reason << "\ngot:\n"
                     << Errors();
  // Stops the test here if the count is wrong, because the next line indexes the first root.
  ASSERT_EQ(scene().Roots().size(), 1u) << "nothing of the broken load stays";
  EXPECT_EQ(scene().Roots()[0].get(), existing);
  // The root list alone would not show objects that were detached from the scene but are still
  // alive, so the live count has to return to its baseline too.
  EXPECT_EQ(Object::LiveCount(), live);
}

// The expected file tells where the faulty text stands. A bad override is reported in
// scenes/main.json, but a piece's own reference to a removed object is reported in the crate file,
// at "/components/0/Target". A cycle is reported at the reference that closes it: a.json uses
// b.json, and b.json uses a.json again, so the error is at "/children/0/piece" of b.json. Pointers
// begin with "/0" where the main file is a bare array, and with "/objects" or "/pieces" where it
// is an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceErrorTest,
    ::testing::Values(
        PieceErrorCase{"UnknownPath",
                       {kCrateFile},
                       Instance(R"("set": {"./Lids#PieceProbe": {"Label": "x"}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lids#PieceProbe",
                       "'./Lids' names no object in the piece 'scenes/parts/crate.json'"},
        PieceErrorCase{"UnknownField",
                       {kCrateFile},
                       Instance(R"("set": {"./Lid#PieceProbe": {"Lable": "x"}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lid#PieceProbe/Lable",
                       "unknown field 'Lable' of PieceProbe"},
        PieceErrorCase{"WrongType",
                       {kCrateFile},
                       Instance(R"("set": {"#PieceProbe": {"Count": "many"}})"),
                       "scenes/main.json",
                       "/objects/1/set/#PieceProbe/Count",
                       "expected int, got a string"},
        PieceErrorCase{"WrongTypeOfAReference",
                       {kCrateFile},
                       Instance(R"("set": {"#PieceProbe": {"Target": 5}})"),
                       "scenes/main.json",
                       "/objects/1/set/#PieceProbe/Target",
                       "expected a reference path, got an integer"},
        PieceErrorCase{"DanglingReferenceInAnOverride",
                       {kCrateFile},
                       Instance(R"("set": {"#PieceProbe": {"Items": ["./Lid", "Nowhere"]}})"),
                       "scenes/main.json",
                       "/objects/1/set/#PieceProbe/Items/1",
                       "reference 'Nowhere' names no object"},
        PieceErrorCase{"NoSuchComponentThere",
                       {kCrateFile},
                       Instance(R"("set": {"./Lid#PieceMark": {"Value": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lid#PieceMark",
                       "'./Lid' has no PieceMark component"},
        PieceErrorCase{"NoSecondComponentOfThatType",
                       {kCrateFile},
                       Instance(R"("set": {"#PieceProbe[1]": {"Count": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/#PieceProbe[1]",
                       "the instance has no PieceProbe component [1]"},
        PieceErrorCase{"UnknownComponentType",
                       {kCrateFile},
                       Instance(R"("set": {"#Nope": {"Count": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/#Nope",
                       "unknown component type 'Nope'"},
        PieceErrorCase{"PathNotBelowTheInstance",
                       {kCrateFile},
                       Instance(R"("set": {"Lid#PieceProbe": {"Count": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/Lid#PieceProbe",
                       "starts with \"./\""},
        PieceErrorCase{"PathClimbingOutOfTheInstance",
                       {kCrateFile},
                       Instance(R"("set": {"./Lid/..#PieceProbe": {"Count": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lid~1..#PieceProbe",
                       "names objects below the instance"},
        PieceErrorCase{"OverrideOfTheInstanceItself",
                       {kCrateFile},
                       Instance(R"("set": {".": {"active": false}})"),
                       "scenes/main.json",
                       "/objects/1/set/.",
                       "names the instance itself"},
        PieceErrorCase{"UnknownKeyOfAnObjectOverride",
                       {kCrateFile},
                       Instance(R"("set": {"./Lid": {"children": []}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lid/children",
                       "unknown key 'children' of an object override"},
        PieceErrorCase{"WrongTypeInAnObjectOverride",
                       {kCrateFile},
                       Instance(R"("set": {"./Lid": {"active": "yes"}})"),
                       "scenes/main.json",
                       "/objects/1/set/.~1Lid/active",
                       "expected a boolean"},
        PieceErrorCase{"BadComponentIndex",
                       {kCrateFile},
                       Instance(R"("set": {"#PieceMark[x]": {"Value": 1}})"),
                       "scenes/main.json",
                       "/objects/1/set/#PieceMark[x]",
                       "bad component index"},
        PieceErrorCase{"UnknownKeyOfAnInstance",
                       {kCrateFile},
                       Instance(R"("sets": {})"),
                       "scenes/main.json",
                       "/objects/1/sets",
                       "unknown key 'sets' of a piece instance"},
        PieceErrorCase{"BadInstanceName",
                       {kCrateFile},
                       Instance(R"("name": "A/B")"),
                       "scenes/main.json",
                       "/objects/1/name",
                       "may not hold '/' or '#'"},
        PieceErrorCase{"RemovalOfAnUnknownObject",
                       {kCrateFile},
                       Instance(R"("remove": ["./Lid/Knob"])"),
                       "scenes/main.json",
                       "/objects/1/remove/0",
                       "'./Lid/Knob' names no object in the piece"},
        PieceErrorCase{"ReferenceToARemovedObject",
                       {kCrateFile},
                       Instance(R"("remove": ["./Lid"])"),
                       "scenes/parts/crate.json",
                       "/components/0/Target",
                       "reference './Lid' names no object"},
        PieceErrorCase{"MissingPieceFile",
                       {},
                       R"([{"piece": "scenes/parts/gone.json"}])",
                       "scenes/main.json",
                       "/0/piece",
                       "cannot read the piece file 'scenes/parts/gone.json': no such file"},
        PieceErrorCase{"PieceRefNotAString",
                       {},
                       R"([{"piece": 3}])",
                       "scenes/main.json",
                       "/0/piece",
                       "expected a piece"},
        PieceErrorCase{"UnknownPieceOfTheFile",
                       {},
                       R"({"pieces": {"Lid": {"name": "Lid"}}, "objects": [{"piece": "#Lit"}]})",
                       "scenes/main.json",
                       "/objects/0/piece",
                       "no piece 'Lit' in 'scenes/main.json' (it defines Lid)"},
        PieceErrorCase{"UnknownPieceOfAnotherFile",
                       {kCrateFile},
                       R"([{"piece": "scenes/parts/crate.json#Lid"}])",
                       "scenes/main.json",
                       "/0/piece",
                       "no piece 'Lid' in 'scenes/parts/crate.json' (it defines none)"},
        PieceErrorCase{"PieceFileWithTwoObjects",
                       {{"scenes/parts/two.json", R"([{"name": "A"}, {"name": "B"}])"}},
                       R"([{"piece": "scenes/parts/two.json"}])",
                       "scenes/main.json",
                       "/0/piece",
                       "'scenes/parts/two.json' is not a piece: it holds 2 objects"},
        PieceErrorCase{"PieceThatIsAnInclude",
                       {},
                       R"({"pieces": {"I": {"include": "scenes/x.json"}}, "objects": [
                           {"piece": "#I"}]})",
                       "scenes/main.json",
                       "/pieces/I",
                       "a piece is one object, not an include"},
        PieceErrorCase{"BadPieceTable",
                       {},
                       R"({"pieces": [], "objects": []})",
                       "scenes/main.json",
                       "/pieces",
                       "expected {\"Name\": {object}, ...}"},
        PieceErrorCase{"ErrorInsideAPieceFile",
                       {{"scenes/parts/p.json",
                         R"({"name": "P", "children": [{"name": "Q", "components": [
                              {"type": "Nope"}]}]})"}},
                       R"([{"piece": "scenes/parts/p.json"}])",
                       "scenes/parts/p.json",
                       "/children/0/components/0/type",
                       "unknown component type 'Nope'"},
        PieceErrorCase{"CycleOfPieceFiles",
                       {{"scenes/a.json", R"({"name": "A", "children": [
                                               {"piece": "scenes/b.json"}]})"},
                        {"scenes/b.json", R"({"name": "B", "children": [
                                               {"piece": "scenes/a.json"}]})"}},
                       R"([{"piece": "scenes/a.json"}])",
                       "scenes/b.json",
                       "/children/0/piece",
                       "piece cycle: scenes/a.json -> scenes/b.json -> scenes/a.json"},
        PieceErrorCase{"CycleOfPiecesOfOneFile",
                       {},
                       R"({"pieces": {"A": {"piece": "#B"}, "B": {"piece": "#A"}},
                           "objects": [{"piece": "#A"}]})",
                       "scenes/main.json",
                       "/pieces/B/piece",
                       "piece cycle: scenes/main.json#A -> scenes/main.json#B -> "
                       "scenes/main.json#A"},
        PieceErrorCase{"PieceInsideItself",
                       {},
                       R"({"pieces": {"A": {"name": "A", "children": [{"piece": "#A"}]}},
                           "objects": [{"piece": "#A"}]})",
                       "scenes/main.json",
                       "/pieces/A/children/0/piece",
                       "piece cycle: scenes/main.json#A -> scenes/main.json#A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
