/*
 * Turns JSON into component field values and back: vectors, rotations, colours, object references
 * and lists of event calls. LoadFields hands each JSON value to its field's own loader, which
 * reports a bad value to the LoadContext under a JSON pointer. References and event targets are
 * written as paths. ResolveScenePath looks such a path up through one process-wide resolver, which
 * has to be installed first, and AssignReference then picks the object or component that fits the
 * slot. Event calls are bound to a method and given a typed argument through the callback passed
 * to ctx.Ref, and InvokeEntry later runs the bound result.
 */
#include "platform/core/Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

std::string JsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    // The JSON library stores non-negative whole numbers as unsigned and negative ones as signed,
    // so both kinds share one name.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

std::string ExpectedGot(std::string_view what, const json& j) {
  std::string message = "expected ";
  message += what;
  message += ", got ";
  message += JsonTypeName(j);
  return message;
}

// Tells whether get<int> would keep the value. 2147483647 fits and 2147483648 does not; 3.0 is
// stored as a float and is refused too.
bool FitsInt(const json& j) {
  // Unsigned values are compared as unsigned first, because one above the int64 range would turn
  // negative if read as int64_t and could pass the check below.
  if (j.is_number_unsigned()) {
    return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  if (!j.is_number_integer()) return false;
  auto v = j.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Accepts integers as well as fractions. 1e39 is a finite double but lies above the largest float
// (about 3.4e38), so it is refused before any narrowing.
bool FitsFloat(const json& j) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

std::string OutOfRange(const json& j, std::string_view range) {
  std::string text = j.dump();
  if (text.size() > 40) text = text.substr(0, 40) + "…";
  std::string message = j.is_number_integer() ? "the integer " : "the number ";
  message += text;
  message += " is out of range (";
  message += range;
  message += ")";
  return message;
}

// Escapes one key for use inside a JSON pointer, where '/' separates the steps and '~' starts an
// escape. "a/b~c" becomes "a~1b~0c"; a single pass keeps the '~' it adds from being escaped again.
std::string EscapeJsonPointer(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
// Reads n floats from a list of exactly n numbers, or from an object whose keys are among the
// first n of `keys`. Keys left out of an object keep what `out` already held, so callers fill it
// with defaults first. On failure `out` may be half written, so callers pass a scratch array and
// copy it over only on success.
bool ReadFloats(const json& j, float* out, size_t n, const char* const* keys) {
  if (j.is_array()) {
    if (j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!FitsFloat(j[i])) return false;
      out[i] = j[i].get<float>();
    }
    return true;
  }
  if (j.is_object()) {
    for (size_t i = 0; i < n; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;
      if (!FitsFloat(*it)) return false;
      out[i] = it->get<float>();
    }
    // A second pass over the object's own keys catches misspelt or surplus ones, which the lookup
    // by known name would pass over.
    for (auto& [k, v] : j.items()) {
      bool known = false;
      for (size_t i = 0; i < n; ++i) known = known || k == keys[i];
      if (!known) return false;
    }
    return true;
  }
  return false;
}
// One table serves two, three and four floats because only the first n names count: "z" is an
// unknown key for a Vector2 and "w" for a Vector3.
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};
}  // namespace

void FieldTraits<Vector2>::Load(Vector2& v, const json& j, LoadContext& ctx,
                                const std::string& ptr) {
  // Starting from the current value lets {"x": 5} change (1, 2) to (5, 2), and a refused value
  // leaves v as it was.
  float f[2] = {v.x, v.y};
  if (!ReadFloats(j, f, 2, kXyzw)) return ctx.Error(ptr, "expected [x, y]");
  v = {f[0], f[1]};
}

void FieldTraits<Vector3>::Load(Vector3& v, const json& j, LoadContext& ctx,
                                const std::string& ptr) {
  // A two-number list sets z to 0, while an object with just x and y keeps the current z. If
  // either number does not fit, the list goes on to ReadFloats, which refuses its length and so
  // reports the error.
  if (j.is_array() && j.size() == 2 && FitsFloat(j[0]) && FitsFloat(j[1])) {
    v = {j[0].get<float>(), j[1].get<float>(), 0};
    return;
  }
  float f[3] = {v.x, v.y, v.z};
  if (!ReadFloats(j, f, 3, kXyzw)) return ctx.Error(ptr, "expected [x, y, z]");
  v = {f[0], f[1], f[2]};
}

