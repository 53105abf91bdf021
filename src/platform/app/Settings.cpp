/*
 * JSON texts are flattened into one sorted map of dotted keys, and a second map holds a rule for
 * each of those keys. Load and LoadFromTexts both gather named texts and hand them to Build, which
 * infers rules, lets declarations replace them and then checks the values; the members are
 * replaced only when that succeeds. Override changes one existing value under the same check. The
 * getters only read, and fall back to the caller's default when a key is missing or holds an
 * unsuitable kind. The maps have no lock, so writing must be over before other threads read.
 */
#include "platform/app/Settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/store/JsonText.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

using Json = nlohmann::json;
using ValueMap = std::map<std::string, Json, std::less<>>;
using Rule = Settings::Rule;
using RuleMap = std::map<std::string, Rule, std::less<>>;
using Kind = Rule::Kind;

constexpr const char* kTypesPath = "settings/types.json";

// An asset path as messages show it: the root may be any length.
std::string ShownAssetPath(const std::string& relative) {
  return Shortened(AssetPath(relative), 200);
}

// One input of Build: name becomes the first part of the keys, shownPath appears only in messages,
// and text is still unparsed JSON.
struct SourceFile {
  std::string name;
  std::string shownPath;
  std::string text;
};

// Returns false in every case, so a caller can report and leave in one statement. The message goes
// to the caller's string or, without one, to the log, not to both. Printable covers the whole
// message because it can carry text from files or the command line.
bool Fail(std::string* error, std::string message) {
  message = Printable(message);
  if (error) {
    *error = std::move(message);
  } else {
    LogError(message);
  }
  return false;
}

// Names become key prefixes and file names: letters, digits, '_' and '-'.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Dots and slashes fail here, so a name such as "../x" cannot lead out of the settings folder,
    // and the first dot of a key always ends the file name.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Recurses into nested objects and stores everything else as a leaf; an empty object adds no key.
// After a failure `out` still holds the leaves found so far, so the caller must discard it.
bool Flatten(const Json& object, const std::string& prefix, ValueMap& out, std::string& reason) {
  for (auto& [member, value] : object.items()) {
    if (member.empty()) {
      reason = "empty key under \"" + prefix + "\"";
      return false;
    }
    std::string key = prefix + "." + member;
    if (value.is_object()) {
      if (!Flatten(value, key, out, reason)) return false;
      continue;
    }
    // Member names may themselves contain dots: under "game", both {"a": {"b": 1}} and {"a.b": 2}
    // lead to "game.a.b". emplace refuses the second instead of letting one silently win.
    if (!out.emplace(key, value).second) {
      reason = "key \"" + key + "\" is defined twice";
      return false;
    }
  }
  return true;
}

// The type a key gets from its value in a settings file when types.json does not declare it.
Rule InferredRule(const Json& value) {
  // A null value matches none of the tests and stays Kind::Any. A whole number such as 15 still
  // becomes Number, not Int, so 15.5 is a valid override unless the key is declared as int.
  Rule r;
  if (value.is_number()) r.kind = Kind::Number;
  if (value.is_boolean()) r.kind = Kind::Bool;
  if (value.is_string()) r.kind = Kind::String;
  // The items keep Kind::Any, so an undeclared list may mix kinds, but a single value or null no
  // longer fits the key.
  if (value.is_array()) r.list = true;
  return r;
}

std::string Range(const Rule& r, bool integer) {
  auto number = [integer](double d) {
    // Dumping the double 64 would give "64.0"; going through long long gives "64". Below 9.0e15 a
    // double holds whole numbers exactly and the cast cannot overflow.
    if ((integer || d == std::floor(d)) && std::fabs(d) < 9.0e15) {
      return Json(static_cast<long long>(d)).dump();
    }
    return Json(d).dump();
  };
  // The default bounds of Rule are exactly these values, so the strict comparisons treat them as
  // no bound. With min 0 and the default max the result is " of at least 0".
  bool low = r.min > -1.0e308, high = r.max < 1.0e308;
  if (low && high) return " from " + number(r.min) + " to " + number(r.max);
  if (low) return " of at least " + number(r.min);
  if (high) return " of at most " + number(r.max);
  return {};
}

