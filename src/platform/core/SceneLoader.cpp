/*
 * Builds scene objects from JSON text, and prints scenes and registered types as text. A load runs
 * through one Loader: it parses each file once into a Doc, follows includes and pieces, and makes
 * objects whose top ones stay inactive. References are only collected on the way and are resolved
 * once every object exists. Errors gather in a shared list with file and JSON pointer, and a
 * single new one makes LoadTextUnder roll the whole load back. On success OnLoaded runs first, and
 * then the top objects take their own active flags.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/CollisionLayers.h"

namespace platform {

using nlohmann::json;

namespace {

// Bounds that keep a broken or hostile file from exhausting the stack.
constexpr size_t kMaxJsonDepth = 1000;  // nesting of lists and objects in one file
constexpr int kMaxObjectDepth = 256;    // nesting of scene objects
constexpr size_t kMaxFileNesting = 64;  // includes and pieces inside each other
constexpr size_t kMaxQuoteChars = 240;  // of a text from the file quoted in an error
constexpr size_t kMaxErrorChars = 600;  // of an error's pointer or reason

// UTF-8 continuation bytes have the top bits 10. In "é" (C3 A9), A9 & C0 is 80 and matches, while
// C3 & C0 is C0 and does not.
bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts a long text (a key, a path, a parser message quoting the input) to a readable length.
std::string Shorten(std::string text, size_t max = kMaxQuoteChars) {
  if (text.size() <= max) return text;
  // The cut moves back to the start of a character so none is split. With max 240 and a two-byte
  // character at bytes 239 and 240, the cut ends at 239. The dots are added on top of max.
  size_t cut = max;
  while (cut > 0 && ContinuationByte(text[cut])) --cut;
  text.resize(cut);
  return text + "...";
}

// Keeps both ends of a long text (a pointer deep into a file).
std::string ShortenMiddle(const std::string& text, size_t max = kMaxErrorChars) {
  if (text.size() <= max) return text;
  // With max 600, a text of 1000 bytes keeps bytes 0 to 299 and 700 to 999. Both cuts then move
  // outward, if needed, to whole characters.
  size_t head = max / 2, tail = text.size() - max / 2;
  while (head > 0 && ContinuationByte(text[head])) --head;
  while (tail < text.size() && ContinuationByte(text[tail])) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}

// Builds the document as the library's own parser does, but refuses nesting beyond a bound
// (naming where) and keeps where a parse error happened.
class DomBuilder {
 public:
  explicit DomBuilder(json& root) : root_(root) {}

  // The parser calls these handlers in document order and stops at the first that returns false,
  // which only Open and parse_error do.
  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
  bool string(json::string_t& v) { return Put(std::move(v)); }
  bool binary(json::binary_t& v) { return Put(json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(json::string_t& k) {
    // Kept until the value arrives. A nested object may overwrite it, but by then Insert has
    // already used it to make the slot.
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
    errorPosition = position;
    errorText = e.what();
    return false;
  }

  // Tells the two ways of failing apart: when set, deepPointer names the place; otherwise
  // errorPosition and errorText describe a syntax error.
  bool tooDeep = false;
  std::string deepPointer;
  size_t errorPosition = 0;
  std::string errorText;

 private:
  // Where the next value goes, as a JSON pointer segment.
  std::string Segment() const {
    if (stack_.empty()) return {};
    const json& top = *stack_.back();
    // An array's size is the index of the element about to be added: with two elements in it, the
    // next is "/2".
    return "/" + (top.is_array() ? std::to_string(top.size()) : EscapeJsonPointer(key_));
  }
  json* Insert(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    // Pointers in stack_ stay valid because a container gets no new element while one of its
    // children is still open; only then could its storage move.
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // A repeated key finds the slot made before, so the last value wins.
    json& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  bool Put(json v) {
    Insert(std::move(v));
    return true;
  }
  bool Open(json v) {
    // With 1000 containers open, the next one is refused, and the pointer to it is built from the
    // segments of the open ones plus its own.
    if (stack_.size() >= kMaxJsonDepth) {
      tooDeep = true;
      for (auto& s : segments_) deepPointer += s;
      deepPointer += Segment();
      return false;
    }
    // Taken before Insert, which grows a parent array and would make the index one too high.
    std::string segment = Segment();
    stack_.push_back(Insert(std::move(v)));
    segments_.push_back(std::move(segment));
    return true;
  }
  bool Close() {
    // stack_ and segments_ grow and shrink together, so the segments spell the path of the
    // innermost open container.
    stack_.pop_back();
    segments_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> stack_;
  std::vector<std::string> segments_;
  std::string key_;
};

// The library's message without its code and its own position.
std::string ParserMessage(std::string what) {
  if (what.starts_with("[json.exception.")) {
    if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
  }
  if (what.starts_with("parse error")) {
    if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  }
  return Shorten(std::move(what));
}

std::string LineColumn(const std::string& text, size_t position) {
  position = std::min(position, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(position - lineStart + 1);
}

// A parsed scene file and its table of pieces.
struct Doc {
  // The pointers below lead into this value, so a Doc must not be copied or moved once parsed.
  // Loader::docs holds it through a unique_ptr to keep it in place.
  json root;
  const json* objects = nullptr;  // the list of objects, or
  const json* single = nullptr;   // the one object of the file
  std::string objectsPointer;     // of the list
  const json* pieces = nullptr;
};

// One entry of an instance's "set": an object's keys, or a component's fields.
struct Override {
  std::string path;  // below the instance, "A/B"; "" is the instance itself
  std::string type;  // "" for the object's own keys
  int index = 0;     // among the object's components of that type
  // Points into a parsed Doc, which the Loader keeps until the load is over.
  const json* value = nullptr;
  // File and pointer are those of the instance that wrote the override, so errors lead there and
  // not into the piece.
  std::string file;
  std::string pointer;
  // Set once the override has met its target; CloseScope reports those still unset.
  bool used = false;
};

// One entry of an instance's "remove": an object of the piece left out.
struct Removal {
  std::string path;
  std::string file;
  std::string pointer;
  bool used = false;
};

// The overrides of one piece instance while its objects are being made.
struct Scope {
  // While this is null, path lookups skip the scope. LoadObject fills it as soon as the object is
  // adopted, before any child or component is made.
  GameObject* root = nullptr;  // the instance's object, once made
  std::string piece;
  std::vector<Override> overrides;
  std::vector<Removal> removals;
};

// A piece instance entry over the object it makes, the outermost first.
struct InstanceEntry {
  const json* entry;
  std::string file;
  std::string pointer;
};

// Where a piece reference leads. The id is what the cycle check compares, and it also names the
// piece in messages.
struct PieceDef {
  const json* entry = nullptr;
  std::string file;
  std::string pointer;
  std::string id;  // "file" or "file#Name"
};

// The path of `g` below `root` ("" for the root itself), if it is below.
std::optional<std::string> PathBelow(const GameObject* g, const GameObject* root) {
  // Names are gathered from g upwards and joined backwards: for an Eye under Mole under root they
  // are Eye, Mole, giving "Mole/Eye". Running out of parents gives nullopt, which differs from the
  // empty path of root itself.
  std::vector<const std::string*> names;
  for (const GameObject* p = g; p; p = p->Parent()) {
    if (p == root) {
      std::string out;
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
      }
      return out;
    }
    names.push_back(&p->Name);
  }
  return std::nullopt;
}

// What an override may set on an object of a piece.
bool ObjectOverrideKey(const std::string& k) {
  return k == "active" || k == "tag" || k == "layer" || k == "transform";
}

bool ValidName(const json& v, std::string& reason) {
  // '/' separates the steps of a path and '#' starts a component type, so a name holding either
  // could not be referred to.
  if (!v.is_string() || v.get<std::string>().empty()) {
    reason = "an object needs a non-empty \"name\"";
    return false;
  }
  const std::string& name = v.get_ref<const std::string&>();
  if (name.find('/') != std::string::npos || name.find('#') != std::string::npos) {
    reason = "an object name may not hold '/' or '#'";
    return false;
  }
  return true;
}

// "./A/B" (below the instance) or "" / "." (the instance): the part "A/B".
bool ParseRelativePath(std::string_view text, std::string& path, std::string& reason) {
  path.clear();
  if (text.empty() || text == ".") return true;
  if (!text.starts_with("./")) {
    reason =
        "a path in a piece instance starts with \"./\" (below the instance) or \"#\" (a "
        "component of the instance itself)";
    return false;
  }
  text.remove_prefix(2);
  for (size_t start = 0;;) {
    size_t slash = text.find('/', start);
    std::string_view seg =
        text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
    // An empty step also catches a doubled or trailing slash: "./A/" leaves "A/", whose second
    // step is empty.
    if (seg.empty() || seg == "." || seg == "..") {
      reason = "a path in a piece instance names objects below the instance, one name a step";
      return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  path = std::string(text);
  return true;
}

// "./Mole#SpriteRenderer", "#Hole", "./Mole#Animator[1]" or "./Mole".
bool ParseTarget(const std::string& key, Override& o, std::string& reason) {
  std::string_view k = key;
  std::string_view typePart;
  bool hasType = false;
  // The component part is split off first, as the path before it has its own rules.
  // "./Mole#Animator[1]" gives path "Mole", type "Animator" and index 1.
  if (auto hash = k.find('#'); hash != std::string_view::npos) {
    typePart = k.substr(hash + 1);
    k = k.substr(0, hash);
    hasType = true;
  }
  if (!ParseRelativePath(k, o.path, reason)) return false;
  if (!hasType) {
    if (o.path.empty()) {
      reason =
          "this names the instance itself: set its name, active, tag, layer and transform "
          "on the instance";
      return false;
    }
    return true;
  }
  std::string_view digits;
  if (typePart.ends_with(']')) {
    auto open = typePart.find('[');
    if (open == std::string_view::npos) {
      reason = "expected \"#Type\" or \"#Type[N]\"";
      return false;
    }
    digits = typePart.substr(open + 1, typePart.size() - open - 2);
    typePart = typePart.substr(0, open);
  } else if (auto colon = typePart.find(':'); colon != std::string_view::npos) {
    // "#Animator:1" means the same as "#Animator[1]".
    digits = typePart.substr(colon + 1);
    typePart = typePart.substr(0, colon);
  }
  if (typePart.empty()) {
    reason = "expected a component type after '#'";
    return false;
  }
  o.type = std::string(typePart);
  o.index = 0;
  // A null data pointer means no index was written, so the index stays 0. "Animator[]" gives an
  // empty view that does point into the text, and is refused below.
  if (digits.data() != nullptr) {
    // Three digits at most keep the number within 999, so std::stoi cannot overflow.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      reason = "bad component index in '" + key + "'";
      return false;
    }
    o.index = std::stoi(std::string(digits));
  }
  return true;
}

std::string TargetName(const Override& o) {
  std::string out = o.path.empty() ? "the instance" : "'./" + o.path + "'";
  return out;
}

// The state of a single load. Reporting an error does not end the load: the walk goes on where it
// can, so one attempt shows many mistakes, and LoadTextUnder decides at the end.
struct Loader {
  Scene& scene;
  std::vector<LoadError>& errors;
  // Handed to the field loaders through LoadContext and worked off by ResolveRefs.
  std::vector<PendingRef> refs;
  // The files whose entries are being loaded now, outermost first; Include looks here for cycles.
  std::vector<std::string> includeStack;
  // Ids of the pieces being made now, outermost first, for the cycle check in LoadInstance.
  std::vector<std::string> pieceStack;
  GameObject* base = nullptr;        // where the file's top objects go (null: the roots)
  std::vector<GameObject*> created;  // the file's top objects (for rollback)
  // A top object's own active flag, held back until the whole file has loaded, so that nothing
  // wakes half-loaded in a live scene.
  std::map<GameObject*, bool> topActive;
  // In the order they were made, which is also the order of the OnLoaded calls.
  std::vector<Component*> components;
  struct Created {
    Component* component;
    const TypeInfo* type;
    std::string file, pointer;
  };
  std::vector<Created> checked;  // every component this load made, for the field checks
  std::map<std::string, std::unique_ptr<Doc>> docs;  // null: the file could not be read
  std::vector<std::unique_ptr<Scope>> scopes;        // the outermost first

  Loader(Scene& s, std::vector<LoadError>& e) : scene(s), errors(e) {}

  void Error(const std::string& file, const std::string& ptr, const std::string& reason) {
    errors.push_back({file, ptr, reason});
  }

  // ---- files ----

  Doc* ParseDoc(const std::string& text, const std::string& file) {
    auto doc = std::make_unique<Doc>();
    DomBuilder builder(doc->root);
    // The last two arguments make the parser refuse trailing text after the document and skip
    // comments in it.
    if (!json::sax_parse(text, &builder, json::input_format_t::json, true, true)) {
      if (builder.tooDeep) {
        Error(file, builder.deepPointer,
              "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      } else {
        Error(file, "",
              "invalid JSON at " + LineColumn(text, builder.errorPosition) + ": " +
                  ParserMessage(builder.errorText));
      }
      // The null entry marks the file as failed, so later uses get null from ReadDoc without a
      // second report.
      docs[file] = nullptr;
      return nullptr;
    }
    const json& root = doc->root;
    // A file takes one of three shapes: a bare list, an object with "objects" and/or "pieces", or
    // a single scene object. A file with only "pieces" is valid and adds nothing to the scene by
    // itself.
    if (root.is_array()) {
      doc->objects = &root;
    } else if (root.is_object() && (root.contains("objects") || root.contains("pieces"))) {
      for (auto& [k, v] : root.items()) {
        std::string p = "/" + EscapeJsonPointer(k);
        if (k == "objects") {
          doc->objects = &v;
          doc->objectsPointer = p;
        } else if (k == "pieces") {
          if (!v.is_object()) {
            Error(file, p, "expected {\"Name\": {object}, ...}");
            continue;
          }
          doc->pieces = &v;
          for (auto& [name, def] : v.items()) {
            std::string reason;
            // Bad definitions are reported here even if no instance uses them.
            if (!ValidName(json(name), reason)) {
              Error(file, p + "/" + EscapeJsonPointer(name),
                    "a piece name is non-empty and holds no '/' or '#'");
            } else if (!def.is_object()) {
              Error(file, p + "/" + EscapeJsonPointer(name), "expected an object");
            }
          }
        } else {
          Error(file, p, "unknown key of a scene file (objects, pieces)");
        }
      }
    } else if (root.is_object()) {
      doc->single = &root;
    } else {
      Error(file, "", "expected an object or a list of objects");
    }
    Doc* raw = doc.get();
    docs[file] = std::move(doc);
    return raw;
  }

  // The parsed file, read once per load; null after an error (reported once, at the first use).
  Doc* ReadDoc(const std::string& path, const std::string& what, const std::string& from,
               const std::string& ptr) {
    if (auto it = docs.find(path); it != docs.end()) return it->second.get();
    std::string why;
    auto text = ReadAssetFile(path, &why);
    if (!text) {
      // An unreadable file is reported at the place that refers to it, while bad JSON is reported
      // by ParseDoc against the file itself.
      Error(from, ptr, "cannot read " + what + " '" + Shorten(path) + "': " + why);
      docs[path] = nullptr;
      return nullptr;
    }
    return ParseDoc(*text, path);
  }

  bool NestingAllowed(const std::string& file, const std::string& ptr) {
    // Includes and pieces share one bound, since both deepen the same recursion. The file loaded
    // first counts too: 63 open entries allow one more, 64 do not.
    if (includeStack.size() + pieceStack.size() < kMaxFileNesting) return true;
    Error(file, ptr,
          "includes and pieces nested deeper than " + std::to_string(kMaxFileNesting) + " files");
    return false;
  }

  void LoadDoc(const Doc& doc, const std::string& file, GameObject* parent) {
    // The file stays on the stack while its entries load, so an include further down that leads
    // back to it is found.
    includeStack.push_back(file);
    if (doc.objects) {
      LoadList(*doc.objects, file, doc.objectsPointer, parent);
    } else if (doc.single) {
      LoadEntry(*doc.single, file, "", parent);
    }
    includeStack.pop_back();
  }

  void LoadTop(const std::string& text, const std::string& file, GameObject* parent) {
    if (Doc* doc = ParseDoc(text, file)) LoadDoc(*doc, file, parent);
  }

  void Include(const std::string& path, const std::string& from, const std::string& ptr,
               GameObject* parent) {
    // If a.json includes b.json and that includes a.json, the second a.json is still on the stack
    // and is refused before anything is loaded from it.
    for (auto& f : includeStack) {
      if (f == path) return Error(from, ptr, "include cycle through '" + path + "'");
    }
    if (!NestingAllowed(from, ptr)) return;
    if (Doc* doc = ReadDoc(path, "included file", from, ptr)) LoadDoc(*doc, path, parent);
  }

  // ---- entries ----

  void LoadList(const json& list, const std::string& file, const std::string& ptr,
                GameObject* parent) {
    if (!list.is_array()) return Error(file, ptr, "expected a list of objects");
    for (size_t i = 0; i < list.size(); ++i) {
      LoadEntry(list[i], file, ptr + "/" + std::to_string(i), parent);
    }
  }

  void LoadEntry(const json& j, const std::string& file, const std::string& ptr,
                 GameObject* parent) {
    if (!j.is_object()) return Error(file, ptr, "expected an object");
    if (auto inc = j.find("include"); inc != j.end()) {
      // Extra keys are reported, yet the include is still followed so that errors in its file show
      // up as well.
      if (j.size() != 1) Error(file, ptr, "an include entry has only the key \"include\"");
      if (!inc->is_string()) return Error(file, ptr + "/include", "expected a file path");
      Include(inc->get<std::string>(), file, ptr + "/include", parent);
      return;
    }
    if (j.contains("piece")) return LoadInstance(j, file, ptr, parent);
    LoadObject(j, file, ptr, parent, {});
  }

  // ---- pieces ----

  bool FindPiece(const json& ref, const std::string& file, const std::string& ptr, PieceDef& def) {
    if (!ref.is_string() || ref.get<std::string>().empty()) {
      Error(file, ptr, "expected a piece: \"file.json\", \"file.json#Name\" or \"#Name\"");
      return false;
    }
    const std::string& text = ref.get_ref<const std::string&>();
    auto hash = text.find('#');
    // "#Name" means the file the reference is written in. That file has been parsed already, so
    // its Doc is looked up and not read.
    std::string pieceFile = hash == 0 ? file : text.substr(0, hash);
    Doc* doc = nullptr;
    if (hash == 0) {
      auto it = docs.find(file);
      doc = it == docs.end() ? nullptr : it->second.get();
    } else {
      doc = ReadDoc(pieceFile, "the piece file", file, ptr);
    }
    if (!doc) return false;
    def.file = pieceFile;
    if (hash != std::string::npos) {
      std::string name = text.substr(hash + 1);
      // The default iterator only fills the case without a table of pieces; the test below checks
      // that case first and so does not touch it.
      auto it = doc->pieces ? doc->pieces->find(name) : json::const_iterator();
      if (!doc->pieces || it == doc->pieces->end()) {
        std::string known;
        if (doc->pieces) {
          for (auto& [n, v] : doc->pieces->items()) known += (known.empty() ? "" : ", ") + n;
        }
        Error(file, ptr,
              "no piece '" + Shorten(name) + "' in '" + pieceFile + "'" +
                  (known.empty() ? " (it defines none)" : " (it defines " + Shorten(known) + ")"));
        return false;
      }
      if (!it->is_object()) return false;  // reported with the file
      def.entry = &*it;
      def.pointer = "/pieces/" + EscapeJsonPointer(name);
      def.id = pieceFile + "#" + name;
      return true;
    }
    def.id = pieceFile;
    if (doc->single) {
      def.entry = doc->single;
      def.pointer = "";
      return true;
    }
    // A piece file must hold exactly one object. For a bare list objectsPointer is empty, so the
    // pointer becomes "/0"; with an "objects" key it is "/objects/0".
    size_t count = doc->objects && doc->objects->is_array() ? doc->objects->size() : 0;
    if (count != 1) {
      Error(file, ptr,
            "'" + pieceFile + "' is not a piece: it holds " + std::to_string(count) +
                " objects (a piece file holds one)");
      return false;
    }
    def.entry = &(*doc->objects)[0];
    def.pointer = doc->objectsPointer + "/0";
    return true;
  }

  bool CheckInstanceKeys(const json& j, const std::string& file, const std::string& ptr) {
    // Only a bad name stops the instance, because LoadObject takes an instance's name without
    // checking it again. Unknown keys are reported and the walk goes on.
    bool ok = true;
    for (auto& [k, v] : j.items()) {
      std::string p = ptr + "/" + EscapeJsonPointer(k);
      if (k == "name") {
        std::string reason;
        if (!ValidName(v, reason)) {
          Error(file, p, reason);
          ok = false;
        }
      } else if (k != "piece" && k != "active" && k != "tag" && k != "layer" && k != "transform" &&
                 k != "set" && k != "remove" && k != "components" && k != "children") {
        Error(file, p,
              "unknown key '" + Shorten(k) +
                  "' of a piece instance (piece, name, active, tag, layer, transform, set, "
                  "remove, components, children)");
      }
    }
    return ok;
  }

  std::unique_ptr<Scope> MakeScope(const json& j, const std::string& file, const std::string& ptr,
                                   const std::string& piece) {
    // Entries that do not parse are reported and left out, so the scope holds only targets and
    // paths in their short form, without "./".
    auto scope = std::make_unique<Scope>();
    scope->piece = piece;
    if (auto set = j.find("set"); set != j.end()) {
      if (!set->is_object()) {
        Error(file, ptr + "/set", "expected {\"./path#Type\": {fields}, ...}");
      } else {
        for (auto& [key, value] : set->items()) AddOverride(*scope, key, value, file, ptr + "/set");
      }
    }
    if (auto rem = j.find("remove"); rem != j.end()) {
      std::string p = ptr + "/remove";
      if (!rem->is_array()) {
        Error(file, p, "expected a list of paths (\"./Name\")");
      } else {
        for (size_t i = 0; i < rem->size(); ++i) {
          const json& r = (*rem)[i];
          std::string pi = p + "/" + std::to_string(i);
          Removal removal{{}, file, pi};
          std::string reason;
          if (!r.is_string()) {
            Error(file, pi, "expected a path (\"./Name\")");
          } else if (!ParseRelativePath(r.get<std::string>(), removal.path, reason)) {
            Error(file, pi, reason);
          } else if (removal.path.empty()) {
            Error(file, pi, "an instance cannot remove itself");
          } else {
            scope->removals.push_back(std::move(removal));
          }
        }
      }
    }
    return scope;
  }

  void AddOverride(Scope& scope, const std::string& key, const json& value, const std::string& file,
                   const std::string& setPtr) {
    std::string p = setPtr + "/" + EscapeJsonPointer(key);
    Override o;
    std::string reason;
    if (!ParseTarget(key, o, reason)) return Error(file, p, reason);
    if (!value.is_object()) {
      return Error(file, p,
                   o.type.empty() ? "expected {active, tag, layer, transform}"
                                  : "expected {field: value, ...}");
    }
    if (o.type.empty()) {
      for (auto& [k, v] : value.items()) {
        if (!ObjectOverrideKey(k)) {
          Error(file, p + "/" + EscapeJsonPointer(k),
                "unknown key '" + Shorten(k) +
                    "' of an object override (active, tag, layer, transform)");
        }
      }
    } else {
      // Type and fields are checked against the registry here, at the instance, so a misspelled
      // one is reported once and LoadComponent can skip it silently.
      const TypeInfo* type = TypeRegistry::Instance().Find(o.type);
      if (!type) return Error(file, p, "unknown component type '" + Shorten(o.type) + "'");
      for (auto& [k, v] : value.items()) {
        std::string fp = p + "/" + EscapeJsonPointer(k);
        if (k == "type") {
          Error(file, fp, "an override keeps the component's type");
        } else if (k != "enabled" && !type->FindField(k)) {
          Error(file, fp, "unknown field '" + Shorten(k) + "' of " + o.type);
        }
      }
    }
    o.value = &value;
    o.file = file;
    o.pointer = p;
    scope.overrides.push_back(std::move(o));
  }

  void CloseScope(const Scope& scope) {
    // Without a root the instance's object was never made, because of an error or an enclosing
    // removal, so unused entries say nothing about the piece.
    if (!scope.root) return;
    for (auto& o : scope.overrides) {
      if (o.used) continue;
      // Runs once the whole instance is built, so what is still unused met no target. If the
      // object is there, it is the component or its index that is missing.
      GameObject* target = o.path.empty() ? scope.root : scope.root->Find(o.path);
      if (!target) {
        Error(o.file, o.pointer,
              "'./" + o.path + "' names no object in the piece '" + scope.piece + "'");
      } else {
        Error(o.file, o.pointer,
              TargetName(o) + " has no " + o.type + " component" +
                  (o.index ? " [" + std::to_string(o.index) + "]" : "") + " in the piece '" +
                  scope.piece + "'");
      }
    }
    for (auto& r : scope.removals) {
      if (r.used) continue;
      Error(r.file, r.pointer,
            "'./" + r.path + "' names no object in the piece '" + scope.piece + "'");
    }
  }

  // An instance entry: the piece's object (itself perhaps an instance of another piece) with the
  // instance's keys over it.
  void LoadInstance(const json& entry, const std::string& file, const std::string& ptr,
                    GameObject* parent) {
    // A piece may itself be an instance of another piece. The loop follows that chain down to a
    // plain object and makes just one GameObject: if the entry uses #A and A uses #B, layers holds
    // the entry and A, and LoadObject gets B's definition.
    std::vector<InstanceEntry> layers;
    size_t scopesBefore = scopes.size();
    size_t piecesBefore = pieceStack.size();
    const json* cur = &entry;
    std::string curFile = file;
    std::string curPtr = ptr;
    bool ok = true;
    while (ok && cur->is_object() && cur->contains("piece")) {
      std::string piecePtr = curPtr + "/piece";
      PieceDef def;
      ok = CheckInstanceKeys(*cur, curFile, curPtr) && NestingAllowed(curFile, piecePtr) &&
           FindPiece((*cur)["piece"], curFile, piecePtr, def);
      if (!ok) break;
      // pieceStack also holds the pieces around this instance, so a piece that contains itself
      // among its children is caught as well as a chain that loops.
      if (std::find(pieceStack.begin(), pieceStack.end(), def.id) != pieceStack.end()) {
        std::string chain;
        auto first = std::find(pieceStack.begin(), pieceStack.end(), def.id);
        for (auto it = first; it != pieceStack.end(); ++it) chain += *it + " -> ";
        Error(curFile, piecePtr, "piece cycle: " + chain + def.id);
        ok = false;
        break;
      }
      layers.push_back({cur, curFile, curPtr});
      scopes.push_back(MakeScope(*cur, curFile, curPtr, def.id));
      pieceStack.push_back(def.id);
      cur = def.entry;
      curFile = def.file;
      curPtr = def.pointer;
    }
    if (ok) {
      if (!cur->is_object()) {
        Error(curFile, curPtr, "expected an object");
      } else if (cur->contains("include")) {
        Error(curFile, curPtr, "a piece is one object, not an include");
      } else {
        LoadObject(*cur, curFile, curPtr, parent, layers);
      }
    }
    // Runs on failure too. A scope without a root therefore does not outlive its own instance,
    // which LoadObject relies on when it fills empty roots.
    while (scopes.size() > scopesBefore) {
      CloseScope(*scopes.back());
      scopes.pop_back();
    }
    pieceStack.resize(piecesBefore);
  }

  // Whether an enclosing instance leaves out the object `name` under `parent`.
  bool Removed(GameObject* parent, const std::string& name) {
    bool removed = false;
    // The search does not stop at the first match, so when two enclosing instances remove the same
    // object both entries count as used. For parent "Holes" below the root and name "Hole3", the
    // path compared is "Holes/Hole3".
    for (auto& s : scopes) {
      if (!s->root || !parent) continue;
      auto below = PathBelow(parent, s->root);
      if (!below) continue;
      std::string path = below->empty() ? name : *below + "/" + name;
      for (auto& r : s->removals) {
        if (r.path == path) {
          r.used = true;
          removed = true;
        }
      }
    }
    return removed;
  }

  // The overrides of enclosing instances for a component of `g`, the innermost first.
  std::vector<Override*> ComponentOverrides(GameObject& g, const std::string& type, int index) {
    std::vector<Override*> out;
    // Scopes are stored outermost first, so walking backwards puts the outermost override last,
    // where it wins in LoadComponent.
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
      if (!(*s)->root) continue;
      auto path = PathBelow(&g, (*s)->root);
      if (!path) continue;
      for (auto& o : (*s)->overrides) {
        if (o.path == *path && o.type == type && o.index == index) out.push_back(&o);
      }
    }
    return out;
  }

  // Object overrides of enclosing instances for `g`, applied the innermost first.
  void ApplyObjectOverrides(GameObject& g) {
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
      // An instance does not override its own root this way: its active, tag, layer and transform
      // keys are applied as a layer in LoadObject.
      if (!(*s)->root || (*s)->root == &g) continue;
      auto path = PathBelow(&g, (*s)->root);
      if (!path) continue;
      for (auto& o : (*s)->overrides) {
        if (o.path != *path || !o.type.empty()) continue;
        o.used = true;
        for (auto& [k, v] : o.value->items()) {
          if (ObjectOverrideKey(k)) {
            LoadObjectKey(g, k, v, o.file, o.pointer + "/" + EscapeJsonPointer(k));
          }
        }
      }
    }
  }

  // ---- objects ----

  void LoadTransform(GameObject& g, const json& t, const std::string& file,
                     const std::string& ptr) {
    if (!t.is_object()) return Error(file, ptr, "expected {position, rotation, scale}");
    LoadContext ctx{file, &g, &scene, &errors, &refs};
    Transform& tr = g.GetTransform();
    // Only the parts that are named change, so an instance giving just a position keeps the
    // rotation and scale of the piece.
    for (auto& [k, v] : t.items()) {
      std::string p = ptr + "/" + EscapeJsonPointer(k);
      if (k == "position") {
        Vector3 pos = tr.LocalPosition();
        FieldTraits<Vector3>::Load(pos, v, ctx, p);
        tr.SetLocalPosition(pos);
      } else if (k == "rotation") {
        Quaternion q = tr.LocalRotation();
        FieldTraits<Quaternion>::Load(q, v, ctx, p);
        tr.SetLocalRotation(q);
      } else if (k == "scale") {
        Vector3 s = tr.LocalScale();
        // A plain number scales evenly: 2 gives (2, 2, 2). A list of two sets z to 1, whatever z
        // was before.
        if (v.is_number()) {
          s = Vector3::One() * v.get<float>();
        } else {
          FieldTraits<Vector3>::Load(s, v, ctx, p);
          if (v.is_array() && v.size() == 2) s.z = 1;
        }
        tr.SetLocalScale(s);
      } else {
        Error(file, p, "unknown key of a transform (position, rotation, scale)");
      }
    }
  }

  // A component's "enabled" or one of its fields.
  void LoadComponentKey(Component& c, const TypeInfo& type, const std::string& k, const json& v,
                        LoadContext& ctx, const std::string& p) {
    // Handled apart because this flag belongs to the component itself and is not among the fields
    // of its type.
    if (k == "enabled") {
      if (!v.is_boolean()) {
        ctx.Error(p, "expected a boolean");
      } else {
        c.SetEnabled(v.get<bool>());
      }
      return;
    }
    const FieldInfo* f = type.FindField(k);
    if (!f) return ctx.Error(p, "unknown field '" + Shorten(k) + "' of " + type.name);
    f->load(&c, v, ctx, p);
  }

  void LoadComponent(GameObject& g, const json& c, const std::string& file,
                     const std::string& ptr) {
    if (!c.is_object()) return Error(file, ptr, "expected a component object");
    auto typeIt = c.find("type");
    if (typeIt == c.end() || !typeIt->is_string()) {
      return Error(file, ptr + "/type", "a component needs a \"type\"");
    }
    std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      return Error(file, ptr + "/type", "unknown component type '" + Shorten(typeName) + "'");
    }
    if (!type->factory) {
      return Error(file, ptr + "/type", "component type '" + typeName + "' cannot be created");
    }
    // Counted before the new component is added, so the first Animator gets 0 and the second 1,
    // matching the [N] of an override. Components added by an instance come after those of the
    // piece and continue the count.
    int index = 0;
    for (auto& existing : g.Components()) {
      if (existing->Type() == type) ++index;
    }
    Component* raw = g.AddComponent(type->factory());
    components.push_back(raw);
    checked.push_back({raw, type, file, ptr});

    // Each field is loaded once, from the outermost instance that sets it, else from here.
    std::vector<Override*> overrides = ComponentOverrides(g, typeName, index);
    // Takes the last match, the outermost. If the piece has speed 1, an inner instance sets 2 and
    // an outer one 3, only the 3 is loaded, so an overridden value leaves no pending reference or
    // error behind.
    auto source = [&overrides](const std::string& key) -> const Override* {
      const Override* found = nullptr;
      for (const Override* o : overrides) {
        if (o->value->contains(key)) found = o;
      }
      return found;
    };
    LoadContext ctx{file, &g, &scene, &errors, &refs};
    for (auto& [k, v] : c.items()) {
      if (k == "type" || source(k)) continue;
      LoadComponentKey(*raw, *type, k, v, ctx, ptr + "/" + EscapeJsonPointer(k));
    }
    for (Override* o : overrides) {
      o->used = true;
      // A context of its own, so errors and references carry the file in which the override was
      // written.
      LoadContext octx{o->file, &g, &scene, &errors, &refs};
      for (auto& [k, v] : o->value->items()) {
        // Keys that an outer instance sets are left to it; unknown fields were already reported by
        // AddOverride.
        if (source(k) != o || k == "type" || (k != "enabled" && !type->FindField(k))) continue;
        LoadComponentKey(*raw, *type, k, v, octx, o->pointer + "/" + EscapeJsonPointer(k));
      }
    }
  }

  // One key of an object.
  void LoadObjectKey(GameObject& g, const std::string& k, const json& v, const std::string& file,
                     const std::string& p) {
    if (k == "active") {
      if (!v.is_boolean()) {
        Error(file, p, "expected a boolean");
      } else if (auto top = topActive.find(&g); top != topActive.end()) {
        // Top objects are kept inactive during the load, so their flag is only noted here and
        // LoadTextUnder applies it at the end.
        top->second = v.get<bool>();
      } else {
        g.SetActive(v.get<bool>());
      }
    } else if (k == "tag") {
      if (!v.is_string()) {
        Error(file, p, "expected a string");
      } else {
        g.Tag = v.get<std::string>();
      }
    } else if (k == "layer") {
      std::string reason;
      if (!CollisionLayers::Parse(v, g.Layer, reason)) Error(file, p, reason);
    } else if (k == "transform") {
      LoadTransform(g, v, file, p);
    } else if (k == "components") {
      if (!v.is_array()) return Error(file, p, "expected a list of components");
      for (size_t i = 0; i < v.size(); ++i) {
        LoadComponent(g, v[i], file, p + "/" + std::to_string(i));
      }
    } else if (k == "children") {
      LoadList(v, file, p, &g);
    } else {
      Error(file, p,
            "unknown key '" + Shorten(k) +
                "' of an object (name, active, tag, layer, transform, components, children)");
    }
  }

  // An object from its definition, then the keys of the instances over it (the innermost first),
  // then what enclosing instances set on it.
  GameObject* LoadObject(const json& j, const std::string& file, const std::string& ptr,
                         GameObject* parent, const std::vector<InstanceEntry>& layers) {
    auto nameIt = j.find("name");
    std::string reason;
    if (nameIt == j.end() || !ValidName(*nameIt, reason)) {
      Error(file, ptr + "/name", reason.empty() ? "an object needs a non-empty \"name\"" : reason);
      return nullptr;
    }
    std::string name = nameIt->get<std::string>();
    // Layers run from the outermost in, so the first one with a name decides, and the name in the
    // definition is only the fallback.
    for (auto& l : layers) {
      if (auto n = l.entry->find("name"); n != l.entry->end()) {
        name = n->get<std::string>();
        break;
      }
    }
    // Checked with the final name, so a renamed instance is removed under its new name. Nothing
    // has been made yet, so the whole subtree is skipped.
    if (Removed(parent, name)) return nullptr;
    // Counts every ancestor in the scene, including those above the parent given to the load. An
    // object with 255 ancestors is accepted, one with 256 is not.
    int depth = 0;
    for (GameObject* p = parent; p; p = p->Parent()) ++depth;
    if (depth >= kMaxObjectDepth) {
      Error(file, ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }

    GameObject* g = scene.Adopt(std::make_unique<GameObject>(name), parent, false);
    // Only the file's top objects have base as parent, null standing for the roots. Switching them
    // off keeps everything below them asleep during the load, and true is the flag they get if no
    // key says otherwise.
    if (parent == base) {
      created.push_back(g);
      g->SetActive(false);
      topActive[g] = true;
    }
    // Several scopes can be open for one object when a piece is an instance of another, and all of
    // them get it as root. This has to precede the keys, since overrides and removals below are
    // matched by path from the root.
    for (auto& s : scopes) {
      if (!s->root) s->root = g;
    }
    // nlohmann::json keeps object keys sorted, so children are made before components, whatever
    // order the file has.
    for (auto& [k, v] : j.items()) {
      if (k == "name") continue;
      LoadObjectKey(*g, k, v, file, ptr + "/" + EscapeJsonPointer(k));
    }
    // Going from the innermost to the outermost layer lets the outermost value win for active,
    // tag, layer and transform, while components and children add up.
    for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
      for (const char* k : {"active", "tag", "layer", "transform", "components", "children"}) {
        if (auto v = l->entry->find(k); v != l->entry->end()) {
          LoadObjectKey(*g, k, *v, l->file, l->pointer + "/" + k);
        }
      }
    }
    // Comes after the object's own keys and layers, so that what an enclosing instance sets has
    // the last word.
    ApplyObjectOverrides(*g);
    return g;
  }

  // ---- references ----

  GameObject* Resolve(std::string_view path, GameObject* base) {
    // Here base is the object a relative path starts from, not the Loader's member of that name.
    // Paths without a leading dot step start at the scene roots.
    if (path == ".") return base;
    if (path.starts_with("./") || path.starts_with("../") || path == "..") {
      return base ? base->Find(path) : nullptr;
    }
    return scene.Find(path);
  }

  void ResolveRefs() {
    // The resolver captures this Loader, so it is reset before the function returns.
    SetScenePathResolver([this](std::string_view p, GameObject* b) { return Resolve(p, b); });
    for (size_t i = 0; i < refs.size(); ++i) {
      PendingRef& r = refs[i];
      std::string path = r.path;
      std::string type;
      // "Door#Animator" is split into the path "Door" and the type "Animator". Without a '#' the
      // type stays empty and assign gets just the object.
      if (auto hash = path.find('#'); hash != std::string::npos) {
        type = path.substr(hash + 1);
        path.resize(hash);
      }
      // "#Type" alone names a component of the object itself.
      GameObject* target = path.empty() && !type.empty() ? r.base : Resolve(path, r.base);
      if (!target) {
        Error(r.file, r.pointer, "reference '" + Shorten(r.path) + "' names no object");
        continue;
      }
      // Returns an error text, empty on success. A reference that fails does not stop the others
      // from being tried.
      std::string err = r.assign(target, type);
      if (!err.empty()) Error(r.file, r.pointer, err);
    }
    SetScenePathResolver(nullptr);
  }

  void Rollback() {
    // Discarding the top objects deletes everything below them. The pointers in components and
    // checked dangle from then on and must not be used.
    for (GameObject* g : created) scene.Discard(g);
    created.clear();
    topActive.clear();
  }
};

// Errors of one load: each once (a piece used many times repeats its own), texts kept short.
void TidyErrors(std::vector<LoadError>& errors, size_t from) {
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  size_t out = from;
  for (size_t i = from; i < errors.size(); ++i) {
    LoadError e = std::move(errors[i]);
    // Texts are shortened before they are compared, so errors that differ only in the part cut
    // away count as one. Entries before from belong to the caller and stay as they are.
    e.pointer = ShortenMiddle(e.pointer);
    e.reason = Shorten(std::move(e.reason), kMaxErrorChars);
    if (!seen.insert({e.file, e.pointer, e.reason}).second) continue;
    errors[out++] = std::move(e);
  }
  errors.resize(out);
}

}  // namespace

bool SceneLoader::LoadTextUnder(Scene& scene, const std::string& text, const std::string& fileName,
                                GameObject* parent, std::vector<LoadError>& errors,
                                std::vector<GameObject*>* made) {
  // Errors are appended and success is judged by growth, so the caller may pass a list that
  // already holds some.
  size_t before = errors.size();
  Loader loader(scene, errors);
  loader.base = parent;
  loader.LoadTop(text, fileName, parent);
  // After an earlier error some objects may be missing, and resolving would only add errors that
  // follow from it. The component checks come after resolving so that they see the references
  // filled in.
  if (errors.size() == before) {
    loader.ResolveRefs();
    for (auto& c : loader.checked) {
      CheckLoadedComponent(*c.type, *c.component, c.file, c.pointer, errors);
    }
  }
  if (errors.size() != before) {
    loader.Rollback();
    TidyErrors(errors, before);
    return false;
  }
  // Every reference is set by now, and the top objects are still switched off, so OnLoaded runs
  // before this load wakes anything.
  for (Component* c : loader.components) {
    Engine::Guard(c, "OnLoaded", [c] { c->OnLoaded(); });
  }
  // Now the whole file is in: top objects take their own flags, and in a live scene those under
  // an active parent wake, parent first.
  std::vector<Handle<GameObject>> tops(loader.created.begin(), loader.created.end());
  for (const Handle<GameObject>& h : tops) {
    GameObject* g = h.Get();
    if (!g) continue;
    // Waking one top object runs component code that may remove another, so each is reached
    // through a handle and looked up only if it still exists.
    auto it = loader.topActive.find(g);
    g->SetActive(it == loader.topActive.end() || it->second);
  }
  // Only top objects that survived activation are handed out. On failure the function returned
  // earlier and made is left as it was.
  if (made) {
    for (const Handle<GameObject>& h : tops) {
      if (GameObject* g = h.Get()) made->push_back(g);
    }
  }
  return true;
}

bool SceneLoader::LoadText(Scene& scene, const std::string& text, const std::string& fileName,
                           std::vector<LoadError>& errors) {
  return LoadTextUnder(scene, text, fileName, nullptr, errors);
}

bool SceneLoader::LoadFileUnder(Scene& scene, const std::string& path, GameObject* parent,
                                std::vector<LoadError>& errors, std::vector<GameObject*>* made) {
  std::string why;
  auto text = ReadAssetFile(path, &why);
  if (!text) {
    errors.push_back({path, "", "cannot read the file: " + why});
    return false;
  }
  return LoadTextUnder(scene, *text, path, parent, errors, made);
}

bool SceneLoader::LoadFile(Scene& scene, const std::string& path, bool assetRelative,
                           std::vector<LoadError>& errors) {
  // The flag only decides how this first file is read. Files it includes or takes pieces from go
  // through ReadAssetFile either way.
  if (assetRelative) return LoadFileUnder(scene, path, nullptr, errors);
  std::string why;
  auto text = ReadWholeFile(path, &why);
  if (!text) {
    errors.push_back({path, "", "cannot read the file: " + why});
    return false;
  }
  return LoadText(scene, *text, path, errors);
}

std::string SceneLoader::FormatErrors(const std::vector<LoadError>& errors) {
  std::ostringstream out;
  for (auto& e : errors) {
    // One line an error, such as "a.json: /0/name: reason"; an empty pointer, meaning the whole
    // file, is shown as "/".
    out << e.file << ": " << (e.pointer.empty() ? "/" : e.pointer) << ": " << e.reason << "\n";
  }
  return out.str();
}

namespace {
void DumpObject(const GameObject& g, std::ostream& out, int depth,
                const std::function<bool(const Vector3&, Vector2&)>& toScreen) {
  Vector3 p = g.GetTransform().Position();
  out << std::string(depth * 2, ' ') << g.Name << (g.ActiveSelf() ? "" : " [inactive]")
      << (g.ActiveSelf() && !g.ActiveInHierarchy() ? " [hidden by parent]" : "") << "  world("
      << p.x << ", " << p.y << ", " << p.z << ")";
  Vector2 s;
  // The screen part is left out if no projection was given or if it returns false for this point.
  if (toScreen && toScreen(p, s)) out << "  screen(" << s.x << ", " << s.y << ")";
  std::vector<std::string> types;
  // Starts at 1 to leave out the Transform. The braces are written with the first and the last
  // entry, so an object without other components prints none.
  for (size_t i = 1; i < g.Components().size(); ++i) {
    auto& c = g.Components()[i];
    out << (i == 1 ? "  {" : ", ") << c->TypeName() << (c->Enabled() ? "" : " (disabled)");
    if (i + 1 == g.Components().size()) out << "}";
  }
  out << "\n";
  for (auto& c : g.Children()) DumpObject(*c, out, depth + 1, toScreen);
}

void DumpObjectFields(const GameObject& g, std::ostream& out) {
  const Transform& t = g.GetTransform();
  Vector3 pos = t.LocalPosition(), scale = t.LocalScale();
  Quaternion rot = t.LocalRotation();
  // Position, rotation and scale are local here, unlike the world position DumpObject prints.
  json head = {{"active", g.ActiveSelf()},
               {"tag", g.Tag},
               {"layer", g.Layer},
               {"position", {pos.x, pos.y, pos.z}},
               {"rotation", {rot.x, rot.y, rot.z, rot.w}},
               {"scale", {scale.x, scale.y, scale.z}}};
  out << g.Path() << " " << head.dump() << "\n";
  for (size_t i = 1; i < g.Components().size(); ++i) {
    const Component& c = *g.Components()[i];
    // A component whose type is not registered still gets a line, with {} in place of its fields.
    const TypeInfo* type = TypeRegistry::Instance().Of(c);
    out << "  " << c.TypeName() << (c.Enabled() ? "" : " (disabled)") << " "
        << (type ? DumpFields(type->fields, &c).dump() : "{}") << "\n";
  }
  for (auto& child : g.Children()) DumpObjectFields(*child, out);
}
}  // namespace

void DumpScene(const Scene& scene, std::ostream& out,
               const std::function<bool(const Vector3&, Vector2&)>& toScreen) {
  for (auto& r : scene.Roots()) DumpObject(*r, out, 0, toScreen);
}

void DumpSceneFields(const Scene& scene, std::ostream& out) {
  for (auto& r : scene.Roots()) DumpObjectFields(*r, out);
}

void ListTypes(std::ostream& out) {
  for (auto& [name, info] : TypeRegistry::Instance().All()) {
    out << name;
    // A base type follows the name as " : Base"; fields and methods are indented below it.
    if (!info->baseName.empty()) out << " : " << info->baseName;
    out << "\n";
    for (auto& f : info->fields) {
      std::string flags = f.FlagsText();
      out << "  field  " << f.name << ": " << f.typeName << (flags.empty() ? "" : " ") << flags
          << "\n";
    }
    for (auto& m : info->methods) {
      out << "  method " << m.name << "(" << m.argType << ")"
          << (m.returnsRoutine ? " routine" : "") << "\n";
    }
  }
}

}  // namespace platform
