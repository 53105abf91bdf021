/*
 * Formats a pattern with arguments of mixed types. Format wraps each argument in a renderer that
 * picks its FormatArg overload at compile time, then hands the list to the non-template
 * Substitute, which decides at run time which renderers to call and with what style.
 */
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail {
// One argument rendered with an optional style: "0.0" (one decimal), "0." (no decimals), "D2".
std::string FormatArg(const std::string& value, std::string_view style);
std::string FormatArg(const char* value, std::string_view style);
std::string FormatArg(std::string_view value, std::string_view style);
std::string FormatArg(bool value, std::string_view style);
std::string FormatArg(long long value, std::string_view style);
std::string FormatArg(unsigned long long value, std::string_view style);
std::string FormatArg(double value, std::string_view style);
// The narrower number types each need an exact overload: an int converts equally well to long
// long, double or bool, so the call would otherwise be ambiguous.
inline std::string FormatArg(int value, std::string_view style) {
  return FormatArg(static_cast<long long>(value), style);
}
inline std::string FormatArg(long value, std::string_view style) {
  return FormatArg(static_cast<long long>(value), style);
}
inline std::string FormatArg(unsigned value, std::string_view style) {
  return FormatArg(static_cast<unsigned long long>(value), style);
}
inline std::string FormatArg(unsigned long value, std::string_view style) {
  return FormatArg(static_cast<unsigned long long>(value), style);
}
inline std::string FormatArg(float value, std::string_view style) {
  return FormatArg(static_cast<double>(value), style);
}
// Enums print as their number. Scoped enums have no implicit conversion, so they need the cast.
template <typename T>
requires std::is_enum_v<T> std::string FormatArg(T value, std::string_view style) {
  return FormatArg(static_cast<long long>(value), style);
}
// Fallback for types that have a stream operator. Numbers, enums and string-like types are
// excluded so they keep their own overloads; the style is ignored here.
template <typename T>
requires requires(std::ostream& o, const T& v) {
  o << v;
} &&(!std::is_arithmetic_v<T>)&&(!std::is_enum_v<T>)&&(!std::is_convertible_v<T, std::string_view>)
    std::string FormatArg(const T& value, std::string_view) {
  std::ostringstream out;
  out << value;
  return out.str();
}
std::string Substitute(std::string_view pattern,
                       const std::vector<std::function<std::string(std::string_view)>>& args);
}  // namespace detail

// "{0}", "{1:0.0}" style positional placeholders; "{{" and "}}" are literal braces.
template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  // The renderers hold references, which is fine because they are used only within this call.
  // Position in the list is the placeholder number; an argument used twice is rendered twice, an
  // unused one not at all.
  std::vector<std::function<std::string(std::string_view)>> renderers{
      [&args](std::string_view style) { return detail::FormatArg(args, style); }...};
  return detail::Substitute(pattern, renderers);
}

}  // namespace platform