// Builds the phrase from the inside out: kind, range, list, null. An int rule with items 2, min 16
// and max 16384 gives "a list of 2 integers from 16 to 16384".
std::string DescribeRule(const Rule& r) {
  std::string one;
  switch (r.kind) {
    case Kind::Int:
      one = r.list ? "integers" : "an integer";
      one += Range(r, true);
      break;
    case Kind::Number:
      one = r.list ? "finite numbers" : "a finite number";
      one += Range(r, false);
      break;
    case Kind::Bool:
      one = r.list ? "true or false values" : "true or false";
      break;
    case Kind::String:
      one = r.list ? "texts" : "a text";
      break;
    case Kind::Any:
      one = r.list ? "values" : "any value";
      break;
  }
  if (r.list) {
    one = (r.items >= 0 ? "a list of " + std::to_string(r.items) + " " : "a list of ") + one;
  }
  // A single value of kind Any accepts null anyway, so the suffix would add nothing; the condition
  // mirrors the null test in Fits.
  if (r.nullable && !(r.kind == Kind::Any && !r.list)) one += ", or null";
  return one;
}

bool FitsOne(const Rule& r, const Json& v) {
  switch (r.kind) {
    case Kind::Any:
      return true;
    case Kind::Bool:
      return v.is_boolean();
    case Kind::String:
      return v.is_string();
    case Kind::Int:
    case Kind::Number: {
      if (!v.is_number()) return false;
      double d = v.get<double>();
      // The range is compared as doubles for both numeric kinds; Int then needs the further tests
      // below, since its default bounds are far wider than an int.
      if (!std::isfinite(d) || d < r.min || d > r.max) return false;
      if (r.kind == Kind::Int) {
        // Must come before the signed test, because is_number_integer is also true for unsigned
        // values. Read as int64, 18446744073709551615 would turn into -1 and pass.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT_MAX;
        if (v.is_number_integer()) {
          auto i = v.get<std::int64_t>();
          return i >= INT_MIN && i <= INT_MAX;
        }
        // A number written with a fraction part still counts as an integer when it is whole: 3.0
        // fits, 3.5 does not.
        return d == std::floor(d) && d >= INT_MIN && d <= INT_MAX;
      }
      return true;
    }
  }
  return false;
}

bool Fits(const Rule& r, const Json& v) {
  // Null is settled for the value as a whole before its shape is looked at. `nullable` does not
  // reach into lists: a null item fits only when the kind is Any.
  if (v.is_null()) return r.nullable || (r.kind == Kind::Any && !r.list);
  if (!r.list) return FitsOne(r, v);
  if (!v.is_array()) return false;
  // A negative count means any length, so an empty list fits; items 0 accepts nothing but an empty
  // list.
  if (r.items >= 0 && v.size() != static_cast<size_t>(r.items)) return false;
  for (const Json& item : v) {
    if (!FitsOne(r, item)) return false;
  }
  return true;
}

// How a value is shown in a message: short, whatever it holds.
std::string Shown(const Json& v) {
  if (v.is_string()) return "the text \"" + Shortened(v.get<std::string>()) + "\"";
  // By default dump throws on invalid UTF-8, and the strings in a list may contain it; replace
  // substitutes the bad bytes, so building an error message cannot itself fail that way.
  if (v.is_array()) return Shortened(v.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (v.is_object()) return "an object";
  return Shortened(v.dump());
}

// One entry of types.json.
bool ReadRule(const Json& j, Rule& r, std::string& reason) {
  // Members overwrite the defaults in `r` one at a time, so after a failure `r` is half filled and
  // must not be used.
  if (!j.is_object()) {
    reason = "is not an object";
    return false;
  }
  for (auto& [member, value] : j.items()) {
    if (member == "type") {
      // A "type" that is not a string becomes empty text, which matches no branch and ends in the
      // same error as an unknown type name.
      std::string t = value.is_string() ? value.get<std::string>() : "";
      if (t == "int") {
        r.kind = Kind::Int;
      } else if (t == "number") {
        r.kind = Kind::Number;
      } else if (t == "bool") {
        r.kind = Kind::Bool;
      } else if (t == "string") {
        r.kind = Kind::String;
      } else if (t == "any") {
        r.kind = Kind::Any;
      } else {
        reason = "\"type\" must be int, number, bool, string or any";
        return false;
      }
    } else if (member == "min" || member == "max") {
      if (!value.is_number() || !std::isfinite(value.get<double>())) {
        reason = "\"" + member + "\" must be a finite number";
        return false;
      }
      (member == "min" ? r.min : r.max) = value.get<double>();
    } else if (member == "list" || member == "null") {
      if (!value.is_boolean()) {
        reason = "\"" + member + "\" must be true or false";
        return false;
      }
      (member == "list" ? r.list : r.nullable) = value.get<bool>();
    } else if (member == "items") {
      // Negative and fractional counts are not held as unsigned, so they fail here; the upper
      // limit also keeps the cast to int in range.
      if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 1000) {
        reason = "\"items\" must be a count from 0 to 1000";
        return false;
      }
      r.items = static_cast<int>(value.get<std::uint64_t>());
      r.list = true;
    } else {
      reason = "unknown member \"" + Shortened(member) + "\"";
      return false;
    }
  }
  if (!j.contains("type")) {
    reason = "has no \"type\"";
    return false;
  }
  // Checked after the loop because either bound may be read first. Equal bounds are fine and allow
  // a single value. FitsOne looks at the bounds only for int and number.
  if (r.min > r.max) {
    reason = "\"min\" is larger than \"max\"";
    return false;
  }
  return true;
}

