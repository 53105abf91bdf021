/*
 * Turns values into text and fills them into patterns with numbered placeholders. Substitute scans
 * the pattern once and calls the renderer picked by each placeholder, passing the text after the
 * colon as the style. The renderers end in the FormatArg overloads, where integers with a decimal
 * style are passed on to the floating-point one.
 */
#include "platform/core/Format.h"

#include <cmath>
#include <cstdio>

namespace platform::detail {

std::string FormatArg(const std::string& value, std::string_view) { return value; }
// A null pointer prints as nothing, because building a std::string from null is undefined.
std::string FormatArg(const char* value, std::string_view) { return value ? value : ""; }
std::string FormatArg(std::string_view value, std::string_view) { return std::string(value); }
std::string FormatArg(bool value, std::string_view) { return value ? "True" : "False"; }

std::string FormatArg(long long value, std::string_view style) {
  // The number after D is a minimum width filled with zeros: 42 with "D4" gives "0042". A bare "D"
  // reads as width 0 and adds none.
  if (!style.empty() && (style[0] == 'D' || style[0] == 'd')) {
    int width = std::atoi(std::string(style.substr(1)).c_str());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
  }
  // A zero in the style asks for decimal layout, so 3 with "0.0" becomes "3.0".
  if (!style.empty() && style.find('0') != std::string_view::npos) {
    return FormatArg(static_cast<double>(value), style);
  }
  return std::to_string(value);
}

std::string FormatArg(unsigned long long value, std::string_view style) {
  if (!style.empty()) return FormatArg(static_cast<long long>(value), style);
  return std::to_string(value);
}

std::string FormatArg(double value, std::string_view style) {
  char buf[64];
  if (style.empty()) {
    // Shortest form that reads back, like a general-purpose float print.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
      std::snprintf(buf, sizeof buf, "%.0f", value);
      return buf;
    }
    // Seven significant digits hide the noise of a float widened to double: 0.1f prints as "0.1",
    // not "0.1000000015".
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
  }
  // "0.0" -> 1 decimal, "0." or "0" -> none, "F2" -> 2 decimals.
  int decimals = 0;
  if (style[0] == 'F' || style[0] == 'f') {
    // A bare "F" means two decimals, while "F0" means none.
    decimals = style.size() > 1 ? std::atoi(std::string(style.substr(1)).c_str()) : 2;
  } else {
    auto dot = style.find('.');
    if (dot != std::string_view::npos) {
      for (size_t i = dot + 1; i < style.size() && (style[i] == '0' || style[i] == '#'); ++i) {
        ++decimals;
      }
    }
  }
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string Substitute(std::string_view pattern,
                       const std::vector<std::function<std::string(std::string_view)>>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c == '{') {
      auto close = pattern.find('}', i);
      // An opening brace that is never closed ends the scan, and the rest of the pattern is copied
      // as it stands.
      if (close == std::string_view::npos) {
        out.append(pattern.substr(i));
        break;
      }
      std::string_view inner = pattern.substr(i + 1, close - i - 1);
      std::string_view style;
      auto colon = inner.find(':');
      // For "{1:0.0}" the inner text "1:0.0" splits into index 1 and style "0.0".
      if (colon != std::string_view::npos) {
        style = inner.substr(colon + 1);
        inner = inner.substr(0, colon);
      }
      bool numeric = !inner.empty();
      for (char d : inner) numeric = numeric && d >= '0' && d <= '9';
      // A name or an empty placeholder gets the index args.size(), which fails the range check
      // below, so its text is copied unchanged, braces included.
      size_t index = numeric ? std::stoul(std::string(inner)) : args.size();
      if (index < args.size()) {
        out += args[index](style);
      } else {
        out.append(pattern.substr(i, close - i + 1));
      }
      // Continues after the closing brace. Rendered text is not scanned again, so braces inside an
      // argument stay literal.
      i = close;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace platform::detail