void FieldTraits<Quaternion>::Load(Quaternion& v, const json& j, LoadContext& ctx,
                                   const std::string& ptr) {
  if (j.is_number()) {
    if (!FitsFloat(j)) return ctx.Error(ptr, OutOfRange(j, "a float"));
    v = Quaternion::Euler(0, 0, j.get<float>());
    return;
  }
  if (j.is_array() && j.size() == 3) {
    float f[3];
    if (!ReadFloats(j, f, 3, kXyzw)) return ctx.Error(ptr, "expected Euler degrees [x, y, z]");
    v = Quaternion::Euler(f[0], f[1], f[2]);
    return;
  }
  // Missing parts come from the identity rotation, not from the current value, so parts of two
  // rotations never mix.
  float f[4] = {0, 0, 0, 1};
  // The object test keeps out a four-number list, which ReadFloats alone would accept as x, y, z,
  // w.
  if (!j.is_object() || !ReadFloats(j, f, 4, kXyzw)) {
    return ctx.Error(ptr, "expected Euler degrees [x, y, z], a z angle, or {x, y, z, w}");
  }
  // Normalizing lets a file give unscaled parts: {"z": 1} keeps w = 1 and becomes about (0, 0,
  // 0.707, 0.707), a quarter turn about z.
  v = Quaternion{f[0], f[1], f[2], f[3]}.Normalized();
}

// Writes the three-angle list that Load accepts. The angles may differ from those in the scene
// file, since one rotation has many Euler forms.
json FieldTraits<Quaternion>::Dump(const Quaternion& v) {
  Vector3 e = v.EulerAngles();
  return json::array({e.x, e.y, e.z});
}

void FieldTraits<Color>::Load(Color& v, const json& j, LoadContext& ctx, const std::string& ptr) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = false;
    // The length is tested first because "%02x" also accepts a single digit: "#12345" would scan
    // as 12, 34, 5. "#FF8000" gives about (1, 0.5, 0) with alpha left at 255, which is 1.
    if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3;
    if (s.size() == 9 && s[0] == '#') {
      ok = std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
    }
    if (!ok) return ctx.Error(ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  // Red, green and blue default to the current colour but alpha to 1, so an object without "a"
  // makes the colour opaque.
  float f[4] = {v.r, v.g, v.b, 1};
  // Three-number lists need their own branch, as ReadFloats insists on the exact count.
  if (j.is_array() && j.size() == 3) {
    if (!ReadFloats(j, f, 3, kRgba)) return ctx.Error(ptr, "expected [r, g, b, a]");
    v = {f[0], f[1], f[2], 1};
    return;
  }
  if (!ReadFloats(j, f, 4, kRgba)) return ctx.Error(ptr, "expected [r, g, b, a]");
  v = {f[0], f[1], f[2], f[3]};
}

namespace {
// A function-local static is built on first use, so a resolver can be installed even while other
// static objects are still being initialised.
std::function<GameObject*(std::string_view, GameObject*)>& Resolver() {
  static std::function<GameObject*(std::string_view, GameObject*)> resolver;
  return resolver;
}
}  // namespace

// Null means either that no resolver is installed or that the resolver found nothing; the caller
// cannot tell which.
GameObject* ResolveScenePath(std::string_view path, GameObject* base) {
  return Resolver() ? Resolver()(path, base) : nullptr;
}
void SetScenePathResolver(std::function<GameObject*(std::string_view, GameObject*)> resolver) {
  Resolver() = std::move(resolver);
}

