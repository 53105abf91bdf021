#pragma once
// The names of Schema.h for headers that only name them: a type's `Describe` declaration and the
// declaration of its field traits. Their definitions, which need the JSON library, go in the .cpp
// with Schema.h.
#include <nlohmann/json_fwd.hpp>

namespace platform {

using nlohmann::json;

struct LoadError;
struct LoadContext;
struct CopyContext;
template <typename T>
class Schema;

// How a field type loads from a scene file, dumps and copies. Specialise for new field types.
template <typename V, typename Enable = void>
struct FieldTraits;

}  // namespace platform
