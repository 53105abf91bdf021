/*
 * Maps C++ fields, enumerations, records, events and methods to type-erased descriptions that JSON
 * loading, dumping, copying and calls by name can use. A type's Describe fills a Schema; its Field
 * picks the FieldTraits of the member's type and wraps them in lambdas taking void pointers, and
 * its Method does the same through ArgTraits. Composite traits recurse into the traits of their
 * parts, passing along the context and a growing JSON pointer. References go through a callback
 * given to the load context, so gaps are looked for in a separate check pass, driven by the marks
 * that FieldOptions sets.
 */
#pragma once
#include <cmath>
#include <concepts>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/SchemaFwd.h"

namespace platform {

using nlohmann::json;

// Names of an enumeration's values, so scene files may write "Farm" instead of 3.
template <typename E>
struct EnumNames {
  // Made on first use: the registrations run from static initialisers of other files, in no
  // set order.
  static std::vector<std::pair<std::string, int>>& Names() {
    // One list per enumeration type, since each E instantiates its own static. Order matters:
    // lookups scan from the front and stop at the first match.
    static std::vector<std::pair<std::string, int>> names;
    return names;
  }
};
template <typename E>
bool RegisterEnumNames(std::vector<std::pair<std::string, int>> names) {
  // Replaces the whole list, so a second registration for the same E drops the names of the first.
  // The constant result lets the call serve as the initialiser of a static variable.
  EnumNames<E>::Names() = std::move(names);
  return true;
}
template <typename E>
std::string EnumName(E value) {
  // If two names share a value, the one registered first is returned; both still load, as loading
  // searches by name.
  for (auto& [n, v] : EnumNames<E>::Names()) {
    if (v == static_cast<int>(value)) return n;
  }
  return std::to_string(static_cast<int>(value));
}

std::string JsonTypeName(const json& j);
// "expected <what>, got <the JSON type of j>"
std::string ExpectedGot(std::string_view what, const json& j);
// A key as one JSON pointer segment ("~" and "/" escaped).
std::string EscapeJsonPointer(std::string_view key);

// CHECK and GET are expressions written in terms of Load's parameter j. A value of the wrong JSON
// type is reported and v keeps what it held before, so a default set by the constructor survives a
// bad entry.
#define FARM_SIMPLE_FIELD(V, NAME, CHECK, GET)                                        \
  template <>                                                                         \
  struct FieldTraits<V> {                                                             \
    static std::string TypeName() { return NAME; }                                    \
    static void Load(V& v, const json& j, LoadContext& ctx, const std::string& ptr) { \
      if (!(CHECK)) {                                                                 \
        ctx.Error(ptr, ExpectedGot(NAME, j));                                         \
        return;                                                                       \
      }                                                                               \
      v = GET;                                                                        \
    }                                                                                 \
    static json Dump(const V& v) { return v; }                                        \
    static void Copy(const V& s, V& d, CopyContext&) { d = s; }                       \
  };

FARM_SIMPLE_FIELD(bool, "bool", j.is_boolean(), j.get<bool>())
FARM_SIMPLE_FIELD(std::string, "string", j.is_string(), j.get<std::string>())
#undef FARM_SIMPLE_FIELD

// Whether a JSON integer fits an int, and a JSON number a float.
bool FitsInt(const json& j);
bool FitsFloat(const json& j);
// "the integer 4294967296 is out of range (-2147483648 to 2147483647)"
std::string OutOfRange(const json& j, std::string_view range);

// Like the macro above with a second test. CHECK has to come before FITS, because FITS reads j as
// a number and is only meaningful once the type is known. Either failure returns before the
// assignment and leaves v as it was.
#define FARM_NUMBER_FIELD(V, NAME, CHECK, FITS, RANGE)                                \
  template <>                                                                         \
  struct FieldTraits<V> {                                                             \
    static std::string TypeName() { return NAME; }                                    \
    static void Load(V& v, const json& j, LoadContext& ctx, const std::string& ptr) { \
      if (!(CHECK)) return ctx.Error(ptr, ExpectedGot(NAME, j));                      \
      if (!(FITS)) return ctx.Error(ptr, OutOfRange(j, RANGE));                       \
      v = j.get<V>();                                                                 \
    }                                                                                 \
    static json Dump(const V& v) { return v; }                                        \
    static void Copy(const V& s, V& d, CopyContext&) { d = s; }                       \
  };

// The int check accepts JSON integers only, so 3.0 is refused for an int field, while the float
// and double checks take any JSON number and load 3 as 3.0.
FARM_NUMBER_FIELD(int, "int", j.is_number_integer(), FitsInt(j), "-2147483648 to 2147483647")
FARM_NUMBER_FIELD(float, "float", j.is_number(), FitsFloat(j), "a float")
FARM_NUMBER_FIELD(double, "float", j.is_number(), std::isfinite(j.get<double>()), "a double")
#undef FARM_NUMBER_FIELD

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string TypeName() { return "enum"; }
  static void Load(E& v, const json& j, LoadContext& ctx, const std::string& ptr) {
    // An integer is taken as the enumerator's value directly, without consulting the registered
    // names; only the int range is checked. A string has to equal a registered name exactly,
    // including case. On any error v keeps its old value.
    if (j.is_number_integer()) {
      if (!FitsInt(j)) return ctx.Error(ptr, OutOfRange(j, "-2147483648 to 2147483647"));
      v = static_cast<E>(j.get<int>());
      return;
    }
    if (j.is_string()) {
      for (auto& [n, val] : EnumNames<E>::Names()) {
        if (n == j.get<std::string>()) {
          v = static_cast<E>(val);
          return;
        }
      }
      ctx.Error(ptr, "unknown enumeration value \"" + j.get<std::string>() + "\"");
      return;
    }
    ctx.Error(ptr, "expected an enumeration name or integer, got " + JsonTypeName(j));
  }
  static json Dump(const E& v) { return EnumName(v); }
  static void Copy(const E& s, E& d, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vector2> {
  static std::string TypeName() { return "vector2"; }
  static void Load(Vector2& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const Vector2& v) { return json::array({v.x, v.y}); }
  static void Copy(const Vector2& s, Vector2& d, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<Vector3> {
  static std::string TypeName() { return "vector3"; }
  static void Load(Vector3& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const Vector3& v) { return json::array({v.x, v.y, v.z}); }
  static void Copy(const Vector3& s, Vector3& d, CopyContext&) { d = s; }
};
// Written as Euler degrees [x, y, z] or as {"x","y","z","w"}.
template <>
struct FieldTraits<Quaternion> {
  static std::string TypeName() { return "rotation"; }
  static void Load(Quaternion& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const Quaternion& v);
  static void Copy(const Quaternion& s, Quaternion& d, CopyContext&) { d = s; }
};
// [r, g, b, a] in 0..1 or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static std::string TypeName() { return "color"; }
  static void Load(Color& v, const json& j, LoadContext& ctx, const std::string& ptr);
  // The array form is the only one written, whichever form the colour was loaded from.
  static json Dump(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }
  static void Copy(const Color& s, Color& d, CopyContext&) { d = s; }
};

// Assigns the object a reference names to a handle slot; returns an error text.
std::string AssignReference(Handle<Object>& slot, GameObject* target, std::string_view typeName,
                            const std::function<Object*(Object*)>& cast,
                            const std::type_info& wanted);
// Resolves a scene path while references are being resolved (set by the scene loader).
GameObject* ResolveScenePath(std::string_view path, GameObject* base);
void SetScenePathResolver(std::function<GameObject*(std::string_view, GameObject*)> resolver);
std::string TypeNameOf(const std::type_info& t);

template <typename T>
struct FieldTraits<Handle<T>> {
  static std::string TypeName() { return "ref " + TypeNameOf(typeid(T)); }
  // Null clears the handle at once. A path can't be turned into an object here, so it is passed to
  // the context with a callback that fills the handle once the target is known. Until that
  // callback succeeds, v keeps its former value.
  static void Load(Handle<T>& v, const json& j, LoadContext& ctx, const std::string& ptr) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (!j.is_string()) {
      ctx.Error(ptr, "expected a reference path, got " + JsonTypeName(j));
      return;
    }
    // The callback holds the raw address of v, not a copy. The handle, and any list or record
    // containing it, has to stay in place until the callback has run.
    Handle<T>* slot = &v;
    ctx.Ref(j.get<std::string>(), ptr, [slot](GameObject* target, std::string_view type) {
      // AssignReference is not a template, so it works on a Handle<Object> and learns about T
      // through the cast function and the type_info. Filling a temporary first means an error
      // leaves the real slot untouched. The static_cast below relies on AssignReference storing
      // only an object that the cast accepted.
      Handle<Object> h;
      std::string err = AssignReference(
          h, target, type, [](Object* o) -> Object* { return dynamic_cast<T*>(o); }, typeid(T));
      if (err.empty()) *slot = Handle<T>(static_cast<T*>(h.Get()));
      return err;
    });
  }
  static json Dump(const Handle<T>& v);
  // Having this function is what makes a handle satisfy ReferenceField, and so what allows
  // Required() on it and lets the check pass see it as empty.
  static bool IsSet(const Handle<T>& v) { return static_cast<bool>(v); }
  // If the context has a counterpart for the source's id, the copy refers to that counterpart;
  // otherwise it refers to the same object as the source. A plain assignment would leave a copied
  // object pointing back into the original where it should point at its own copy.
  static void Copy(const Handle<T>& s, Handle<T>& d, CopyContext& ctx) {
    if (Object* o = ctx.Remap(s.Id())) {
      d = Handle<T>(static_cast<T*>(o));
    } else {
      d = s;
    }
  }
};

json DumpReference(const Object* o);
template <typename T>
json FieldTraits<Handle<T>>::Dump(const Handle<T>& v) {
  // The conversion from T* to Object* needs T to be a complete type wherever this is instantiated.
  return DumpReference(v.Get());
}

template <typename V>
struct FieldTraits<std::vector<V>> {
  static std::string TypeName() { return "list of " + FieldTraits<V>::TypeName(); }
  // An array replaces the old contents entirely; anything else is reported and leaves the list
  // alone. An entry that fails to load stays in the list with its default value, so later entries
  // keep their index: with the list at "/Holes", the third entry always reports as "/Holes/2".
  static void Load(std::vector<V>& v, const json& j, LoadContext& ctx, const std::string& ptr) {
    if (!j.is_array()) {
      ctx.Error(ptr, "expected a list, got " + JsonTypeName(j));
      return;
    }
    v.clear();
    // Sized in full before any entry loads. Reference entries hand out their own address for later
    // filling, and growing the vector inside the loop would move them and leave those addresses
    // dangling. Clearing first makes each entry start from its default, not from an old value.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldTraits<V>::Load(v[i], j[i], ctx, ptr + "/" + std::to_string(i));
    }
  }
  static json Dump(const std::vector<V>& v) {
    json out = json::array();
    for (auto& e : v) out.push_back(FieldTraits<V>::Dump(e));
    return out;
  }
  // The target is emptied before the source is read, so s and d must be different vectors. Entries
  // are copied through their own traits, so that handles in the list are remapped too.
  static void Copy(const std::vector<V>& s, std::vector<V>& d, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<V>::Copy(s[i], d[i], ctx);
  }
};

// Event lists: [{"target": "Path#Type", "method": "Name", "arg": value, "delay": seconds}].
void LoadEventEntries(std::vector<EventEntry>& entries, const json& j, LoadContext& ctx,
                      const std::string& ptr);
json DumpEventEntries(const std::vector<EventEntry>& entries);
void CopyEventEntries(const std::vector<EventEntry>& s, std::vector<EventEntry>& d,
                      CopyContext& ctx);

// The argument types play no part in the stored form: loading, dumping and copying touch just the
// Entries list, so the same non-template functions serve every Event<A...>.
template <typename... A>
struct FieldTraits<Event<A...>> {
  static std::string TypeName() { return "event"; }
  static void Load(Event<A...>& v, const json& j, LoadContext& ctx, const std::string& ptr) {
    LoadEventEntries(v.Entries, j, ctx, ptr);
  }
  static json Dump(const Event<A...>& v) { return DumpEventEntries(v.Entries); }
  static void Copy(const Event<A...>& s, Event<A...>& d, CopyContext& ctx) {
    CopyEventEntries(s.Entries, d.Entries, ctx);
  }
};

// Plain records with their own `static void Describe(Schema<R>&)`.
template <typename T>
class Schema;
template <typename T, typename V>
class FieldOptions;
// Schema is only declared at this point, which is enough because the test needs no more than a
// reference to it.
template <typename R>
concept Describable = requires(Schema<R>& s) {
  R::Describe(s);
};

void LoadFields(const std::vector<FieldInfo>& fields, void* self, const json& j, LoadContext& ctx,
                const std::string& ptr, bool allowUnknown);
json DumpFields(const std::vector<FieldInfo>& fields, const void* self);
// Runs every field's check (see FieldInfo::check); `ptr` is the pointer of the described value.
void CheckFields(const std::vector<FieldInfo>& fields, const void* self, LoadContext& ctx,
                 const std::string& ptr);
// After a scene file's references resolved: what the file left out of one component it created
// (required references left empty, lists too short), written or not; a field whose pointer has an
// error already is not reported twice.
void CheckLoadedComponent(const TypeInfo& type, const Component& c, const std::string& file,
                          const std::string& ptr, std::vector<LoadError>& errors);

// Types derived from Object are excluded even if they have a Describe, so a described component
// does not become a record that can be embedded by value.
template <typename R>
requires(Describable<R> && !std::is_base_of_v<Object, R>) struct FieldTraits<R> {
  static const std::vector<FieldInfo>& Fields() {
    // Built once per record type on first use and shared by all values of R, which works because
    // the entries hold member pointers and not addresses. TypeName() returns a constant and does
    // not call Fields(), so a record with a list of its own type does not re-enter this
    // initialiser.
    static const std::vector<FieldInfo> fields = [] {
      Schema<R> s;
      R::Describe(s);
      return s.TakeFields();
    }();
    return fields;
  }
  static std::string TypeName() { return "record"; }
  static void Load(R& v, const json& j, LoadContext& ctx, const std::string& ptr) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected an object, got " + JsonTypeName(j));
      return;
    }
    LoadFields(Fields(), &v, j, ctx, ptr, false);
  }
  static json Dump(const R& v) { return DumpFields(Fields(), &v); }
  static void Copy(const R& s, R& d, CopyContext& ctx) {
    // Goes field by field, not by struct assignment, so that handles inside the record are
    // remapped. A member that Describe leaves out is not copied.
    for (auto& f : Fields()) f.copy(&s, &d, ctx);
  }
  // This function makes a record a CheckedField. CheckFieldValue calls it for a record field or
  // list entry, and it leads back to the record's own fields, so a required reference nested
  // several records deep is still found.
  static void Check(const R& v, LoadContext& ctx, const std::string& ptr) {
    CheckFields(Fields(), &v, ctx, ptr);
  }
};

