/*
 * Checks that Instantiate copies a whole object tree and turns references into the template toward
 * the matching parts of the copy, while references to other objects stay as they are.
 * BuildTemplate makes a parent and a child whose carriers refer to each other and to an outside
 * object through fields, lists, records and event entries. Each case builds it, goes live,
 * instantiates and then looks at the copy. The journal shows when Awake ran and which objects a
 * copied event calls.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/Event.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::Note;
using Strings = std::vector<std::string>;

// A plain record inside a component, holding a reference of its own.
struct TestSlot {
  // Sits in a record inside a list, so the remapping has to go into each record to reach it.
  Handle<GameObject> Item;
  int Count = 0;
  static void Describe(Schema<TestSlot>& s) {
    s.Field("Item", &TestSlot::Item).Field("Count", &TestSlot::Count);
  }
};

// A component with every kind of reference a template may hold.
class TestCarrier : public Component {
 public:
  // BuildTemplate points Self, Kid, Peer and KidTransform inside the template and Outside beyond
  // it, so both outcomes of the remapping can be seen on one component.
  Handle<GameObject> Self;
  Handle<GameObject> Kid;
  Handle<GameObject> Outside;
  Handle<TestCarrier> Peer;
  Handle<Transform> KidTransform;
  std::vector<Handle<GameObject>> Items;
  std::vector<TestSlot> Slots;
  SceneObjectEvent OnHit;
  int Number = 0;
  int awakes = 0;  // run-time state, not described

  void Awake() override {
    ++awakes;
    // Writes the path and not just the name, because a copy has its template's name and the path
    // also shows which parent it had when Awake ran.
    Note(Owner().Path() + ".Awake");
  }
  void Ping(GameObject* g) { Note(Owner().Path() + ".Ping(" + (g ? g->Path() : "null") + ")"); }

  static void Describe(Schema<TestCarrier>& s) {
    s.Field("Self", &TestCarrier::Self)
        .Field("Kid", &TestCarrier::Kid)
        .Field("Outside", &TestCarrier::Outside)
        .Field("Peer", &TestCarrier::Peer)
        .Field("KidTransform", &TestCarrier::KidTransform)
        .Field("Items", &TestCarrier::Items)
        .Field("Slots", &TestCarrier::Slots)
        .Field("OnHit", &TestCarrier::OnHit)
        .Field("Number", &TestCarrier::Number)
        .Method("Ping", &TestCarrier::Ping);
  }
};
FARM_REGISTER_COMPONENT(TestCarrier);

// Builds an entry for a GameObject or a component. The registry keeps a separate type for game
// objects; anything else is cast to Component unchecked, so the target must be one of the two and
// not null.
EventEntry Entry(Object* target, const char* method, Value arg = std::monostate{}) {
  EventEntry e;
  e.Target = Handle<Object>(target);
  e.Method = method;
  const TypeInfo* type = dynamic_cast<GameObject*>(target)
                             ? &TypeRegistry::Instance().GameObjectType()
                             : TypeRegistry::Instance().Of(*static_cast<Component*>(target));
  e.Resolved = type->FindMethod(method);
  e.HasArgument = !std::holds_alternative<std::monostate>(arg);
  e.Argument = std::move(arg);
  return e;
}

// Template/Kid, both with a carrier, pointing inside the template and at Outside.
class InstantiateTest : public CoreTest {
 protected:
  // Runs before GoLive in the cases below. With active false the template sleeps, so Awake lines
  // can come only from a copy.
  void BuildTemplate(bool active) {
    outside = Make("Outside");
    tmpl = Make("Template", nullptr, active);
    tmpl->GetTransform().SetLocalPosition({1, 2, 0});
    tmpl->Tag = "Coin";
    tmpl->Layer = 5;
    kid = Make("Kid", tmpl);
    kid->GetTransform().SetLocalPosition({0, 1, 0});
    top = tmpl->AddComponent<TestCarrier>();
    low = kid->AddComponent<TestCarrier>();
    // Differs from the default, so a copy that lost the enabled flag would be noticed.
    low->SetEnabled(false);

    top->Self = tmpl;
    top->Kid = kid;
    top->Outside = outside;
    top->Peer = low;
    top->KidTransform = &kid->GetTransform();
    // One reference inside the template, one outside it and one empty, in an order the copy has to
    // keep.
    top->Items = {kid, outside, nullptr};
    top->Slots = {TestSlot{kid, 2}, TestSlot{outside, 3}};
    // The first Ping has a fixed argument inside the template, the last has none and takes what
    // Invoke is given. The entry between them acts on an object that is not copied.
    top->OnHit.Entries = {Entry(low, "Ping", Handle<Object>(kid)),
                          Entry(outside, "SetActive", false), Entry(low, "Ping")};
    top->Number = 7;
    low->Peer = top;
    low->Outside = outside;
  }
  GameObject* outside = nullptr;
  GameObject* tmpl = nullptr;
  GameObject* kid = nullptr;
  TestCarrier* top = nullptr;
  TestCarrier* low = nullptr;
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointAtTheCopy) {
  BuildTemplate(false);
  GoLive();
  GameObject* copy = Instantiate(*tmpl);
  ASSERT_NE(copy, tmpl);
  // Searched from the copy, so this is the copy's own child and not the template's of the same
  // name.
  GameObject* copyKid = copy->Find("Kid");
  ASSERT_NE(copyKid, nullptr);
  auto* c = copy->GetComponent<TestCarrier>();
  auto* ck = copyKid->GetComponent<TestCarrier>();
  ASSERT_TRUE(c && ck);

  EXPECT_EQ(c->Self.Get(), copy);
  EXPECT_EQ(c->Kid.Get(), copyKid);
  EXPECT_EQ(c->Peer.Get(), ck);
  EXPECT_EQ(c->KidTransform.Get(), &copyKid->GetTransform());
  EXPECT_EQ(c->Outside.Get(), outside) << "outside references are kept";
  EXPECT_EQ(ck->Peer.Get(), c);
  EXPECT_EQ(ck->Outside.Get(), outside);

  ASSERT_EQ(c->Items.size(), 3u);
  EXPECT_EQ(c->Items[0].Get(), copyKid);
  EXPECT_EQ(c->Items[1].Get(), outside);
  EXPECT_FALSE(c->Items[2].IsSet());
  ASSERT_EQ(c->Slots.size(), 2u);
  EXPECT_EQ(c->Slots[0].Item.Get(), copyKid);
  EXPECT_EQ(c->Slots[0].Count, 2);
  EXPECT_EQ(c->Slots[1].Item.Get(), outside);

  ASSERT_EQ(c->OnHit.Entries.size(), 3u);
  EXPECT_EQ(c->OnHit.Entries[0].Target.Get(), ck);
  // An object held as an entry's argument has to be remapped as well, not only the entry's target.
  EXPECT_EQ(ObjectFromValue(c->OnHit.Entries[0].Argument), copyKid);
  EXPECT_EQ(c->OnHit.Entries[1].Target.Get(), outside);
  EXPECT_EQ(c->Number, 7);

  // The template is untouched.
  EXPECT_EQ(top->Self.Get(), tmpl);
  // The remapping must write to the copy's entries only; a shared list would show the copy's child
  // here.
  EXPECT_EQ(top->OnHit.Entries[0].Target.Get(), low);
}

TEST_F(InstantiateTest, TheCopiedEventCallsTheCopy) {
  BuildTemplate(true);
  GoLive();
  GameObject* copy = Instantiate(*tmpl);
  // Renamed so that the paths in the journal tell the copy from the template.
  copy->Name = "Copy";
  Journal().clear();
  // The first Ping passes the copy's own child, the second the template handed in here. The
  // SetActive entry between them turns off the shared outside object, which the last check sees.
  copy->GetComponent<TestCarrier>()->OnHit.Invoke(tmpl);
  EXPECT_EQ(Journal(), (Strings{"Copy/Kid.Ping(Copy/Kid)", "Copy/Kid.Ping(Template)"}));
  EXPECT_FALSE(outside->ActiveSelf());
}

TEST_F(InstantiateTest, TheCopyKeepsNameFlagsAndPlacement) {
  BuildTemplate(false);
  GoLive();
  GameObject* copy = Instantiate(*tmpl);
  EXPECT_EQ(copy->Name, "Template");
  EXPECT_EQ(copy->Tag, "Coin");
  EXPECT_EQ(copy->Layer, 5);
  EXPECT_FALSE(copy->ActiveSelf()) << "the copy's active flag is the template's";
  EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vector3{1, 2, 0}));
  EXPECT_EQ(copy->Find("Kid")->GetTransform().LocalPosition(), (Vector3{0, 1, 0}));
  EXPECT_FALSE(copy->Find("Kid")->GetComponent<TestCarrier>()->Enabled());
  // A copy made without a parent becomes the last root of the scene.
  EXPECT_EQ(scene().Roots().back().get(), copy);
}

TEST_F(InstantiateTest, AwakeRunsInsideInstantiateOnlyIfTheCopyIsActive) {
  BuildTemplate(false);
  GoLive();
  Journal().clear();
  GameObject* copy = Instantiate(*tmpl);
  auto* c = copy->GetComponent<TestCarrier>();
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(c->awakes, 0);
  EXPECT_EQ(c->Number, 7) << "fields are there before Awake";

  copy->SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"Template.Awake", "Template/Kid.Awake"}));
  EXPECT_EQ(c->Self.Get(), copy) << "Awake already sees remapped references";

  tmpl->SetActive(true);
  // Drops the Awake lines the template itself has just written, leaving those of the next copy.
  Journal().clear();
  GameObject* active = Instantiate(*tmpl, {5, 5, 0}, Quaternion::Euler(0, 0, 90), outside);
  EXPECT_EQ(Journal(), (Strings{"Outside/Template.Awake", "Outside/Template/Kid.Awake"}));
  // The template has been awake already, but awakes is not a described field, so the copy counts
  // from 0.
  EXPECT_EQ(active->GetComponent<TestCarrier>()->awakes, 1);
  EXPECT_EQ(active->Parent(), outside);
  EXPECT_NEAR(active->GetTransform().Position().x, 5, 1e-5);
  EXPECT_NEAR(active->GetTransform().Position().y, 5, 1e-5);
  EXPECT_NEAR(active->GetTransform().EulerAngles().z, 90, 1e-3);
  // The child's local offset is (0, 1). A turn of 90 degrees about z makes it (-1, 0), and the
  // parent stands at x = 5, which gives 4.
  EXPECT_NEAR(active->Find("Kid")->GetTransform().Position().x, 4, 1e-5)
      << "children keep their local placement";
}

TEST_F(InstantiateTest, CopiesAreIndependentOfEachOther) {
  BuildTemplate(true);
  GoLive();
  GameObject* a = Instantiate(*tmpl);
  GameObject* b = Instantiate(*a);
  auto* cb = b->GetComponent<TestCarrier>();
  EXPECT_EQ(cb->Self.Get(), b);
  EXPECT_EQ(cb->Kid.Get(), b->Find("Kid"));
  // With the first copy gone, a reference in the second that still led to it would be empty.
  Destroy(a);
  Frame();
  EXPECT_TRUE(cb->Kid) << "the copy of a copy does not lean on its original";
  EXPECT_EQ(cb->Outside.Get(), outside);
}

}  // namespace
}  // namespace platform
