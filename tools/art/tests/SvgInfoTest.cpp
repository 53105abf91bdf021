/*
 * Runs the SVG source parser over short inline documents and checks both what it accepts and what
 * it refuses. A table drives the main test: accepted entries are compared field by field, and
 * refused ones must throw an ArtError that names the source. The pivot parser is also tested
 * alone, since it reports bad input by an empty result and not by throwing.
 */
#include "SvgInfo.h"

#include <gtest/gtest.h>

#include "ArtError.h"

namespace farm::art {
namespace {

struct SvgCase {
  const char* label;
  const char* text;
  // When false, the size and pivot after it are placeholders that are not compared.
  bool ok;
  double width;
  double height;
  std::optional<std::array<double, 2>> pivot;
};

TEST(SvgInfo, ParsesOrRejectsSources) {
  // Each refused entry is meant to break one rule. The raster one, for example, uses the inner
  // reference "#x", so the <image> element itself must cause the error. Among the accepted ones,
  // the second mixes double and single quotes, and the third puts a declaration, a comment and a
  // doctype before a self-closing root.
  const SvgCase cases[] = {
      {"plain", R"x(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"></svg>)x",
       true, 300, 200, std::nullopt},
      {"pivot and px units",
       R"x(<svg width="64px" height='32px' data-pivot="0.5 0"><rect/></svg>)x", true, 64, 32,
       std::array<double, 2>{0.5, 0.0}},
      {"prolog, comment, doctype",
       "<?xml version=\"1.0\"?>\n<!-- the root follows -->\n"
       "<!DOCTYPE svg>\n<svg width=\"1\" height=\"2\" data-pivot=\"0.25,1\"/>",
       true, 1, 2, std::array<double, 2>{0.25, 1.0}},
      {"inner reference", R"x(<svg width="5" height="5"><use href="#a"/><rect
           fill="url(#g)"/><use xlink:href = "#b"/></svg>)x",
       true, 5, 5, std::nullopt},
      {"no width", R"x(<svg height="5"></svg>)x", false, 0, 0, std::nullopt},
      {"size in mm", R"x(<svg width="5mm" height="5mm"></svg>)x", false, 0, 0, std::nullopt},
      {"zero size", R"x(<svg width="0" height="5"></svg>)x", false, 0, 0, std::nullopt},
      {"root not svg", R"x(<g width="5" height="5"></g>)x", false, 0, 0, std::nullopt},
      {"bad pivot", R"x(<svg width="5" height="5" data-pivot="middle"></svg>)x", false, 0, 0,
       std::nullopt},
      {"text element", R"x(<svg width="5" height="5"><text>7</text></svg>)x", false, 0, 0,
       std::nullopt},
      {"raster", R"x(<svg width="5" height="5"><image href="#x"/></svg>)x", false, 0, 0,
       std::nullopt},
      {"outside href", R"x(<svg width="5" height="5"><use href="other.svg#a"/></svg>)x", false, 0,
       0, std::nullopt},
      {"outside url", R"x(<svg width="5" height="5"><rect fill="url(http://x/p)"/></svg>)x", false,
       0, 0, std::nullopt},
      {"unquoted attribute", R"x(<svg width=5 height="5"></svg>)x", false, 0, 0, std::nullopt},
  };
  for (const SvgCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.ok) {
      try {
        ParseSvgInfo(c.text, "assets/art/x/y.svg");
        ADD_FAILURE() << "accepted";
      } catch (const ArtError& e) {
        // The path must appear in the message so that a failing build points to the file at fault.
        EXPECT_NE(std::string(e.what()).find("assets/art/x/y.svg"), std::string::npos) << e.what();
      }
      continue;
    }
    SvgInfo info = ParseSvgInfo(c.text, "x.svg");
    // Exact comparison of doubles works here because the same decimal text yields the same value
    // in the parser and in the literal.
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.Pivot, c.pivot);
  }
}

TEST(SvgInfo, ParsePivotForms) {
  EXPECT_EQ(ParsePivot("0.5 0"), (std::array<double, 2>{0.5, 0.0}));
  // Spaces around the comma must not matter.
  EXPECT_EQ(ParsePivot(" 1 , 0.75 "), (std::array<double, 2>{1.0, 0.75}));
  EXPECT_FALSE(ParsePivot("0.5"));
  EXPECT_FALSE(ParsePivot("0.5 0 1"));
  EXPECT_FALSE(ParsePivot("a b"));
  // "nan" does parse as a floating-point number, so this covers the separate check for finite
  // values.
  EXPECT_FALSE(ParsePivot("0.5 nan"));
}

}  // namespace
}  // namespace farm::art