// A field type that can be left empty (a reference): FieldTraits<V>::IsSet.
template <typename V>
concept ReferenceField = requires(const V& v) {
  { FieldTraits<V>::IsSet(v) } -> std::convertible_to<bool>;
};
// A field type with parts of its own to check after loading (a record): FieldTraits<V>::Check.
template <typename V>
concept CheckedField = requires(const V& v, LoadContext& ctx, const std::string& ptr) {
  FieldTraits<V>::Check(v, ctx, ptr);
};
// Separates lists from single values at compile time, and gives the entry type that Required() and
// the check pass look at.
template <typename V>
struct ListField : std::false_type {};
template <typename E>
struct ListField<std::vector<E>> : std::true_type {
  using Entry = E;
};
// What Required() applies to: a reference, or a list of references.
template <typename V>
concept RequirableField = ReferenceField<V> ||
    (ListField<V>::value&& ReferenceField<typename ListField<V>::Entry>);

// "field 'Mole' (ref GameObject)<detail>"
std::string FieldGapText(const FieldInfo& f, std::string_view detail);

// Finds the gaps in one field after loading. The branches are chosen at compile time from the
// field's type, while the required mark and minimum length come from f at run time. It only
// reports and never changes v.
template <typename V>
void CheckFieldValue(const V& v, const FieldInfo& f, LoadContext& ctx, const std::string& ptr) {
  if constexpr (ListField<V>::value) {
    using E = typename ListField<V>::Entry;
    // With MinLength(5) and one entry the detail reads ": 1 entry, needs 5". The entries that do
    // exist are still checked below, so one list can give several errors.
    if (v.size() < f.minLength) {
      ctx.Error(ptr, FieldGapText(f, ": " + std::to_string(v.size()) +
                                         (v.size() == 1 ? " entry" : " entries") + ", needs " +
                                         std::to_string(f.minLength)));
    }
    // Entry pointers are built exactly as in the list's Load, so a gap and a load error for the
    // same entry carry the same pointer. An empty list passes Required(), since there is no entry
    // to be empty; demanding a count is up to MinLength().
    for (size_t i = 0; i < v.size(); ++i) {
      std::string p = ptr + "/" + std::to_string(i);
      if constexpr (ReferenceField<E>) {
        if (f.required && !FieldTraits<E>::IsSet(v[i])) {
          ctx.Error(p, FieldGapText(f, " is required: entry " + std::to_string(i) + " left empty"));
        }
      }
      if constexpr (CheckedField<E>) FieldTraits<E>::Check(v[i], ctx, p);
    }
  } else {
    if constexpr (ReferenceField<V>) {
      if (f.required && !FieldTraits<V>::IsSet(v)) {
        ctx.Error(ptr, FieldGapText(f, " is required: left empty"));
      }
    }
    if constexpr (CheckedField<V>) FieldTraits<V>::Check(v, ctx, ptr);
  }
}