// Works in three passes: flatten and infer, apply declarations, then check. The check comes last
// because a declaration may be stricter or looser than the inferred rule. `out` and `rules` are
// filled along the way, so callers pass fresh maps and drop them on failure. File names must be
// valid and distinct.
bool Build(const std::vector<SourceFile>& files, std::string_view typesText, ValueMap& out,
           RuleMap& rules, std::string* error) {
  JsonReadOptions options;
  options.allowComments = true;
  std::map<std::string, std::string, std::less<>> origin;
  for (const auto& file : files) {
    std::string reason;
    std::optional<Json> doc = ReadJson(file.text, options, &reason);
    if (!doc) return Fail(error, file.shownPath + ": " + reason);
    if (!doc->is_object()) {
      return Fail(error,
                  file.shownPath + ": the top level is " + doc->type_name() + ", not an object");
    }
    ValueMap values;
    if (!Flatten(*doc, file.name, values, reason)) {
      return Fail(error, file.shownPath + ": " + reason);
    }
    for (auto& [key, value] : values) {
      // The rule is inferred before the value is moved out below. Since names are distinct and
      // contain no dot, keys of different files cannot collide, and the emplace cannot drop a
      // value.
      rules[key] = InferredRule(value);
      origin[key] = file.shownPath;
      out.emplace(key, std::move(value));
    }
  }
  if (!typesText.empty()) {
    std::string reason;
    std::optional<Json> doc = ReadJson(typesText, options, &reason);
    if (!doc) return Fail(error, std::string(kTypesPath) + ": " + reason);
    if (!doc->is_object()) {
      return Fail(error, std::string(kTypesPath) + ": the top level is " + doc->type_name() +
                             ", not an object of setting keys");
    }
    for (auto& [key, declaration] : doc->items()) {
      auto it = out.find(key);
      // A declaration without a matching setting stops the load, so a misspelled key is reported
      // rather than having no effect.
      if (it == out.end()) {
        return Fail(error,
                    std::string(kTypesPath) + ": \"" + Shortened(key) + "\" names no setting");
      }
      // Starts from the defaults, not from the inferred rule, so a declaration must state the list
      // itself: {"type": "int"} for a key holding [1, 2] is read without error but fails the check
      // below.
      Rule rule;
      if (!ReadRule(declaration, rule, reason)) {
        return Fail(error, std::string(kTypesPath) + ": \"" + key + "\" " + reason);
      }
      rules[key] = rule;
    }
  }
  for (auto& [key, value] : out) {
    // The first pass gave each key in `out` a rule, so this lookup finds one and inserts nothing.
    const Rule& rule = rules[key];
    if (!Fits(rule, value)) {
      return Fail(error, origin[key] + ": " + key + " must be " + DescribeRule(rule) + ", got " +
                             Shown(value));
    }
  }
  return true;
}

