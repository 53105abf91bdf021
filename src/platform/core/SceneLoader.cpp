#include "platform/core/SceneLoader.h"

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

using nlohmann::json;

namespace {

struct Loader {
  Scene& scene;
  std::vector<LoadError>& errors;
  std::vector<PendingRef> refs;
  std::vector<std::string> includeStack;
  std::vector<GameObject*> created;  // roots made by this load (for rollback)
  std::vector<Component*> components;
  struct Created {
    Component* component;
    const TypeInfo* type;
    std::string file, pointer;
  };
  std::vector<Created> checked;  // every component this load made, for the field checks

  void Error(const std::string& file, const std::string& ptr, const std::string& reason) {
    errors.push_back({file, ptr, reason});
  }

  bool Parse(const std::string& text, const std::string& file, json& out) {
    try {
      out = json::parse(text, nullptr, true, true);
      return true;
    } catch (const json::parse_error& e) {
      Error(file, "", std::string("invalid JSON: ") + e.what());
      return false;
    }
  }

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
      if (j.size() != 1) Error(file, ptr, "an include entry has only the key \"include\"");
      if (!inc->is_string()) return Error(file, ptr + "/include", "expected a file path");
      Include(inc->get<std::string>(), file, ptr + "/include", parent);
      return;
    }
    LoadObject(j, file, ptr, parent);
  }

  void Include(const std::string& path, const std::string& from, const std::string& ptr,
               GameObject* parent) {
    for (auto& f : includeStack) {
      if (f == path) return Error(from, ptr, "include cycle through '" + path + "'");
    }
    auto text = ReadAssetFile(path);
    if (!text) return Error(from, ptr, "cannot read included file '" + path + "'");
    LoadTop(*text, path, parent);
  }

  void LoadTop(const std::string& text, const std::string& file, GameObject* parent) {
    json doc;
    if (!Parse(text, file, doc)) return;
    includeStack.push_back(file);
    if (doc.is_array()) {
      LoadList(doc, file, "", parent);
    } else if (doc.is_object() && doc.contains("objects")) {
      for (auto& [k, v] : doc.items()) {
        if (k != "objects") Error(file, "/" + EscapeJsonPointer(k), "unknown key of a scene file");
      }
      LoadList(doc["objects"], file, "/objects", parent);
    } else if (doc.is_object()) {
      LoadEntry(doc, file, "", parent);
    } else {
      Error(file, "", "expected an object or a list of objects");
    }
    includeStack.pop_back();
  }

  void LoadTransform(GameObject& g, const json& t, const std::string& file,
                     const std::string& ptr) {
    if (!t.is_object()) return Error(file, ptr, "expected {position, rotation, scale}");
    LoadContext ctx{file, &g, &scene, &errors, &refs};
    Transform& tr = g.GetTransform();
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

  void LoadComponent(GameObject& g, const json& c, const std::string& file,
                     const std::string& ptr) {
    if (!c.is_object()) return Error(file, ptr, "expected a component object");
    auto typeIt = c.find("type");
    if (typeIt == c.end() || !typeIt->is_string()) {
      return Error(file, ptr + "/type", "a component needs a \"type\"");
    }
    std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) return Error(file, ptr + "/type", "unknown component type '" + typeName + "'");
    if (!type->factory) {
      return Error(file, ptr + "/type", "component type '" + typeName + "' cannot be created");
    }
    auto component = type->factory();
    Component* raw = g.AddComponent(std::move(component));
    components.push_back(raw);
    checked.push_back({raw, type, file, ptr});
    LoadContext ctx{file, &g, &scene, &errors, &refs};
    for (auto& [k, v] : c.items()) {
      std::string p = ptr + "/" + EscapeJsonPointer(k);
      if (k == "type") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) {
          Error(file, p, "expected a boolean");
        } else {
          raw->SetEnabled(v.get<bool>());
        }
        continue;
      }
      const FieldInfo* f = type->FindField(k);
      if (!f) {
        Error(file, p, "unknown field '" + k + "' of " + typeName);
        continue;
      }
      f->load(raw, v, ctx, p);
    }
  }

  void LoadObject(const json& j, const std::string& file, const std::string& ptr,
                  GameObject* parent) {
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      return Error(file, ptr + "/name", "an object needs a non-empty \"name\"");
    }
    std::string name = nameIt->get<std::string>();
    if (name.find('/') != std::string::npos || name.find('#') != std::string::npos) {
      return Error(file, ptr + "/name", "an object name may not hold '/' or '#'");
    }
    auto owned = std::make_unique<GameObject>(name);
    GameObject* g = scene.Adopt(std::move(owned), parent, false);
    if (!parent) created.push_back(g);
    for (auto& [k, v] : j.items()) {
      std::string p = ptr + "/" + EscapeJsonPointer(k);
      if (k == "name") continue;
      if (k == "active") {
        if (!v.is_boolean()) {
          Error(file, p, "expected a boolean");
        } else {
          g->SetActive(v.get<bool>());
        }
      } else if (k == "tag") {
        if (!v.is_string()) {
          Error(file, p, "expected a string");
        } else {
          g->Tag = v.get<std::string>();
        }
      } else if (k == "layer") {
        if (!v.is_number_integer()) {
          Error(file, p, "expected an integer");
        } else {
          g->Layer = v.get<int>();
        }
      } else if (k == "transform") {
        LoadTransform(*g, v, file, p);
      } else if (k == "components") {
        if (!v.is_array()) {
          Error(file, p, "expected a list of components");
          continue;
        }
        for (size_t i = 0; i < v.size(); ++i) {
          LoadComponent(*g, v[i], file, p + "/" + std::to_string(i));
        }
      } else if (k == "children") {
        LoadList(v, file, p, g);
      } else {
        Error(file, p,
              "unknown key '" + k +
                  "' of an object (name, active, tag, layer, transform, "
                  "components, children)");
      }
    }
  }

  GameObject* Resolve(std::string_view path, GameObject* base) {
    if (path == ".") return base;
    if (path.starts_with("./") || path.starts_with("../") || path == "..") {
      return base ? base->Find(path) : nullptr;
    }
    return scene.Find(path);
  }

  void ResolveRefs() {
    SetScenePathResolver([this](std::string_view p, GameObject* b) { return Resolve(p, b); });
    for (size_t i = 0; i < refs.size(); ++i) {
      PendingRef& r = refs[i];
      std::string path = r.path;
      std::string type;
      if (auto hash = path.find('#'); hash != std::string::npos) {
        type = path.substr(hash + 1);
        path.resize(hash);
      }
      // "#Type" alone names a component of the object itself.
      GameObject* target = path.empty() && !type.empty() ? r.base : Resolve(path, r.base);
      if (!target) {
        Error(r.file, r.pointer, "reference '" + r.path + "' names no object");
        continue;
      }
      std::string err = r.assign(target, type);
      if (!err.empty()) Error(r.file, r.pointer, err);
    }
    SetScenePathResolver(nullptr);
  }

  void Rollback() {
    for (GameObject* g : created) {
      auto& roots = const_cast<std::vector<std::unique_ptr<GameObject>>&>(scene.Roots());
      std::erase_if(roots, [g](auto& p) { return p.get() == g; });
    }
    created.clear();
  }
};

}  // namespace