// Converts a method argument.
template <typename A, typename Enable = void>
struct ArgTraits;
template <>
struct ArgTraits<void> {
  // Stands for a method without a parameter. There is no From, because Schema::Method picks the
  // call without an argument at compile time in that case.
  static constexpr ArgKind Kind = ArgKind::None;
};
// EXPR reads the parameter v and must give a result for every kind of Value. A kind that can't be
// converted yields a zero, false or default-made argument, not an error, so the method is still
// called.
#define FARM_ARG(T, KIND, EXPR)                    \
  template <>                                      \
  struct ArgTraits<T> {                            \
    static constexpr ArgKind Kind = KIND;          \
    static T From(const Value& v) { return EXPR; } \
  };
// Numbers convert between kinds only where listed: int 2 becomes true for a bool parameter, but a
// float gives false. An int parameter takes a float by cutting off the fraction, so 2.9 becomes 2
// and -2.9 becomes -2.
FARM_ARG(bool, ArgKind::Bool,
         std::holds_alternative<bool>(v)  ? std::get<bool>(v)
         : std::holds_alternative<int>(v) ? std::get<int>(v) != 0
                                          : false)
FARM_ARG(int, ArgKind::Int,
         std::holds_alternative<int>(v)     ? std::get<int>(v)
         : std::holds_alternative<float>(v) ? static_cast<int>(std::get<float>(v))
                                            : 0)
