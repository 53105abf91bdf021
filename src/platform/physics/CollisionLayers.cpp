/*
 * Keeps the names of the collision layers and turns the physics settings into the layer pairs that
 * Physics2D ignores. LoadSettings reads the name list first, because the collidesWith entries are
 * looked up in it. A layer's number is its position in that list, which Find, NameOf, Parse and
 * Print all work from.
 */
#include "platform/physics/CollisionLayers.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/app/Settings.h"
#include "platform/physics/Physics2D.h"

namespace platform {
namespace {

constexpr std::string_view kLayersKey = "physics.layers";
constexpr std::string_view kCollidesPrefix = "physics.collidesWith.";

// Holds "Default" as layer 0 until LoadSettings replaces it, so lookups work before the settings
// are read.
std::vector<std::string>& Table() {
  static std::vector<std::string> names{"Default"};
  return names;
}

// A letter, then letters, digits, '_' or '-': a name that reads the same in a settings key.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  char first = name[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

int IndexIn(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

// Works on local copies and changes the shared names and pairs only after the last check, so a
// failed load leaves the previous layers in force.
bool CollisionLayers::LoadSettings(const Settings& settings, std::string* error) {
  std::vector<std::string> names{"Default"};
  if (const nlohmann::json* v = settings.Find(kLayersKey)) {
    const std::string key(kLayersKey);
    if (!v->is_array() || v->empty()) {
      return Fail(error, key + ": expected a list of layer names");
    }
    if (v->size() > static_cast<size_t>(Physics2D::LayerCount)) {
      return Fail(error, key + ": at most " + std::to_string(Physics2D::LayerCount) +
                             " layers, not " + std::to_string(v->size()));
    }
    // A given list replaces the built-in one entirely; "Default" exists only if the list names it.
    names.clear();
    for (size_t i = 0; i < v->size(); ++i) {
      const auto& n = (*v)[i];
      const std::string at = key + "[" + std::to_string(i) + "]";
      if (!n.is_string() || !IsValidName(n.get<std::string>())) {
        return Fail(error, at + ": a layer name starts with a letter and holds letters, digits, "
                                "'_' or '-'");
      }
      // A repeated name would be unreachable, since IndexIn returns the first match.
      if (IndexIn(names, n.get<std::string>()) >= 0) {
        return Fail(error, at + ": layer '" + n.get<std::string>() + "' is named twice");
      }
      names.push_back(n.get<std::string>());
    }
  }

  // Each layer's own mask of the layers it allows; a pair collides when both allow it.
  std::array<uint32_t, Physics2D::LayerCount> allows;
  // A layer without a collidesWith entry, named or not, allows every layer.
  allows.fill(Physics2D::AllLayers);
  for (const std::string& key : settings.Keys()) {
    if (!key.starts_with("physics.") || key == kLayersKey) continue;
    if (!key.starts_with(kCollidesPrefix)) {
      return Fail(error, key + ": unknown setting (physics.layers, physics.collidesWith.<layer>)");
    }
    const std::string layer = key.substr(kCollidesPrefix.size());
    const int self = IndexIn(names, layer);
    if (self < 0) {
      return Fail(error, key + ": no layer '" + layer + "' (layers: " + Join(names) + ")");
    }
    const nlohmann::json& list = *settings.Find(key);
    if (!list.is_array()) return Fail(error, key + ": expected a list of layer names");
    // Bit n stands for layer n, so a list naming layers 0 and 2 gives mask 5. An empty list gives
    // 0, and a layer that leaves out its own name does not collide with itself.
    uint32_t mask = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& n = list[i];
      const int other = n.is_string() ? IndexIn(names, n.get<std::string>()) : -1;
      if (other < 0) {
        return Fail(error, key + "[" + std::to_string(i) + "]: " +
                               (n.is_string() ? "no layer '" + n.get<std::string>() + "'"
                                              : std::string("expected a layer name")) +
                               " (layers: " + Join(names) + ")");
      }
      mask |= 1u << other;
    }
    allows[self] = mask;
  }

  Table() = std::move(names);
  // The loop below only adds ignored pairs, so those of an earlier load have to be cleared first.
  Physics2D::ResetLayerCollisions();
  for (int a = 0; a < Physics2D::LayerCount; ++a) {
    for (int b = a; b < Physics2D::LayerCount; ++b) {
      // Both sides must agree: if layer 1 lists only layer 2 and layer 2 has no entry, they
      // collide, but if layer 2 lists only layer 0, they do not. Starting b at a visits each pair
      // once, including a layer with itself.
      bool collide = ((allows[a] >> b) & 1u) && ((allows[b] >> a) & 1u);
      if (!collide) Physics2D::IgnoreLayerCollision(a, b);
    }
  }
  return true;
}

void CollisionLayers::ResetToDefault() {
  Table() = {"Default"};
  Physics2D::ResetLayerCollisions();
}

const std::vector<std::string>& CollisionLayers::Names() { return Table(); }

int CollisionLayers::Find(std::string_view name) { return IndexIn(Table(), name); }

// A number without a name comes back as its digits: with two names, layer 7 gives "7".
std::string CollisionLayers::NameOf(int layer) {
  const auto& names = Table();
  if (layer >= 0 && static_cast<size_t>(layer) < names.size()) return names[layer];
  return std::to_string(layer);
}

bool CollisionLayers::Parse(const nlohmann::json& value, int& layer, std::string& error) {
  // An integer is taken without a look at the names, so unnamed layers can be used by number. On
  // failure layer keeps its old value.
  if (value.is_number_integer()) {
    layer = value.get<int>();
    return true;
  }
  if (value.is_string()) {
    int found = Find(value.get<std::string>());
    if (found >= 0) {
      layer = found;
      return true;
    }
    error = "unknown layer '" + value.get<std::string>() + "' (layers: " + Join(Table()) + ")";
    return false;
  }
  error = "expected a layer name or number (layers: " + Join(Table()) + ")";
  return false;
}

void CollisionLayers::Print(std::ostream& out) {
  const auto& names = Table();
  const int named = static_cast<int>(names.size());
  out << "collision layers (settings physics.layers, physics.collidesWith.<layer>; an object "
         "writes \"layer\": \"<name>\")\n";
  for (int a = 0; a < named; ++a) {
    std::vector<std::string> with;
    for (int b = 0; b < named; ++b) {
      if (!Physics2D::GetIgnoreLayerCollision(a, b)) with.push_back(names[b]);
    }
    // Unnamed layers are shortened to one range when this layer collides with all of them: 3 names
    // and a LayerCount of 32 would give "unnamed 3..31". Otherwise the ones it collides with are
    // listed by number.
    int unnamed = 0;
    for (int b = named; b < Physics2D::LayerCount; ++b) {
      if (!Physics2D::GetIgnoreLayerCollision(a, b)) ++unnamed;
    }
    if (named < Physics2D::LayerCount && unnamed == Physics2D::LayerCount - named) {
      with.push_back("unnamed " + std::to_string(named) + ".." +
                     std::to_string(Physics2D::LayerCount - 1));
    } else {
      for (int b = named; b < Physics2D::LayerCount; ++b) {
        if (!Physics2D::GetIgnoreLayerCollision(a, b)) with.push_back(std::to_string(b));
      }
    }
    out << "  layer " << a << " " << names[a] << ": collides with "
        << (with.empty() ? std::string("nothing") : Join(with)) << "\n";
  }
}

}  // namespace platform
