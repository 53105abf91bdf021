/*
 * Runs a table of byte strings through IsValidUtf8 and Printable: valid text passes unchanged,
 * while control bytes and broken UTF-8 come out as \xNN escapes.
 */
#include "platform/store/Printable.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PrintableTest, KeepsValidTextAndEscapesTheRest) {
  struct Case {
    std::string in;
    bool valid;
    std::string printable;
  };
  // In the last row the first three bytes are a whole euro sign and stay; the two after it are an
  // unfinished one.
  const std::vector<Case> cases = {
      {"", true, ""},
      {"plain ascii", true, "plain ascii"},
      {"мёд 🐝", true, "мёд 🐝"},
      {"line\nbreak\t", true, "line\\x0Abreak\\x09"},
      {std::string("a\0b", 3), true, "a\\x00b"},
      {"\x7f", true, "\\x7F"},
      {"bad \xff end", false, "bad \\xFF end"},
      {"\xc3", false, "\\xC3"},                             // cut short
      {"\xc0\xaf", false, "\\xC0\\xAF"},                    // overlong '/'
      {"\xed\xa0\x80", false, "\\xED\\xA0\\x80"},           // surrogate
      {"\xf4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82\xac\xe2\x82", false, "€\\xE2\\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printable);
    EXPECT_EQ(IsValidUtf8(c.in), c.valid);
    EXPECT_EQ(Printable(c.in), c.printable);
    // Escapes are plain ASCII, so even the output for broken input is valid.
    EXPECT_TRUE(IsValidUtf8(Printable(c.in)));
  }
}

}  // namespace
}  // namespace platform
