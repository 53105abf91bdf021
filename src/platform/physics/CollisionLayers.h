#pragma once
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Settings;

// Names for GameObject::Layer and which layers collide, from the settings:
//   physics.layers                 names in order; a layer's number is its place (0..31)
//   physics.collidesWith.<layer>   the only layers that layer touches
// A layer without a collidesWith list touches every layer; two layers collide unless either
// one's list leaves the other out, so the matrix stays symmetric. Without settings there is one
// layer, "Default", touching everything. The matrix itself lives in Physics2D.
class CollisionLayers {
 public:
  // Replaces the names and the matrix; on an error nothing changes and `error` names the key.
  static bool LoadSettings(const Settings& settings, std::string* error);
  // Back to the single "Default" layer and a matrix where everything collides.
  static void ResetToDefault();

  static const std::vector<std::string>& Names();
  // The number of a named layer, or -1.
  static int Find(std::string_view name);
  // The layer's name, or its number as text when it has none.
  static std::string NameOf(int layer);

  // A scene file's "layer" value: a layer name or a number. On failure `error` says why and
  // lists the known names.
  static bool Parse(const nlohmann::json& value, int& layer, std::string& error);

  // The names and the matrix, for --list-types.
  static void Print(std::ostream& out);
};

}  // namespace platform