// Points `slot` at `target` or one of its components and returns an empty string, or returns the
// error text and leaves `slot` alone. `cast` gives null for an object of the wrong kind, and
// `target` must not be null. With an empty typeName the GameObject is tried first, then its
// components in order.
std::string AssignReference(Handle<Object>& slot, GameObject* target, std::string_view typeName,
                            const std::function<Object*(Object*)>& cast,
                            const std::type_info& wanted) {
  auto& reg = TypeRegistry::Instance();
  if (typeName.empty() || typeName == "GameObject") {
    if (Object* o = cast(target)) {
      slot = Handle<Object>(o);
      return {};
    }
    if (typeName == "GameObject") return "'" + target->Path() + "' is not a " + TypeNameOf(wanted);
  }
  if (typeName == "Transform") {
    if (Object* o = cast(&target->GetTransform())) {
      slot = Handle<Object>(o);
      return {};
    }
    return "a Transform is not a " + TypeNameOf(wanted);
  }
  // "Type:N" names the N-th (from 0) component of that type on the object.
  int wantedIndex = 0;
  // Keeps the name with its ":N" for the last error message, since typeName is cut at the colon
  // below.
  std::string_view fullName = typeName;
  if (auto colon = typeName.find(':'); colon != std::string_view::npos) {
    std::string digits(typeName.substr(colon + 1));
    char* end = nullptr;
    long n = std::strtol(digits.c_str(), &end, 10);
    // strtol yields 0 for empty text and stops at the first stray character, so "Hole:" and
    // "Hole:2x" need these tests. A number too big for long comes back as its limit and fails the
    // 1000 bound.
    if (digits.empty() || *end != '\0' || n < 0 || n > 1000) {
      return "bad component index in '" + std::string(typeName) + "'";
    }
    wantedIndex = static_cast<int>(n);
    typeName = typeName.substr(0, colon);
  }
  // The name can be empty here even if an index was given: ":1" means the second component of
  // whatever type fits the slot.
  bool typeExists = typeName.empty() || reg.Find(typeName);
  if (!typeExists) return "unknown component type '" + std::string(typeName) + "'";
  int seen = 0;
  for (auto& c : target->Components()) {
    if (!typeName.empty()) {
      const TypeInfo* t = reg.Of(*c);
      if (!t || !t->IsA(typeName)) continue;
    }
    if (Object* o = cast(c.get())) {
      // Only components that pass both the type test and the cast are counted. For "Hole:1" the
      // first match sees 0 < 1 and is skipped, and the second is taken.
      if (seen++ < wantedIndex) continue;
      slot = Handle<Object>(o);
      return {};
    }
  }
  return "'" + target->Path() + "' has no " +
         (typeName.empty() ? TypeNameOf(wanted) : std::string(fullName)) + " component";
}

// Writes the notation that references are read from, a path for an object and "path#Type" for a
// component. Null gives JSON null.
json DumpReference(const Object* o) {
  if (!o) return nullptr;
  if (auto* g = dynamic_cast<const GameObject*>(o)) return g->Path();
  if (auto* c = dynamic_cast<const Component*>(o)) {
    return c->GetGameObject()->Path() + "#" + c->TypeName();
  }
  return nullptr;
}

// Null both when the Value holds some other kind and when its handle no longer leads to an object.
Object* ObjectFromValue(const Value& v) {
  if (auto* h = std::get_if<Handle<Object>>(&v)) return h->Get();
  return nullptr;
}

namespace {
// Turns the raw JSON argument into the kind the bound method takes, so e.Resolved must already be
// set. Returns an empty string on success.
std::string ConvertArgument(EventEntry& e, GameObject* base) {
  static const json none;
  const json& raw = e.RawArgument ? *e.RawArgument : none;
  // A missing "arg" and an explicit null count the same: no fixed argument, so InvokeEntry decides
  // what the method receives.
  if (raw.is_null()) {
    e.HasArgument = false;
    return {};
  }
  e.HasArgument = true;
  switch (e.Resolved->arg) {
    case ArgKind::None:
      return "method '" + e.Method + "' takes no argument";
    case ArgKind::Bool:
      if (!raw.is_boolean()) return "argument of '" + e.Method + "' must be a boolean";
      e.Argument = raw.get<bool>();
      return {};
    case ArgKind::Int:
      if (FitsInt(raw)) {
        e.Argument = raw.get<int>();
        return {};
      }
      return "argument of '" + e.Method + "' must be an integer from -2147483648 to 2147483647";
    case ArgKind::Float:
      if (!FitsFloat(raw)) return "argument of '" + e.Method + "' must be a number (a float)";
      e.Argument = raw.get<float>();
      return {};
    case ArgKind::String:
      if (!raw.is_string()) return "argument of '" + e.Method + "' must be a string";
      e.Argument = raw.get<std::string>();
      return {};
    case ArgKind::Vector3: {
      Vector3 v;
      std::vector<LoadError> errs;
      // A private context catches the Vector3 loader's own message, so that the error returned can
      // name the method instead.
      LoadContext tmp;
      tmp.errors = &errs;
      FieldTraits<Vector3>::Load(v, raw, tmp, "");
      if (!errs.empty()) return "argument of '" + e.Method + "' must be [x, y, z]";
      e.Argument = v;
      return {};
    }
    case ArgKind::Object: {
      if (!raw.is_string()) return "argument of '" + e.Method + "' must be an object path";
      std::string path = raw.get<std::string>();
      std::string type;
      if (auto hash = path.find('#'); hash != std::string::npos) {
        type = path.substr(hash + 1);
        path.resize(hash);
      }
      // "#Type" with no path means a component on the object that holds the call; other paths go
      // through the resolver.
      GameObject* g = path.empty() && !type.empty() ? base : ResolveScenePath(path, base);
      if (!g) return "argument path '" + path + "' names no object";
      Handle<Object> h;
      std::string err = AssignReference(
          h, g, type, [](Object* o) { return o; }, typeid(Object));
      if (!err.empty()) return err;
      e.Argument = h;
      return {};
    }
    case ArgKind::Pointer:
      return "a pointer record cannot be written in a scene file";
  }
  return {};
}
}  // namespace

