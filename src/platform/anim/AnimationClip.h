#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"

namespace platform {

// The float channels a clip can animate on one object.
enum class AnimChannel : uint8_t {
  PositionX,
  PositionY,
  PositionZ,
  RotationZ,  // local z angle in degrees
  ScaleX,
  ScaleY,
  ScaleZ,
  ColorR,  // the sprite renderer's colour
  ColorG,
  ColorB,
  ColorA,
};
inline constexpr int kAnimChannelCount = 11;

struct FloatTrack {
  AnimChannel Channel = AnimChannel::PositionX;
  AnimationCurve Curve;
};

// Step keys: a key's value holds until the next key; before the first key, the first value.
struct SpriteKey {
  float Time = 0;
  std::string Sprite;
};
struct ActiveKey {
  float Time = 0;
  bool Active = true;
};

// Everything a clip animates on one object, named by its path from the animated object ("" is the
// animated object itself, "Arm/Hand" a descendant).
struct ClipTrack {
  std::string Path;
  std::vector<FloatTrack> Floats;
  std::vector<SpriteKey> Sprites;
  std::vector<ActiveKey> Active;
};

// A method called by name on the animated object's components when playback passes `Time`.
struct ClipEvent {
  float Time = 0;
  std::string Method;
  json Argument;  // null: none
};

// A clip: tracks over `Length` seconds, played once or looped, with events.
struct AnimationClip {
  std::string Name;
  std::string File;  // where it was read from (for messages)
  float Length = 0;
  bool Loop = false;
  std::vector<ClipTrack> Tracks;
  std::vector<ClipEvent> Events;  // by time
};

const char* AnimChannelName(AnimChannel channel);
const std::string* SampleSprite(const std::vector<SpriteKey>& keys, float t);
bool SampleActive(const std::vector<ActiveKey>& keys, float t);

// Reads a clip from its JSON form (see docs/animation.md). `ptr` is where it sits in `file`
// (empty for a clip file). `defaultName` names it when the JSON does not.
std::shared_ptr<AnimationClip> ParseClip(const json& j, const std::string& file,
                                         const std::string& ptr, const std::string& defaultName,
                                         std::vector<LoadError>& errors);

}  // namespace platform
