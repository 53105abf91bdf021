/*
 * Turns text into a JSON document in up to three passes: a scan that measures bracket nesting, an
 * optional rewrite of numbers too large for a double, then the nlohmann parser. Both scans step
 * over strings and allowed comments, so brackets and digits inside those are neither counted nor
 * changed. A failure comes out as one short printable reason.
 */
#include "platform/store/JsonText.h"

#include <cmath>
#include <cstdlib>

#include "platform/store/Printable.h"

namespace platform {
namespace {

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// `text` with every number token that overflows a double replaced by null. Strings and comments
// are copied as they are; what is not JSON stays for the parser to report.
std::string HugeNumbersAsNull(std::string_view text, bool allowComments) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    char c = text[i];
    size_t start = i;
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      // A backslash as the last byte leaves i one past the end, so the min brings it back to n
      // before substr uses it.
      i = std::min(n, i + 1);
    } else if (allowComments && c == '/' && i + 1 < n &&
               (text[i + 1] == '/' || text[i + 1] == '*')) {
      size_t end = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
      // The newline ending a line comment is left for the next round; an unclosed block comment
      // runs to the end.
      i = end == std::string_view::npos ? n : end + (text[i + 1] == '/' ? 0 : 2);
      if (i == start) ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      while (i < n && IsNumberChar(text[i])) ++i;
      std::string token(text.substr(start, i - start));
      // 1e400 turns infinite and becomes null; 1e-400 only underflows and is kept as written.
      if (std::isinf(std::strtod(token.c_str(), nullptr))) {
        out += "null";
        continue;
      }
    } else {
      ++i;
    }
    out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

// Keeps the highest count of open brackets: "[[1],{}]" goes 1, 2, 1, 2, 1, 0 and gives 2. With
// limit 256 it stops at the 257th open level and returns 257.
int JsonNestingDepth(std::string_view text, bool allowComments, int limit, size_t* at) {
  int depth = 0;
  int deepest = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (allowComments && c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (allowComments && c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      // Left on the '/', since the loop's own ++i steps past it.
      i = end == std::string_view::npos ? n : end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) {
          if (at) *at = i;
          return deepest;
        }
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ReadJson(std::string_view text, const JsonReadOptions& options,
                                       std::string* error) {
  auto fail = [error](std::string why) -> std::optional<nlohmann::json> {
    if (error) *error = Shortened(why, 200);
    return std::nullopt;
  };
  size_t at = 0;
  if (JsonNestingDepth(text, options.allowComments, options.maxDepth, &at) > options.maxDepth) {
    return fail("nested deeper than " + std::to_string(options.maxDepth) + " levels (at byte " +
                std::to_string(at) + ")");
  }
  // The specific handlers stand before json::exception, their base class, which would otherwise
  // catch both.
  try {
    if (options.hugeNumbersAsNull) {
      return nlohmann::json::parse(HugeNumbersAsNull(text, options.allowComments), nullptr, true,
                                   options.allowComments);
    }
    return nlohmann::json::parse(text, nullptr, true, options.allowComments);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(e.what());
  } catch (const nlohmann::json::out_of_range&) {
    // The only range error of parsing: the message would quote the whole number.
    return fail("a number is too large");
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
}

std::string Shortened(std::string_view text, size_t maxChars) {
  // Count characters of valid UTF-8; a cut never splits one.
  size_t chars = 0;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;
    // With maxChars 3, "abc" ends the loop uncut and "abcd" is cut at byte 3.
    if (chars == maxChars) {
      cut = i;
      break;
    }
    ++chars;
  }
  // Escaping comes after the cut, so a control byte counts as one character but prints as four.
  if (cut == text.size()) return Printable(text);
  return Printable(text.substr(0, cut)) + "…";
}

}  // namespace platform