FARM_ARG(float, ArgKind::Float,
         std::holds_alternative<float>(v) ? std::get<float>(v)
         : std::holds_alternative<int>(v) ? static_cast<float>(std::get<int>(v))
                                          : 0.0f)
FARM_ARG(std::string, ArgKind::String,
         std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string())
FARM_ARG(Vector3, ArgKind::Vector3,
         std::holds_alternative<Vector3>(v) ? std::get<Vector3>(v) : Vector3())
FARM_ARG(PointerEventData, ArgKind::Pointer,
         std::holds_alternative<PointerEventData>(v) ? std::get<PointerEventData>(v)
                                                     : PointerEventData())
#undef FARM_ARG
template <typename E>
struct ArgTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr ArgKind Kind = ArgKind::Int;
  // Takes over the int conversions: a float 2.0 selects the enumerator with value 2, and a Value
  // that is neither int nor float gives the enumerator with value 0.
  static E From(const Value& v) { return static_cast<E>(ArgTraits<int>::From(v)); }
};
Object* ObjectFromValue(const Value& v);
template <typename T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static constexpr ArgKind Kind = ArgKind::Object;
  // Accepts a reference to a neighbour of the wanted object. If a method takes a component and the
  // value holds a GameObject or another component, the wanted type is looked up on that same
  // GameObject; if it takes a GameObject, a component gives its owner. Null comes back when
  // nothing fits, so methods with pointer parameters must expect it.
  static T* From(const Value& v) {
    Object* o = ObjectFromValue(v);
    if (!o) return nullptr;
    // Tried first, so a value naming one particular component of type T yields that one and not
    // the result of a lookup by type.
    if (auto* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* g = dynamic_cast<GameObject*>(o)) return g->GetComponent<T>();
      if (auto* c = dynamic_cast<Component*>(o)) return c->Owner().GetComponent<T>();
    } else if constexpr (std::is_same_v<T, GameObject>) {
      if (auto* c = dynamic_cast<Component*>(o)) return c->GetGameObject();
    }
    return nullptr;
  }
};

