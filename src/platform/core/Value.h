#pragma once
#include <string>
#include <variant>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/PointerEventData.h"

namespace platform {

// An argument of a method called by name: fixed in a scene file or passed by an event.
using Value = std::variant<std::monostate, bool, int, float, std::string, Handle<Object>, Vector3,
                           PointerEventData>;

enum class ArgKind { None, Bool, Int, Float, String, Object, Vector3, Pointer };

const char* ArgKindName(ArgKind kind);

}  // namespace platform
