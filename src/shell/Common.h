#pragma once
// What every game file needs from the engine. The game lives in namespace farm and sees the
// engine's names unqualified. Sources that describe or register a type include
// platform/core/TypeRegistry.h (and with it Schema.h) themselves.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace farm {
using namespace platform;
}  // namespace farm
