#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

namespace platform {

// Scene files: JSON with comments. A file holds one object, a list of objects, or
// {"pieces": {...}, "objects": [...]}. An object: name, active, tag, layer, transform {position,
// rotation, scale}, components [{"type": ..., "enabled": ..., fields...}], children [...];
// {"include": "file"} in a list splices another file's objects in; {"piece": "file" |
// "file#Name" | "#Name", ...} is an instance of a piece (a file's one object, or one of a file's
// "pieces") with its own name, transform, overrides ("set"), left-out objects ("remove") and added
// components and children. References are paths from the scene root ("Carrots/Holes/Hole3#Hole")
// or relative to the object ("./Mole", "../Hole2"). docs/engine.md describes it all.
class SceneLoader {
 public:
  // `path` is relative to the asset root unless `assetRelative` is false. The scene is not made
  // live. On any error nothing of this load stays in the scene.
  static bool LoadFile(Scene& scene, const std::string& path, bool assetRelative,
                       std::vector<LoadError>& errors);
  static bool LoadText(Scene& scene, const std::string& text, const std::string& fileName,
                       std::vector<LoadError>& errors);
  // Loads the asset file `path` under `parent` (at the top when null), also into a live scene:
  // nothing wakes until the whole file has loaded, then the new objects that are active under an
  // active parent wake as SetActive wakes them. References still name objects from the scene
  // root (or relative to their own object). `made`, when given, receives the file's top objects.
  // On any error nothing of this load stays.
  static bool LoadFileUnder(Scene& scene, const std::string& path, GameObject* parent,
                            std::vector<LoadError>& errors,
                            std::vector<GameObject*>* made = nullptr);
  static bool LoadTextUnder(Scene& scene, const std::string& text, const std::string& fileName,
                            GameObject* parent, std::vector<LoadError>& errors,
                            std::vector<GameObject*>* made = nullptr);
  static std::string FormatErrors(const std::vector<LoadError>& errors);
};

// --dump-scene: the object tree with active flags and positions. `toScreen` may give the window
// pixel position of a world point.
void DumpScene(const Scene& scene, std::ostream& out,
               const std::function<bool(const Vector3&, Vector2&)>& toScreen = {});
// Every object (path, active flag, tag, layer, local transform) and every described field of
// each of its components, one line each: two ways of writing a scene compare equal by this.
void DumpSceneFields(const Scene& scene, std::ostream& out);
// --list-types: every registered component type with its fields and methods.
void ListTypes(std::ostream& out);

}  // namespace platform