// What Schema::Field returns: marks the field just described (and may go on with the schema):
//   s.Field("Mole", &Hole::Mole).Required();
//   s.Field("AudioSources", &SoundManager::AudioSources).Required().MinLength(5);
template <typename T, typename V>
class FieldOptions {
 public:
  FieldOptions(Schema<T>& schema, FieldInfo& field) : schema_(schema), field_(field) {}

  // A scene file must make this reference (or every entry of this list) name an object or
  // component, else it fails to load.
  FieldOptions& Required() {
    // A misplaced mark stops the build, so a plain number or string field can't carry a
    // requirement the check pass would never look at.
    static_assert(RequirableField<V>, "Required() marks a reference or a list of references");
    field_.required = true;
    return *this;
  }
  // A scene file must give this list at least `n` entries, else it fails to load.
  FieldOptions& MinLength(size_t n) {
    static_assert(ListField<V>::value, "MinLength() marks a list");
    field_.minLength = n;
    return *this;
  }

  // Describing another field may reallocate the schema's vector and invalidate field_, so the
  // chain has to go on with the new object returned here. In s.Field("A", a).Required().Field("B",
  // b).MinLength(2), the minimum belongs to B.
  template <typename M>
  auto Field(std::string name, M member) {
    return schema_.Field(std::move(name), member);
  }
  // Returns the schema itself, so Required() and MinLength() can't follow a method by mistake.
  template <typename M>
  Schema<T>& Method(std::string name, M fn) {
    return schema_.Method(std::move(name), fn);
  }
  template <typename B>
  Schema<T>& Base(std::string baseName = "") {
    return schema_.template Base<B>(std::move(baseName));
  }
  // Lets the result of a chain be used where a Schema<T>& is expected.
  operator Schema<T>&() { return schema_; }