// JSON quoting escapes quotes and control characters; invalid UTF-8 is replaced, since dump would
// otherwise throw on it.
std::string Quoted(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Settings& Settings::Instance() {
  static Settings settings;
  return settings;
}

bool Settings::Load(std::string* error) {
  const std::string indexPath = "settings/index.json";
  auto indexText = ReadAssetFile(indexPath);
  if (!indexText) return Fail(error, ShownAssetPath(indexPath) + ": cannot be read");
  JsonReadOptions options;
  options.allowComments = true;
  std::string reason;
  std::optional<Json> indexDoc = ReadJson(*indexText, options, &reason);
  if (!indexDoc) return Fail(error, ShownAssetPath(indexPath) + ": " + reason);
  const Json& index = *indexDoc;
  if (!index.is_array()) {
    return Fail(error, ShownAssetPath(indexPath) + ": expected an array of names, found " +
                           index.type_name());
  }
  std::vector<SourceFile> files;
  for (size_t i = 0; i < index.size(); ++i) {
    const Json& entry = index[i];
    // The name must be checked before it is built into a path further down.
    if (!entry.is_string() || !IsValidName(entry.get<std::string>())) {
      return Fail(error, ShownAssetPath(indexPath) + ": entry " + std::to_string(i) + " (" +
                             Shown(entry) + ") is not a name of letters, digits, '_' or '-'");
    }
    std::string name = entry.get<std::string>();
    if (name == "types") {
      return Fail(error, ShownAssetPath(indexPath) +
                             ": \"types\" is the file of setting types, not a settings file");
    }
    // Build relies on distinct names: a repeated file would bring the same keys again, and its
    // emplace would ignore the later values.
    for (const auto& f : files) {
      if (f.name == name)
        return Fail(error, ShownAssetPath(indexPath) + ": \"" + name + "\" is listed twice");
    }
    std::string rel = "settings/" + name + ".json";
    auto text = ReadAssetFile(rel);
    if (!text) return Fail(error, ShownAssetPath(rel) + ": cannot be read");
    files.push_back({name, ShownAssetPath(rel), std::move(*text)});
  }
  std::string typesText;
  // When the read fails, typesText stays empty, and Build takes that as no declarations.
  if (auto types = ReadAssetFile(kTypesPath)) typesText = std::move(*types);
  ValueMap values;
  RuleMap rules;
  // Build fills local maps, and the members are assigned only after it succeeds, so a failed
  // reload leaves the old settings in use. A successful one also discards earlier overrides.
  if (!Build(files, typesText, values, rules, error)) return false;
  values_ = std::move(values);
  rules_ = std::move(rules);
  return true;
}

// Applies the same name checks as Load, with paths made up for messages. Declarations come in
// typesText, so an entry named "types" is treated as ordinary settings.
bool Settings::LoadFromTexts(const std::vector<std::pair<std::string, std::string>>& texts,
                             std::string* error, std::string_view typesText) {
  std::vector<SourceFile> files;
  for (const auto& [name, text] : texts) {
    if (!IsValidName(name)) return Fail(error, "invalid settings name " + Quoted(name));
    for (const auto& f : files) {
      if (f.name == name) return Fail(error, "settings name " + Quoted(name) + " given twice");
    }
    files.push_back({name, "settings/" + name + ".json", text});
  }
  ValueMap values;
  RuleMap rules;
  if (!Build(files, typesText, values, rules, error)) return false;
  values_ = std::move(values);
  rules_ = std::move(rules);
  return true;
}

// Afterwards the getters return their defaults and Override reports each key as unknown, until the
// next load.
void Settings::Clear() {
  values_.clear();
  rules_.clear();
}

std::string Settings::Allowed(std::string_view key) const {
  // The maps compare with std::less<>, so a string_view is looked up without building a
  // std::string.
  auto it = rules_.find(key);
  return it == rules_.end() ? std::string() : DescribeRule(it->second);
}

bool Settings::Override(std::string_view assignment, std::string* error) {
  // Only the first '=' splits, so "game.link=a=b" sets the text "a=b".
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    return Fail(error, "--set expects KEY=VALUE, got " + Quoted(Shortened(assignment)));
  }
  std::string_view key = assignment.substr(0, eq);
  std::string_view text = assignment.substr(eq + 1);
  auto it = values_.find(key);
  // Override never adds a key; it can only replace the value of one that was loaded.
  if (it == values_.end()) return Fail(error, "--set: unknown setting " + Quoted(Shortened(key)));
  auto ruleIt = rules_.find(key);
  const Rule rule = ruleIt == rules_.end() ? InferredRule(it->second) : ruleIt->second;

  Json value;
  std::string reason;
  if (rule.kind == Kind::String && !rule.list) {
    // A text is taken as given; a quoted JSON string is decoded; null only where allowed.
    std::optional<Json> parsed;
    // Other text is not parsed at all, so 5 stays the text "5". Unless the rule is nullable, null
    // likewise stays the text "null".
    if (!text.empty() && (text.front() == '"' || (rule.nullable && text == "null"))) {
      parsed = ReadJson(text);
    }
    // Text that opens with a quote but does not parse, such as "abc without the closing quote, is
    // kept as typed, quote included.
    value = parsed && (parsed->is_string() || parsed->is_null()) ? std::move(*parsed)
                                                                 : Json(std::string(text));
  } else if (std::optional<Json> parsed = ReadJson(text, {}, &reason)) {
    // Any valid JSON gets this far; whether it suits the key is left to Fits, so 5 for a bool
    // setting parses here and is refused there.
    value = std::move(*parsed);
  } else if (rule.kind == Kind::Any && !rule.list) {
    // Lets a word be given without JSON quotes when the key accepts any value.
    value = std::string(text);
  } else {
    // Depends on the wording of ReadJson's reason. If that wording changes, the message shows the
    // given text instead.
    bool tooLarge = reason.find("too large") != std::string::npos;
    return Fail(error, "--set " + Shortened(key) + ": " + std::string(key) + " must be " +
                           DescribeRule(rule) + ", got " +
                           (tooLarge ? "a number too large" : Shown(Json(std::string(text)))));
  }
  if (!Fits(rule, value)) {
    return Fail(error, "--set " + Shortened(key) + ": " + std::string(key) + " must be " +
                           DescribeRule(rule) + ", got " + Shown(value));
  }
  // Reached only after the check, so a refused override leaves the old value. The rule stays as it
  // was and governs later overrides too.
  it->second = std::move(value);
  return true;
}

