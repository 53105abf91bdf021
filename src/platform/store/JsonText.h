#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// JSON read from files and servers. Deep nesting is refused before parsing, because copying,
// comparing and printing a document recurse once per level.
constexpr int kMaxJsonDepth = 256;

struct JsonReadOptions {
  bool allowComments = false;
  int maxDepth = kMaxJsonDepth;
  // A number too large for a double reads as null instead of failing the whole document, so a
  // reader can refuse that one value and keep the others.
  bool hugeNumbersAsNull = false;
};

// The document, or nothing with `error` set to a short printable reason: a syntax error (with
// its line and column), nesting deeper than `maxDepth`, or a number too large for a double.
std::optional<nlohmann::json> ReadJson(std::string_view text, const JsonReadOptions& options = {},
                                       std::string* error = nullptr);

// The deepest nesting of arrays and objects in `text` (strings and comments skipped), stopping
// once it passes `limit`. Sets `at` to the byte where it first passed it.
int JsonNestingDepth(std::string_view text, bool allowComments, int limit, size_t* at = nullptr);

// `text` made printable (Printable) and cut to `maxChars` characters with "…" when longer, for
// messages that quote a value.
std::string Shortened(std::string_view text, size_t maxChars = 80);

}  // namespace platform