 private:
  Schema<T>& schema_;
  FieldInfo& field_;  // valid until the next field is described
};

// A component type's description of itself: fields for scene files and copies, methods callable
// by name from event lists and animation events.
template <typename T>
class Schema {
 public:
  // C is deduced apart from T because &T::x has type V C::* when x is inherited from C. The void
  // pointers given to the lambdas must come from a T*, as they are cast straight back to T*; the
  // address of a base part may differ.
  template <typename V, typename C>
  requires std::is_base_of_v<C, T> FieldOptions<T, V> Field(std::string name, V C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<V>::TypeName();
    f.load = [member](void* self, const json& j, LoadContext& ctx, const std::string& ptr) {
      FieldTraits<V>::Load(static_cast<T*>(self)->*member, j, ctx, ptr);
    };
    f.dump = [member](const void* self) {
      return FieldTraits<V>::Dump(static_cast<const T*>(self)->*member);
    };
    f.copy = [member](const void* src, void* dst, CopyContext& ctx) {
      FieldTraits<V>::Copy(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, ctx);
    };
    // Other field types have nothing that can be missing, so their check stays empty and has to be
    // tested before it is called.
    if constexpr (ListField<V>::value || ReferenceField<V> || CheckedField<V>) {
      // The FieldInfo arrives as a parameter and is not captured, because Required() and
      // MinLength() change the stored entry after this lambda is made. A captured copy would miss
      // both marks.
      f.check = [member](const void* self, const FieldInfo& info, LoadContext& ctx,
                         const std::string& ptr) {
        CheckFieldValue(static_cast<const T*>(self)->*member, info, ctx, ptr);
      };
    }
    fields_.push_back(std::move(f));
    return FieldOptions<T, V>(*this, fields_.back());
  }

