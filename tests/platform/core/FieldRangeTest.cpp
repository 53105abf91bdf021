// Numbers in scene files that do not fit their field's type are load errors, never wrapped or
// turned into infinity.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;

// Holds one field for each kind of value the cases load, and two methods, so that event arguments
// are checked against an int and a float parameter.
class RangeLoaded : public Component {
 public:
  int Count = 0;
  float Speed = 0;
  double Precise = 0;
  Vector3 Offset;
  Quaternion Turn;
  PlainEvent OnDone;
  // The bodies stay empty because only the parameter types count when a scene is loaded.
  void Take(int) {}
  void TakeFloat(float) {}

  static void Describe(Schema<RangeLoaded>& s) {
    s.Field("Count", &RangeLoaded::Count)
        .Field("Speed", &RangeLoaded::Speed)
        .Field("Precise", &RangeLoaded::Precise)
        .Field("Offset", &RangeLoaded::Offset)
        .Field("Turn", &RangeLoaded::Turn)
        .Field("OnDone", &RangeLoaded::OnDone)
        .Method("Take", &RangeLoaded::Take)
        .Method("TakeFloat", &RangeLoaded::TakeFloat);
  }
};
// The scene texts below name this type as a string, so the loader has to find it in the registry.
FARM_REGISTER_COMPONENT(RangeLoaded);

using FieldRangeTest = CoreTest;

TEST_F(FieldRangeTest, ValuesOutOfTheFieldsRangeAreErrors) {
  struct Case {
    const char* fields;  // inside the component object
    const char* reason;  // empty: loads
  };
  // The values sit at the edges of each type. 2147483647 is the largest 32-bit int and loads, one
  // more does not. 3.4e38 is just below the largest float, 1e39 is above it, and 1e300 fits only a
  // double. 1.0 is refused for an int although it is whole. The argument 4294967296 is 2 to the
  // 32nd, which would wrap to 0.
  const Case cases[] = {
      {R"("Count": 2147483647)", ""},
      {R"("Count": -2147483648)", ""},
      {R"("Count": 2147483648)", "the integer 2147483648 is out of range"},
      {R"("Count": -2147483649)", "out of range"},
      {R"("Count": 18446744073709551615)", "the integer 18446744073709551615 is out of range"},
      {R"("Count": 1.0)", "expected int"},
      {R"("Speed": 3.4e38)", ""},
      {R"("Speed": 1e39)", "the number 1e+39 is out of range (a float)"},
      {R"("Speed": -1e300)", "out of range"},
      {R"("Precise": 1e300)", ""},
      {R"("Offset": [1e300, 0])", "expected [x, y, z]"},
      {R"("Offset": {"x": 1e39})", "expected [x, y, z]"},
      {R"("Turn": 1e39)", "out of range"},
      {R"("Turn": [0, 0, 1e39])", "expected Euler degrees"},
      {R"("OnDone": [{"target": ".", "method": "Take", "arg": 4294967296}])",
       "must be an integer from -2147483648 to 2147483647"},
      {R"("OnDone": [{"target": ".", "method": "TakeFloat", "arg": 1e39}])",
       "must be a number (a float)"},
      {R"("OnDone": [{"target": ".", "method": "Take", "arg": 3, "delay": 1e39}])",
       "expected seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // A fresh scene and error list for each case keep one load from affecting the next.
    Scene scene;
    std::vector<LoadError> errors;
    std::string text =
        std::string(R"({"name": "A", "components": [{"type": "RangeLoaded", )") + c.fields + "}]}";
    bool loaded = SceneLoader::LoadText(scene, text, "range.json", errors);
    std::string all = SceneLoader::FormatErrors(errors);
    // An empty reason marks a case that has to load; the others must give both the reason and the
    // file's name.
    if (*c.reason == '\0') {
      EXPECT_TRUE(loaded) << all;
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_NE(all.find(c.reason), std::string::npos) << all;
      EXPECT_NE(all.find("range.json"), std::string::npos) << all;
    }
  }
}

// 18446744073709551615 is 2 to the 64th less one, which would turn into -1 if it were cut to a
// signed 32-bit integer. The error must give the path down to the field, with 0 as the component's
// index.
TEST_F(FieldRangeTest, AnEngineIntegerFieldDoesNotWrap) {
  Scene scene;
  std::vector<LoadError> errors;
  EXPECT_FALSE(SceneLoader::LoadText(scene,
                                     R"({"name": "A", "components": [{"type": "SpriteRenderer",
                                        "SortingOrder": 18446744073709551615}]})",
                                     "sprite.json", errors));
  EXPECT_NE(SceneLoader::FormatErrors(errors).find("/components/0/SortingOrder"), std::string::npos)
      << SceneLoader::FormatErrors(errors);
}

}  // namespace
}  // namespace platform