bool Settings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

// The pointer refers to the stored value itself. Overriding the same key changes what it points
// to; a successful load or Clear leaves it dangling.
const nlohmann::json* Settings::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  const Json* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (v->is_string()) return v->get<std::string>();
  // 15 gives "15" and true gives "true"; null and lists fall through to the default.
  if (v->is_number() || v->is_boolean()) return v->dump();
  return std::string(defaultValue);
}

// Values beyond the int range are clamped, not refused: 3000000000 gives 2147483647. Such values
// can occur because undeclared numbers have no int check.
int Settings::GetInt(std::string_view key, int defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_number()) return defaultValue;
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  // Unsigned values are handled first, as in FitsOne, because they also answer true to
  // is_number_integer.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMax) ? std::numeric_limits<int>::max()
                                                : static_cast<int>(u);
  }
  if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    if (i < kMin) return std::numeric_limits<int>::min();
    if (i > kMax) return std::numeric_limits<int>::max();
    return static_cast<int>(i);
  }
  double d = v->get<double>();
  if (std::isnan(d)) return defaultValue;
  // The limits must be tested before the cast, since converting an out-of-range double to int is
  // undefined. In range the cast drops the fraction: -2.7 gives -2.
  if (d <= kMin) return std::numeric_limits<int>::min();
  if (d >= kMax) return std::numeric_limits<int>::max();
  return static_cast<int>(d);
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_number()) return defaultValue;
  double d = v->get<double>();
  if (std::isnan(d)) return defaultValue;
  constexpr double kMax = std::numeric_limits<float>::max();
  // Clamped before narrowing because a double outside the float range has no defined conversion;
  // 1e300 becomes the largest float.
  return static_cast<float>(std::clamp(d, -kMax, kMax));
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  const Json* v = Find(key);
  // No conversion takes place: the number 1 or the text "true" gives the default.
  if (!v || !v->is_boolean()) return defaultValue;
  return v->get<bool>();
}

std::vector<std::string> Settings::GetStringList(
    std::string_view key, const std::vector<std::string>& defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_array()) return defaultValue;
  std::vector<std::string> out;
  for (const auto& item : *v) {
    // One item of another kind discards the whole list rather than just that item. An empty array
    // is a valid result and does not bring in the default.
    if (!item.is_string()) return defaultValue;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> Settings::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

}  // namespace platform
