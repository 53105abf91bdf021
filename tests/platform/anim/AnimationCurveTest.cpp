/*
 * Checks how AnimationCurve computes values, how it is read from JSON and how scene files carry
 * it. Tables of cases drive three parameterised tests: one evaluates curves built in code, one
 * parses a text and evaluates the result, and one expects a parse to fail with a single located
 * error. The later tests reach the same JSON forms through the loaders for named curves and
 * scenes. A component registered here gives the scene loader a curve field to fill.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AnimFixture.h"
#include "platform/anim/AnimationCurve.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeRegistry.h"

namespace platform::animtest {

// A component with a curve field, as a scene file would hold one.
class AnimCurveHolder : public Component {
 public:
  AnimationCurve Curve;
  static void Describe(Schema<AnimCurveHolder>& s) { s.Field("Curve", &AnimCurveHolder::Curve); }
};
// Without the registration neither the scene text nor TypeRegistry could refer to the type by its
// name.
FARM_REGISTER_COMPONENT(AnimCurveHolder);

namespace {

// One curve, a time and the value expected there. Keys are written as time, value, in tangent, out
// tangent.
struct EvalCase {
  const char* name;
  AnimationCurve curve;
  float t;
  float expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.name; }

// Rises past 1 and settles back, like an overshooting ease.
AnimationCurve Overshoot() {
  // All tangents are flat, so each segment eases between its two values. Half-way from 0.7 to 1,
  // at 0.85, the curve is midway between 1.1 and 1, which gives 1.05.
  return AnimationCurve({{0, 0, 0, 0}, {0.7f, 1.1f, 0, 0}, {1, 1, 0, 0}});
}

class animCurveEvaluate : public ::testing::TestWithParam<EvalCase> {};

TEST_P(animCurveEvaluate, GivesTheValue) {
  const EvalCase& c = GetParam();
  EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
}

// In the Hermite case the out tangent 2 of the first key adds 0.125 * 2 and the in tangent 2 of
// the second adds -0.125 * 2, so the value at half is 0. Times outside the keys take the nearest
// end key's value, whatever its tangents.
INSTANTIATE_TEST_SUITE_P(
    Cases, animCurveEvaluate,
    ::testing::Values(
        EvalCase{"default starts at 0", AnimationCurve(), 0, 0},
        EvalCase{"default is a straight line", AnimationCurve(), 0.3f, 0.3f},
        EvalCase{"default ends at 1", AnimationCurve(), 1, 1},
        EvalCase{"before the first key takes its value", AnimationCurve(), -2, 0},
        EvalCase{"after the last key takes its value", AnimationCurve(), 5, 1},
        // Flat tangents: 3t^2 - 2t^3.
        EvalCase{"ease in-out at a quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f,
                 0.15625f},
        EvalCase{"ease in-out at half", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        EvalCase{"hermite with tangents", AnimationCurve({{0, 0, 0, 2}, {1, 0, 2, 0}}), 0.5f, 0.0f},
        // h10 * out0 = (0.125 - 0.5 + 0.5) * 2 at s = 0.5 with out 2, in 0, values 0 and 1.
        EvalCase{"out tangent bends the segment", AnimationCurve({{0, 0, 0, 2}, {1, 1, 0, 0}}),
                 0.5f, 0.75f},
        EvalCase{"overshoot passes 1 between keys", Overshoot(), 0.7f, 1.1f},
        EvalCase{"overshoot is not clamped", Overshoot(), 0.85f, 1.05f},
        EvalCase{"past the end of an overshoot stays at the last value", Overshoot(), 1.5f, 1.0f},
        EvalCase{"a segment not starting at 0", AnimationCurve::Linear(2, 10, 4, 20), 3, 15},
        EvalCase{"one key is a constant", AnimationCurve::Constant(4), 100, 4},
        EvalCase{"no keys gives 0", AnimationCurve(std::vector<Keyframe>{}), 0.5f, 0},
        EvalCase{"a NaN time gives the first key", Overshoot(), std::nanf(""), 0},
        EvalCase{"infinity gives the last key", Overshoot(), INFINITY, 1}));

struct ParseCase {
  const char* name;
  const char* json;
  float t;
  float expected;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class animCurveParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(animCurveParse, ReadsTheForm) {
  const ParseCase& c = GetParam();
  std::vector<LoadError> errors;
  LoadContext ctx;
  ctx.errors = &errors;
  AnimationCurve curve;
  // The message is only built when the parse fails, so front() is not reached on an empty list
  // after a success.
  ASSERT_TRUE(ParseCurve(json::parse(c.json), curve, ctx, "")) << errors.front().reason;
  EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
}

// A key of two numbers gets its tangents from the straight lines to its neighbours. For the middle
// key of the three, the slope is 1 before it and -1 after it, so the value at 1.5 is 0.5, with no
// smoothing at the peak.
INSTANTIATE_TEST_SUITE_P(
    Forms, animCurveParse,
    ::testing::Values(
        ParseCase{"keys with tangents", "[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},
        ParseCase{"keys object", R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})", 0.25f, 0.15625f},
        ParseCase{"keys without tangents are straight lines", "[[0, 0], [1, 2]]", 0.5f, 1},
        ParseCase{"straight lines through a middle key", "[[0, 0], [1, 1], [2, 0]]", 1.5f, 0.5f},
        ParseCase{"a number is a constant", "3", 0.7f, 3}));

struct ErrorCase {
  const char* name;
  const char* json;
  // JSON pointer to the faulty part, under the "/c" that the test passes in as the curve's own
  // place.
  const char* pointer;
  const char* reason;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class animCurveErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(animCurveErrors, NameThePlaceAndReason) {
  const ErrorCase& c = GetParam();
  std::vector<LoadError> errors;
  LoadContext ctx;
  ctx.file = "f.json";
  ctx.errors = &errors;
  AnimationCurve curve;
  EXPECT_FALSE(ParseCurve(json::parse(c.json), curve, ctx, "/c"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "f.json");
  EXPECT_EQ(errors[0].pointer, c.pointer);
  EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].reason;
}

// A time that does not increase points at the number itself, "/c/1/0" being the time of the second
// key, while a key of the wrong shape points at the whole key, "/c/1".
INSTANTIATE_TEST_SUITE_P(
    Cases, animCurveErrors,
    ::testing::Values(
        ErrorCase{"empty", "[]", "/c", "at least one key"},
        ErrorCase{"times go back", "[[1, 0], [0, 1]]", "/c/1/0", "must increase"},
        ErrorCase{"same time twice", "[[0, 0], [0, 1]]", "/c/1/0", "must increase"},
        ErrorCase{"a key of three numbers", "[[0, 0], [1, 1, 0]]", "/c/1", "expected a key"},
        ErrorCase{"a key that is not numbers", "[[0, \"a\"]]", "/c/0", "expected a key"},
        ErrorCase{"a string", "\"ease\"", "/c", "expected a curve"},
        ErrorCase{"an object without keys", R"({"points": []})", "/c", "needs \"keys\""},
        ErrorCase{"an object with more", R"({"keys": [[0, 0]], "x": 1})", "/c/x", "unknown key"}));

TEST(animCurveNamed, ReadsEveryNameAndReportsEachBrokenOne) {
  std::vector<LoadError> errors;
  auto ok = ParseNamedCurves(R"({
    // shared curves
    "Move": [[0, 0, 0, 0], [1, 1, 0, 0]],
    "Flat": 2
  })",
                             "curves.json", errors);
  ASSERT_TRUE(ok) << errors.front().reason;
  EXPECT_EQ(ok->size(), 2u);
  EXPECT_FLOAT_EQ(ok->at("Flat").Evaluate(0.5f), 2);

  // The same list is passed again, still empty after the good text, so the two entries counted
  // below come from this call. The valid "Fine" adds none, and the broken "Move" does not stop
  // "Rotation" from being read.
  auto bad = ParseNamedCurves(R"({"Move": [[0, 0], "x"], "Rotation": [], "Fine": 1})",
                              "curves.json", errors);
  EXPECT_FALSE(bad);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].pointer, "/Move/1");
  EXPECT_EQ(errors[1].pointer, "/Rotation");
  EXPECT_EQ(errors[1].file, "curves.json");
}

TEST(animCurveNamed, AMissingFileIsNamed) {
  std::vector<LoadError> errors;
  EXPECT_FALSE(LoadNamedCurves("anim/no-such-curves.json", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "anim/no-such-curves.json");
}

class animCurveAssets : public AnimTest {};

TEST_F(animCurveAssets, TheGamesSharedCurvesStartAt0EndAt1AndMoveOvershoots) {
  std::vector<LoadError> errors;
  auto curves = LoadNamedCurves("anim/curves.json", errors);
  ASSERT_TRUE(curves) << errors.front().pointer << ": " << errors.front().reason;
  for (const char* name : {"BusketMove", "Rotation", "Move", "FishRod"}) {
    ASSERT_TRUE(curves->count(name)) << name;
    const AnimationCurve& c = curves->at(name);
    EXPECT_NEAR(c.Evaluate(0), 0, 1e-6f) << name;
    EXPECT_NEAR(c.Evaluate(1), 1, 1e-6f) << name;
  }
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, curves->at("Move").Evaluate(i / 100.0f));
  EXPECT_GT(peak, 1.01f) << "Move overshoots before it settles";
}

TEST_F(animCurveAssets, SceneFilesHoldCurvesAndCopiesKeepThem) {
  std::vector<LoadError> errors;
  // The keys carry no tangents, so both get the slope (4 - 0) / (2 - 0) = 2. That gives 2 at time
  // 1, and the dump below writes it out as the in and out tangent of both keys.
  ASSERT_TRUE(SceneLoader::LoadText(scene(), R"({"name": "Holder", "components": [
      {"type": "AnimCurveHolder", "Curve": [[0, 0], [2, 4]]}]})",
                                    "s.json", errors))
      << Describe(errors);
  GameObject* holder = scene().Find("Holder");
  auto* c = holder->GetComponent<AnimCurveHolder>();
  EXPECT_FLOAT_EQ(c->Curve.Evaluate(1), 2);
  GameObject* copy = scene().Instantiate(*holder);
  EXPECT_EQ(copy->GetComponent<AnimCurveHolder>()->Curve, c->Curve);
  const FieldInfo* field = TypeRegistry::Instance().Find("AnimCurveHolder")->FindField("Curve");
  EXPECT_EQ(field->dump(c), json::parse("[[0, 0, 2, 2], [2, 4, 2, 2]]"));
}

TEST_F(animCurveAssets, ABrokenCurveFailsTheSceneNamingThePlace) {
  std::vector<LoadError> errors;
  EXPECT_FALSE(SceneLoader::LoadText(scene(), R"({"name": "Holder", "components": [
      {"type": "AnimCurveHolder", "Curve": [[0, 0], [0, 1]]}]})",
                                     "s.json", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "s.json");
  // The pointer runs from the scene's root: component 0, its field, the second key, that key's
  // time.
  EXPECT_EQ(errors[0].pointer, "/components/0/Curve/1/0");
  // A failed load leaves no object behind in the scene.
  EXPECT_EQ(scene().Find("Holder"), nullptr);
}

}  // namespace
}  // namespace platform::animtest