void LoadEventEntries(std::vector<EventEntry>& entries, const json& j, LoadContext& ctx,
                      const std::string& ptr) {
  if (!j.is_array()) return ctx.Error(ptr, "expected a list of calls, got " + JsonTypeName(j));
  entries.clear();
  // Sized once, before the loop, because the callbacks below keep pointers to elements. The list
  // must not be resized before they have run. A malformed call keeps its place as an unbound
  // entry, which InvokeEntry skips.
  entries.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const json& e = j[i];
    std::string p = ptr + "/" + std::to_string(i);
    if (!e.is_object()) {
      ctx.Error(p, "expected {\"target\", \"method\"}");
      continue;
    }
    for (auto& [k, v] : e.items()) {
      if (k != "target" && k != "method" && k != "arg" && k != "delay") {
        ctx.Error(p + "/" + k, "unknown key of a call (target, method, arg, delay)");
      }
    }
    auto t = e.find("target");
    auto m = e.find("method");
    if (t == e.end() || !t->is_string()) {
      ctx.Error(p + "/target", "a call needs a target path");
      continue;
    }
    if (m == e.end() || !m->is_string()) {
      ctx.Error(p + "/method", "a call needs a method name");
      continue;
    }
    EventEntry& entry = entries[i];
    entry.Method = m->get<std::string>();
    // The argument is kept as raw JSON because its type depends on the method, which is unknown
    // until the target has been found.
    if (auto a = e.find("arg"); a != e.end()) entry.RawArgument = std::make_shared<const json>(*a);
    if (auto d = e.find("delay"); d != e.end()) {
      if (!FitsFloat(*d)) {
        ctx.Error(p + "/delay", "expected seconds");
      } else {
        entry.Delay = d->get<float>();
      }
    }
    EventEntry* slot = &entry;
    GameObject* base = ctx.object;
    ctx.Ref(t->get<std::string>(), p + "/target",
            [slot, base](GameObject* target, std::string_view typeName) -> std::string {
              auto& reg = TypeRegistry::Instance();
              // Without a type name, a GameObject method wins over a component method of the same
              // name; otherwise the first component in order that has the method is bound.
              // "#GameObject" rules the components out.
              if (typeName.empty() || typeName == "GameObject") {
                if (auto* mi = reg.GameObjectType().FindMethod(slot->Method)) {
                  slot->Target = Handle<Object>(target);
                  slot->Resolved = mi;
                }
              }
              if (!slot->Resolved && typeName != "GameObject") {
                if (typeName.empty() || typeName == "Transform") {
                  // fall through to the component search
                } else if (!reg.Find(typeName)) {
                  return "unknown component type '" + std::string(typeName) + "'";
                }
                for (auto& c : target->Components()) {
                  const TypeInfo* ti = reg.Of(*c);
                  if (!ti) continue;
                  if (!typeName.empty() && !ti->IsA(typeName)) continue;
                  if (auto* mi = ti->FindMethod(slot->Method)) {
                    slot->Target = Handle<Object>(c.get());
                    slot->Resolved = mi;
                    break;
                  }
                }
              }
              if (!slot->Resolved) {
                return "no method '" + slot->Method + "' on '" + target->Path() +
                       (typeName.empty() ? "" : "#" + std::string(typeName)) + "'";
              }
              return ConvertArgument(*slot, base);
            });
  }
}

json DumpEventEntries(const std::vector<EventEntry>& entries) {
  json out = json::array();
  for (auto& e : entries) {
    json j;
    j["target"] = DumpReference(e.Target.Get());
    j["method"] = e.Method;
    if (e.HasArgument) {
      std::visit(
          [&j](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time because each alternative of the Value needs
            // its own conversion. Kinds that match no branch write no "arg" at all.
            if constexpr (std::is_same_v<V, Handle<Object>>) {
              j["arg"] = DumpReference(v.Get());
            } else if constexpr (std::is_same_v<V, Vector3>) {
              j["arg"] = json::array({v.x, v.y, v.z});
            } else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> ||
                                 std::is_same_v<V, float> || std::is_same_v<V, std::string>) {
              j["arg"] = v;
            }
          },
          e.Argument);
    }
    if (e.Delay != 0) j["delay"] = e.Delay;
    out.push_back(std::move(j));
  }
  return out;
}

