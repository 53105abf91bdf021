/*
 * Extracts the pixel size and optional pivot from an SVG's root tag by scanning the text directly,
 * without an XML parser. ParseSvgInfo finds the first real element, cuts out its tag, turns the
 * attributes into a map and reads the numbers from there. It then searches a lower-case copy of
 * the whole text for banned elements and for references that leave the file. Faults are thrown as
 * ArtError with the source name in front, while the small number parsers return an empty optional
 * and leave the message to their caller.
 */
#include "SvgInfo.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "ArtError.h"

namespace farm::art {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, so bytes above 127, as in UTF-8
  // text, go through unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<double> ParseNumber(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  double value = 0;
  // std::from_chars ignores the locale and stops at the first character it cannot use. Comparing
  // the end pointer refuses leftovers such as the "mm" in "5mm", and isfinite refuses "nan" and
  // "inf", which from_chars itself accepts.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A length on the root element: a plain number or a number in px.
std::optional<double> ParseLength(std::string_view s) {
  // "64px" becomes "64". Any other unit stays in place and makes ParseNumber fail.
  if (s.size() > 2 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
  return ParseNumber(s);
}

// Skips the prolog (declaration, comments, doctype) and returns the offset of the first element.
size_t FindRootElement(std::string_view text, const std::string& sourceName) {
  size_t pos = 0;
  while (true) {
    pos = text.find('<', pos);
    if (pos == std::string_view::npos) throw ArtError(sourceName + ": no root element");
    std::string_view rest = text.substr(pos);
    size_t close = std::string_view::npos;
    if (rest.starts_with("<?")) {
      close = text.find("?>", pos);
      if (close != std::string_view::npos) close += 2;
    } else if (rest.starts_with("<!--")) {
      // Must be tested before the plain "<!" case: a comment may contain '>', which would end it
      // too early there.
      close = text.find("-->", pos);
      if (close != std::string_view::npos) close += 3;
    } else if (rest.starts_with("<!")) {
      close = text.find('>', pos);
      if (close != std::string_view::npos) close += 1;
    } else {
      return pos;
    }
    if (close == std::string_view::npos) throw ArtError(sourceName + ": unterminated prolog");
    pos = close;
  }
}

std::map<std::string, std::string> ParseAttributes(std::string_view tag,
                                                   const std::string& sourceName) {
  std::map<std::string, std::string> attrs;
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    // The slash of a self-closing tag such as <svg ... /> ends the list.
    if (i >= tag.size() || tag[i] == '/') break;
    size_t nameStart = i;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=') ++i;
    std::string name(tag.substr(nameStart, i - nameStart));
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      throw ArtError(sourceName + ": malformed attribute '" + name + "' on the root element");
    }
    ++i;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
      throw ArtError(sourceName + ": unquoted attribute '" + name + "' on the root element");
    }
    char quote = tag[i++];
    size_t valueEnd = tag.find(quote, i);
    if (valueEnd == std::string_view::npos) {
      throw ArtError(sourceName + ": unterminated attribute '" + name + "'");
    }
    // Values are stored as written, with entities left undecoded. A repeated name keeps its last
    // value.
    attrs[name] = std::string(tag.substr(i, valueEnd - i));
    i = valueEnd + 1;
  }
  return attrs;
}

// Every href and url() must point inside the file ("#id").
void CheckReferences(std::string_view text, std::string_view needle, const std::string& lower,
                     const std::string& sourceName) {
  size_t pos = 0;
  // The search runs on the lower-case copy but the target is read from the original. Lower changes
  // byte for byte, so an offset means the same place in both.
  while ((pos = lower.find(needle, pos)) != std::string::npos) {
    size_t i = pos + needle.size();
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '"' || text[i] == '\'')) ++i;
    // A needle at the very end of the text, with no target after it, is refused too.
    if (i >= text.size() || text[i] != '#') {
      throw ArtError(sourceName + ": reference outside the file near \"" +
                     std::string(text.substr(pos, 40)) + "\"");
    }
    pos = i;
  }
}

}  // namespace

std::optional<std::array<double, 2>> ParsePivot(std::string_view value) {
  std::string s(value);
  // Turning commas into spaces lets one pair of stream reads handle "0.25,1", "0.25 1" and " 1 ,
  // 0.75 ". A third token makes the whole value malformed.
  for (char& c : s) {
    if (c == ',') c = ' ';
  }
  std::istringstream in(s);
  std::string a, b, extra;
  if (!(in >> a >> b) || (in >> extra)) return std::nullopt;
  auto x = ParseNumber(a);
  auto y = ParseNumber(b);
  if (!x || !y) return std::nullopt;
  return std::array<double, 2>{*x, *y};
}

SvgInfo ParseSvgInfo(std::string_view text, const std::string& sourceName) {
  size_t root = FindRootElement(text, sourceName);
  size_t tagEnd = text.find('>', root);
  if (tagEnd == std::string_view::npos) throw ArtError(sourceName + ": unterminated root element");
  std::string_view tag = text.substr(root + 1, tagEnd - root - 1);
  size_t nameEnd = 0;
  while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != '/') ++nameEnd;
  if (tag.substr(0, nameEnd) != "svg") throw ArtError(sourceName + ": root element is not <svg>");
  auto attrs = ParseAttributes(tag.substr(nameEnd), sourceName);

  SvgInfo info;
  auto width = attrs.find("width");
  auto height = attrs.find("height");
  if (width == attrs.end() || height == attrs.end()) {
    throw ArtError(sourceName + ": the root element needs width and height in px");
  }
  auto w = ParseLength(width->second);
  auto h = ParseLength(height->second);
  // The lower bound is one pixel, so "0.5" is refused along with zero and negative sizes.
  if (!w || !h || *w < 1 || *h < 1) {
    throw ArtError(sourceName + ": width and height must be positive px values");
  }
  info.Width = *w;
  info.Height = *h;

  if (auto pivot = attrs.find("data-pivot"); pivot != attrs.end()) {
    info.Pivot = ParsePivot(pivot->second);
    // A missing data-pivot leaves the field empty, but one that is present and unreadable is an
    // error, so a typing mistake cannot pass as "no pivot".
    if (!info.Pivot) {
      throw ArtError(sourceName + ": data-pivot must be two numbers \"px py\", got \"" +
                     pivot->second + "\"");
    }
  }

  const std::string lower = Lower(text);
  // These are plain substring searches over the whole file: "<text" also catches "<textPath", and
  // a match inside a comment counts as well.
  for (std::string_view banned : {"<text", "<image", "<foreignobject", "<script", "@import"}) {
    if (lower.find(banned) != std::string::npos) {
      throw ArtError(sourceName + ": " + std::string(banned.substr(banned[0] == '<' ? 1 : 0)) +
                     " is not allowed in art sources");
    }
  }
  CheckReferences(text, "href=", lower, sourceName);
  CheckReferences(text, "url(", lower, sourceName);
  return info;
}

SvgInfo ReadSvgInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArtError(path.string() + ": cannot read");
  std::ostringstream text;
  // An empty file leaves the buffer empty and is reported by the parser as having no root element.
  text << in.rdbuf();
  // The view points into a temporary string that lives until this statement ends. SvgInfo holds
  // numbers only, so nothing in the result refers to it afterwards.
  return ParseSvgInfo(text.str(), path.string());
}

}  // namespace farm::art