  // Includes the fields and methods of base type B (which must describe itself too).
  template <typename B>
  requires std::is_base_of_v<B, T> Schema& Base(std::string baseName = "") {
    // The base describes itself into a schema of its own, whose entries are then adapted to T and
    // appended here in their order. Name, type name, required mark and minimum length are carried
    // over by the copy of each entry.
    Schema<B> base;
    B::Describe(base);
    for (auto& f : base.TakeFields()) {
      FieldInfo g = f;
      // The base's lambda expects a void pointer that came from a B*, but callers pass one made
      // from a T*. Casting to T* first and then to B* lets the compiler adjust the address, which
      // matters when B isn't at the start of T, as can happen with multiple inheritance.
      g.load = [l = f.load](void* self, const json& j, LoadContext& ctx, const std::string& ptr) {
        l(static_cast<B*>(static_cast<T*>(self)), j, ctx, ptr);
      };
      g.dump = [d = f.dump](const void* self) {
        return d(static_cast<const B*>(static_cast<const T*>(self)));
      };
      g.copy = [c = f.copy](const void* src, void* dst, CopyContext& ctx) {
        c(static_cast<const B*>(static_cast<const T*>(src)), static_cast<B*>(static_cast<T*>(dst)),
          ctx);
      };
      // Wrapping an empty check would produce a non-empty function that throws when called, and
      // code testing for a check would no longer see that there is none.
      if (f.check) {
        g.check = [c = f.check](const void* self, const FieldInfo& info, LoadContext& ctx,
                                const std::string& ptr) {
          c(static_cast<const B*>(static_cast<const T*>(self)), info, ctx, ptr);
        };
      }
      fields_.push_back(std::move(g));
    }
    // Methods need no wrapper: they take an Object& or Component& and do their own cast down to B,
    // which holds for a T as well.
    for (auto& m : base.TakeMethods()) methods_.push_back(std::move(m));
    if (!baseName.empty()) baseName_ = std::move(baseName);
    return *this;
  }

  // Takes member functions with at most one parameter. The void appended to the parameter list
  // gives Arg a first element even when there are none: no parameter yields void, and const
  // std::string& decays to std::string, so ArgTraits is looked up by plain type.
  template <typename R, typename C, typename... A>
  requires(std::is_base_of_v<C, T> && sizeof...(A) <= 1) Schema& Method(std::string name,
                                                                        R (C::*fn)(A...)) {
    using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A..., void>>>;
    MethodInfo m;
    m.name = std::move(name);
    m.arg = ArgTraits<Arg>::Kind;
    m.argType = ArgKindName(m.arg);
    m.returnsRoutine = std::is_same_v<R, Routine>;
    m.invoke = [fn](Object& self, const Value& v) {
      // The casts are unchecked, so invoke may only be called on an object that really is a T.
      C& obj = static_cast<C&>(static_cast<T&>(self));
      // A Routine result is handed to the object's own StartRoutine; any other result is
      // discarded.
      if constexpr (std::is_same_v<R, Routine>) {
        if constexpr (sizeof...(A) == 0) {
          obj.StartRoutine((obj.*fn)());
        } else {
          obj.StartRoutine((obj.*fn)(ArgTraits<Arg>::From(v)));
        }
      } else {
        if constexpr (sizeof...(A) == 0) {
          (void)v;
          (obj.*fn)();
        } else {
          (obj.*fn)(ArgTraits<Arg>::From(v));
        }
      }
    };
    // Set only for routines without a parameter, as there is no Value to pass here. Unlike invoke,
    // it returns what StartRoutine gives back, so the caller can keep hold of the started routine.
    if constexpr (std::is_same_v<R, Routine> && sizeof...(A) == 0) {
      m.startRoutine = [fn](Component& self) {
        C& obj = static_cast<C&>(static_cast<T&>(static_cast<Object&>(self)));
        return obj.StartRoutine((obj.*fn)());
      };
    }
    methods_.push_back(std::move(m));
    return *this;
  }

  // Moves the list out, so call it once, after Describe has finished; a second call returns an
  // empty list. The same holds for TakeMethods.
  std::vector<FieldInfo> TakeFields() { return std::move(fields_); }
  std::vector<MethodInfo> TakeMethods() { return std::move(methods_); }
  const std::string& BaseName() const { return baseName_; }

 private:
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::string baseName_;
};

}  // namespace platform