// Copies the calls, then redirects targets and object arguments that have a counterpart in the
// copy. A call to an object being copied along ends up on its copy, while one to an object outside
// keeps the original target.
void CopyEventEntries(const std::vector<EventEntry>& s, std::vector<EventEntry>& d,
                      CopyContext& ctx) {
  d = s;
  for (auto& e : d) {
    if (Object* o = ctx.Remap(e.Target.Id())) e.Target = Handle<Object>(o);
    if (auto* h = std::get_if<Handle<Object>>(&e.Argument)) {
      if (Object* o = ctx.Remap(h->Id())) *h = Handle<Object>(o);
    }
  }
}

// Goes by the keys in the JSON, so a field the file does not mention keeps its value. `self` must
// be an object of the type that `fields` describes, because the loaders get it as a bare pointer.
void LoadFields(const std::vector<FieldInfo>& fields, void* self, const json& j, LoadContext& ctx,
                const std::string& ptr, bool allowUnknown) {
  for (auto& [key, value] : j.items()) {
    const FieldInfo* f = nullptr;
    for (auto& fi : fields) {
      if (fi.name == key) {
        f = &fi;
        break;
      }
    }
    if (!f) {
      if (!allowUnknown) ctx.Error(ptr + "/" + key, "unknown field '" + key + "'");
      continue;
    }
    f->load(self, value, ctx, ptr + "/" + key);
  }
}

json DumpFields(const std::vector<FieldInfo>& fields, const void* self) {
  // Starts as an object so that a type without fields dumps as {} and not as null.
  json out = json::object();
  for (auto& f : fields) out[f.name] = f.dump(self);
  return out;
}

void CheckFields(const std::vector<FieldInfo>& fields, const void* self, LoadContext& ctx,
                 const std::string& ptr) {
  for (auto& f : fields) {
    if (f.check) f.check(self, f, ctx, ptr + "/" + EscapeJsonPointer(f.name));
  }
}

// Runs the field checks after loading and adds only findings at places without an error yet. A
// field whose value failed to load would otherwise be reported twice, once as malformed and once
// as unset. `errors` must therefore already hold the load errors.
void CheckLoadedComponent(const TypeInfo& type, const Component& c, const std::string& file,
                          const std::string& ptr, std::vector<LoadError>& errors) {
  std::vector<LoadError> gaps;
  LoadContext ctx;
  ctx.file = file;
  ctx.errors = &gaps;
  CheckFields(type.fields, &c, ctx, ptr);
  for (auto& gap : gaps) {
    bool reported = std::any_of(errors.begin(), errors.end(), [&gap](const LoadError& e) {
      return e.file == gap.file && e.pointer == gap.pointer;
    });
    if (!reported) errors.push_back(std::move(gap));
  }
}

// `detail` is joined on directly, so it has to bring its own leading space or punctuation.
std::string FieldGapText(const FieldInfo& f, std::string_view detail) {
  std::string text = "field '" + f.name + "' (" + f.typeName + ")";
  text += detail;
  return text;
}

// A required field with minLength 2 gives "(required, at least 2)"; a field with neither gives an
// empty string, without brackets.
std::string FieldInfo::FlagsText() const {
  std::string flags;
  if (required) flags = "required";
  if (minLength > 0)
    flags += (flags.empty() ? "" : ", ") + ("at least " + std::to_string(minLength));
  return flags.empty() ? flags : "(" + flags + ")";
}

namespace detail {
void InvokeEntry(const EventEntry& entry, const Value& eventArg) {
  if (!entry.Resolved) return;
  Object* target = entry.Target.Get();
  if (!target) return;
  // An argument written in the scene file wins over the one the event passes. A method that takes
  // none gets an empty value, whatever the event sent.
  Value arg = entry.HasArgument                      ? entry.Argument
              : entry.Resolved->arg == ArgKind::None ? Value(std::monostate{})
                                                     : eventArg;
  // Everything is captured by value because a delayed call can run after the entry itself is gone.
  // The target is looked up again through its handle, as it may have been destroyed during the
  // delay.
  auto call = [method = entry.Resolved, handle = entry.Target, arg]() {
    Object* t = handle.Get();
    if (!t) return;
    Engine::Guard(t, method->name.c_str(), [&] { method->invoke(*t, arg); });
  };
  // With no current scene there is nothing to time the delay, so the call runs at once.
  if (entry.Delay > 0 && Scene::Current()) {
    Scene::Current()->After(entry.Delay, call);
  } else {
    call();
  }
}
}  // namespace detail

}  // namespace platform