bool SceneLoader::LoadText(Scene& scene, const std::string& text, const std::string& fileName,
                           std::vector<LoadError>& errors) {
  size_t before = errors.size();
  Loader loader{scene, errors, {}, {}, {}, {}, {}};
  loader.LoadTop(text, fileName, nullptr);
  if (errors.size() == before) {
    loader.ResolveRefs();
    for (auto& c : loader.checked) {
      CheckLoadedComponent(*c.type, *c.component, c.file, c.pointer, errors);
    }
  }
  if (errors.size() != before) {
    loader.Rollback();
    return false;
  }
  for (Component* c : loader.components) {
    Engine::Guard(c, "OnLoaded", [c] { c->OnLoaded(); });
  }
  return true;
}

bool SceneLoader::LoadFile(Scene& scene, const std::string& path, bool assetRelative,
                           std::vector<LoadError>& errors) {
  auto text = assetRelative ? ReadAssetFile(path) : ReadWholeFile(path);
  if (!text) {
    errors.push_back({path, "", "cannot read the file"});
    return false;
  }
  return LoadText(scene, *text, path, errors);
}

std::string SceneLoader::FormatErrors(const std::vector<LoadError>& errors) {
  std::ostringstream out;
  for (auto& e : errors) {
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
  if (toScreen && toScreen(p, s)) out << "  screen(" << s.x << ", " << s.y << ")";
  std::vector<std::string> types;
  for (size_t i = 1; i < g.Components().size(); ++i) {
    auto& c = g.Components()[i];
    out << (i == 1 ? "  {" : ", ") << c->TypeName() << (c->Enabled() ? "" : " (disabled)");
    if (i + 1 == g.Components().size()) out << "}";
  }
  out << "\n";
  for (auto& c : g.Children()) DumpObject(*c, out, depth + 1, toScreen);
}
}  // namespace

void DumpScene(const Scene& scene, std::ostream& out,
               const std::function<bool(const Vector3&, Vector2&)>& toScreen) {
  for (auto& r : scene.Roots()) DumpObject(*r, out, 0, toScreen);
}

void ListTypes(std::ostream& out) {
  for (auto& [name, info] : TypeRegistry::Instance().All()) {
    out << name;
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
