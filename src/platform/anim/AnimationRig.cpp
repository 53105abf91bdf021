/*
 * Plays clips onto a tree of objects by way of poses. Bind resolves a clip's track paths to shared
 * targets and records the values those objects have at that moment. Defaults, Sample and Blend
 * then work on poses alone, whose entries line up with targets_ by index, and Apply writes a
 * finished pose to the objects. A clip has to be bound before it is sampled. The event functions
 * keep no state: CollectClipEvents picks the events that a span of playback passes, and
 * FireClipEvent calls the matching component methods.
 */
#include "platform/anim/AnimationRig.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

namespace {
constexpr uint16_t Bit(AnimChannel c) { return uint16_t(1u << static_cast<int>(c)); }
constexpr uint16_t kPositionBits =
    Bit(AnimChannel::PositionX) | Bit(AnimChannel::PositionY) | Bit(AnimChannel::PositionZ);
constexpr uint16_t kScaleBits =
    Bit(AnimChannel::ScaleX) | Bit(AnimChannel::ScaleY) | Bit(AnimChannel::ScaleZ);
constexpr uint16_t kColorBits = Bit(AnimChannel::ColorR) | Bit(AnimChannel::ColorG) |
                                Bit(AnimChannel::ColorB) | Bit(AnimChannel::ColorA);
// Index of the first channel in each group. The code reaches the others as kPosX + 1, kPosX + 2
// and so on, so the order within AnimChannel must not change.
constexpr int kPosX = static_cast<int>(AnimChannel::PositionX);
constexpr int kRotZ = static_cast<int>(AnimChannel::RotationZ);
constexpr int kScaleX = static_cast<int>(AnimChannel::ScaleX);
constexpr int kColorR = static_cast<int>(AnimChannel::ColorR);
}  // namespace

float ClipLocalTime(float length, bool loop, float time) {
  // With length 2, time 5 gives 1 when looping and 2 when not. Time 4 gives 0 when looping,
  // because the end of one cycle is the start of the next.
  if (length <= 0 || time <= 0) return 0;
  if (!loop) return std::min(time, length);
  float t = std::fmod(time, length);
  return t < 0 ? t + length : t;
}

void AnimationRig::Clear() {
  // Both go together, since the maps in clips_ hold indices into targets_. The objects keep
  // whatever values were last applied.
  targets_.clear();
  clips_.clear();
}

void AnimationRig::Capture(Target& t, uint16_t newChannels, bool sprite, bool active) {
  GameObject* g = t.Object.Get();
  if (!g) return;
  Transform& tr = g->GetTransform();
  // A group whose channels are all recorded already is not read again. Binding another clip with
  // the same channels during playback therefore keeps the first defaults instead of taking
  // animated values for them.
  uint16_t fresh = newChannels & ~t.Channels;
  if (fresh & kPositionBits) {
    Vector3 p = tr.LocalPosition();
    t.Default[kPosX] = p.x;
    t.Default[kPosX + 1] = p.y;
    t.Default[kPosX + 2] = p.z;
  }
  if (fresh & Bit(AnimChannel::RotationZ)) {
    // All three angles are kept, because Apply rebuilds the whole rotation and needs x and y
    // besides the animated z.
    t.DefaultEuler = tr.LocalEulerAngles();
    t.Default[kRotZ] = t.DefaultEuler.z;
  }
  if (fresh & kScaleBits) {
    Vector3 s = tr.LocalScale();
    t.Default[kScaleX] = s.x;
    t.Default[kScaleX + 1] = s.y;
    t.Default[kScaleX + 2] = s.z;
  }
  if (fresh & kColorBits) {
    Color c;
    if (auto* r = g->GetComponent<SpriteRenderer>()) c = r->Color;
    t.Default[kColorR] = c.r;
    t.Default[kColorR + 1] = c.g;
    t.Default[kColorR + 2] = c.b;
    t.Default[kColorR + 3] = c.a;
  }
  t.Channels |= newChannels;
  if (sprite && !t.Sprite) {
    t.Sprite = true;
    if (auto* r = g->GetComponent<SpriteRenderer>()) {
      t.HasDefaultSprite = true;
      t.DefaultSprite = r->Sprite.Name();
    }
  }
  if (active && !t.Active) {
    t.Active = true;
    t.DefaultActive = g->ActiveSelf();
  }
}

int AnimationRig::TargetFor(GameObject& root, const std::string& path, const AnimationClip& clip) {
  GameObject* g = path.empty() ? &root : root.Find(path);
  if (!g) {
    LogWarning("Clip '{0}' ({1}) animates '{2}', which '{3}' does not have", clip.Name, clip.File,
               path, root.Path());
    return -1;
  }
  // Matched by object and not by path, so different paths that lead to the same object share one
  // target and its defaults.
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].Object.Get() == g) return static_cast<int>(i);
  }
  Target t;
  t.Object = Handle<GameObject>(g);
  t.Path = path;
  targets_.push_back(std::move(t));
  return static_cast<int>(targets_.size() - 1);
}

void AnimationRig::Bind(GameObject& root, const AnimationClip& clip) {
  // Clips are known by address, so binding one again does nothing, and a bound clip must stay
  // where it is. The map has one entry per track, with -1 for a missing object, to stay in step
  // with clip.Tracks.
  if (clips_.count(&clip)) return;
  std::vector<int> map;
  for (const ClipTrack& track : clip.Tracks) {
    int ti = TargetFor(root, track.Path, clip);
    map.push_back(ti);
    if (ti < 0) continue;
    uint16_t channels = 0;
    for (const FloatTrack& f : track.Floats) channels |= Bit(f.Channel);
    Capture(targets_[ti], channels, !track.Sprites.empty(), !track.Active.empty());
  }
  clips_.emplace(&clip, std::move(map));
}

void AnimationRig::Defaults(Pose& pose) const {
  // Starts from blank entries, so nothing of an earlier pose remains. Each recorded channel is
  // marked as driven, which means a clip sampled on top leaves the channels it does not animate at
  // their defaults. Active is -1 where no bound clip switches the object.
  pose.assign(targets_.size(), TargetPose{});
  for (size_t i = 0; i < targets_.size(); ++i) {
    const Target& t = targets_[i];
    pose[i].Values = t.Default;
    pose[i].Driven = t.Channels;
    pose[i].SpriteIsDefault = t.Sprite && t.HasDefaultSprite;
    pose[i].Active = t.Active ? (t.DefaultActive ? 1 : 0) : -1;
  }
}

void AnimationRig::Sample(const AnimationClip& clip, float localTime, Pose& pose) const {
  auto it = clips_.find(&clip);
  // A clip that was never bound leaves the pose untouched.
  if (it == clips_.end()) return;
  if (pose.size() < targets_.size()) pose.resize(targets_.size());
  const std::vector<int>& map = it->second;
  for (size_t i = 0; i < clip.Tracks.size() && i < map.size(); ++i) {
    if (map[i] < 0) continue;
    const ClipTrack& track = clip.Tracks[i];
    TargetPose& p = pose[map[i]];
    for (const FloatTrack& f : track.Floats) {
      p.Values[static_cast<int>(f.Channel)] = f.Curve.Evaluate(localTime);
      p.Driven |= Bit(f.Channel);
    }
    if (!track.Sprites.empty()) {
      // The pose holds a pointer to the name, so the string must live until the pose has been
      // applied. The default flag is cleared because Apply would prefer it to this sprite.
      p.Sprite = SampleSprite(track.Sprites, localTime);
      p.SpriteIsDefault = false;
    }
    if (!track.Active.empty()) p.Active = SampleActive(track.Active, localTime) ? 1 : 0;
  }
}

// The result lands in `to`, and weight is the share of `to`: 10 and 20 at weight 0.25 give 12.5.
// Just the channels driven on both sides are mixed; one driven on a single side keeps its full
// value whatever the weight. Angles are mixed as plain degrees, so 350 and 10 at 0.5 give 180.
// Sprites and activation cannot be mixed, so `to` wins where it has one.
void AnimationRig::Blend(const Pose& from, Pose& to, float weight) {
  if (to.size() < from.size()) to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    const TargetPose& a = from[i];
    TargetPose& b = to[i];
    for (int c = 0; c < kAnimChannelCount; ++c) {
      uint16_t bit = uint16_t(1u << c);
      if (!(a.Driven & bit)) continue;
      if (b.Driven & bit) {
        b.Values[c] = a.Values[c] + (b.Values[c] - a.Values[c]) * weight;
      } else {
        b.Values[c] = a.Values[c];
        b.Driven |= bit;
      }
    }
    if (!b.Sprite && !b.SpriteIsDefault) {
      b.Sprite = a.Sprite;
      b.SpriteIsDefault = a.SpriteIsDefault;
    }
    if (b.Active < 0) b.Active = a.Active;
  }
}

void AnimationRig::Apply(const Pose& pose) {
  size_t n = std::min(pose.size(), targets_.size());
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = targets_[i].Object.Get();
    if (!g) continue;
    const TargetPose& p = pose[i];
    Transform& tr = g->GetTransform();
    if (p.Driven & kPositionBits) {
      Vector3 cur = tr.LocalPosition();
      // Starting from the current value leaves axes that are not driven to other code, and the
      // setter is skipped when nothing changes.
      Vector3 v = cur;
      if (p.Driven & Bit(AnimChannel::PositionX)) v.x = p.Values[kPosX];
      if (p.Driven & Bit(AnimChannel::PositionY)) v.y = p.Values[kPosX + 1];
      if (p.Driven & Bit(AnimChannel::PositionZ)) v.z = p.Values[kPosX + 2];
      if (!(v == cur)) tr.SetLocalPosition(v);
    }
    if (p.Driven & Bit(AnimChannel::RotationZ)) {
      const Vector3& e = targets_[i].DefaultEuler;
      Quaternion q = Quaternion::Euler(e.x, e.y, p.Values[kRotZ]);
      if (!(q == tr.LocalRotation())) tr.SetLocalRotation(q);
    }
    if (p.Driven & kScaleBits) {
      Vector3 cur = tr.LocalScale();
      Vector3 v = cur;
      if (p.Driven & Bit(AnimChannel::ScaleX)) v.x = p.Values[kScaleX];
      if (p.Driven & Bit(AnimChannel::ScaleY)) v.y = p.Values[kScaleX + 1];
      if (p.Driven & Bit(AnimChannel::ScaleZ)) v.z = p.Values[kScaleX + 2];
      if (!(v == cur)) tr.SetLocalScale(v);
    }
    const std::string* sprite = p.SpriteIsDefault ? &targets_[i].DefaultSprite : p.Sprite;
    if ((p.Driven & kColorBits) || sprite) {
      if (auto* r = g->GetComponent<SpriteRenderer>()) {
        Color& c = r->Color;
        if (p.Driven & Bit(AnimChannel::ColorR)) c.r = p.Values[kColorR];
        if (p.Driven & Bit(AnimChannel::ColorG)) c.g = p.Values[kColorR + 1];
        if (p.Driven & Bit(AnimChannel::ColorB)) c.b = p.Values[kColorR + 2];
        if (p.Driven & Bit(AnimChannel::ColorA)) c.a = p.Values[kColorR + 3];
        if (sprite && r->Sprite.Name() != *sprite) r->Sprite = SpriteRef(*sprite);
      }
    }
  }
  // Activation last: its callbacks may play other clips.
  for (size_t i = 0; i < n && i < targets_.size(); ++i) {
    // SetActive can run code that binds or clears clips, which is why the loop checks
    // targets_.size() again on each round.
    if (pose[i].Active < 0) continue;
    GameObject* g = targets_[i].Object.Get();
    bool active = pose[i].Active > 0;
    if (g && g->ActiveSelf() != active) g->SetActive(active);
  }
}

void CollectClipEvents(const AnimationClip& clip, bool loop, float t0, float t1, bool includeStart,
                       std::vector<const ClipEvent*>& out) {
  // Times are playback times that are not wrapped. The span excludes t0 unless includeStart is set
  // and includes t1, so consecutive spans do not report an event twice. The results point into
  // clip.Events and are valid only while that list is unchanged.
  if (clip.Events.empty() || t1 < t0) return;
  auto emit = [&](float a, float b, bool fromA) {
    for (const ClipEvent& e : clip.Events) {
      if ((fromA ? e.Time >= a : e.Time > a) && e.Time <= b) out.push_back(&e);
    }
  };
  const float length = clip.Length;
  if (!loop || length <= 0) {
    // Clamping makes an event at the very end fire once: with length 2, the span 1.5 to 2.5
    // becomes 1.5 to 2, and the next one, 2.5 to 3, becomes empty.
    emit(std::min(t0, length), std::min(t1, length), includeStart);
    return;
  }
  double k = std::floor(static_cast<double>(t0) / length);
  // Each round handles the part of the span inside one cycle, in clip time. With length 2, the
  // span 1.5 to 4.5 yields 1.5 to 2, then 0 to 2, then 0 to 0.5. One call covers at most 1000
  // cycles.
  for (int cycles = 0; cycles < 1000; ++cycles, k += 1) {
    double start = k * length;
    // A span that ends exactly on a loop boundary leaves the events at time 0 to the next call,
    // where t0 == start lets them in.
    if (start > t1 || (start == t1 && cycles > 0)) break;
    double a = std::max<double>(t0, start) - start;
    double b = std::min<double>(t1, start + length) - start;
    bool fromA = cycles > 0 || includeStart || t0 == start;
    // No time has passed. Without this, a player standing on a loop boundary would get the events
    // at time 0 on each call.
    if (cycles == 0 && t0 == t1 && !includeStart) break;
    emit(static_cast<float>(a), static_cast<float>(b), fromA);
  }
}

namespace {
// The event's JSON argument as the method's argument kind; false with `error` when it cannot be.
bool ConvertEventArgument(const json& raw, const MethodInfo& m, GameObject& object, Value& out,
                          std::string& error) {
  out = std::monostate{};
  // Without an argument the method is called with an empty value, whatever kind it declares.
  if (raw.is_null()) return true;
  switch (m.arg) {
    case ArgKind::None:
      error = "the method takes no argument";
      return false;
    case ArgKind::Bool:
      if (!raw.is_boolean()) break;
      out = raw.get<bool>();
      return true;
    case ArgKind::Int:
      if (!raw.is_number_integer()) break;
      out = raw.get<int>();
      return true;
    case ArgKind::Float:
      if (!raw.is_number()) break;
      out = raw.get<float>();
      return true;
    case ArgKind::String:
      if (!raw.is_string()) break;
      out = raw.get<std::string>();
      return true;
    case ArgKind::Vector3:
      if (!raw.is_array() || raw.size() < 2 || raw.size() > 3) break;
      for (auto& n : raw) {
        if (!n.is_number()) {
          error = "the argument must be [x, y, z]";
          return false;
        }
      }
      out = Vector3(raw[0].get<float>(), raw[1].get<float>(),
                    raw.size() > 2 ? raw[2].get<float>() : 0.0f);
      return true;
    case ArgKind::Object: {
      if (!raw.is_string()) break;
      std::string path = raw.get<std::string>();
      // The path is looked up from the object that receives the event, not from the scene root.
      GameObject* g = path.empty() || path == "." ? &object : object.Find(path);
      if (!g) {
        error = "the argument path '" + path + "' names no object";
        return false;
      }
      out = Handle<Object>(g);
      return true;
    }
    case ArgKind::Pointer:
      error = "a pointer record cannot be an event argument";
      return false;
  }
  // Reached by the cases above that break because the JSON type does not fit.
  error = std::string("the argument must be a ") + ArgKindName(m.arg);
  return false;
}
}  // namespace

void FireClipEvent(GameObject& object, const AnimationClip& clip, const ClipEvent& event) {
  auto& reg = TypeRegistry::Instance();
  std::vector<Handle<Component>> receivers;
  // The called methods may add or remove components, so the loop runs over handles taken
  // beforehand and skips those whose component is gone.
  for (auto& c : object.Components()) receivers.emplace_back(c.get());
  bool received = false;
  for (auto& h : receivers) {
    Component* c = h.Get();
    if (!c) continue;
    const TypeInfo* type = reg.Of(*c);
    const MethodInfo* m = type ? type->FindMethod(event.Method) : nullptr;
    if (!m) continue;
    // Set before the argument is converted, so a bad argument is logged as such and not also as a
    // missing receiver.
    received = true;
    Value arg;
    std::string error;
    if (!ConvertEventArgument(event.Argument, *m, object, arg, error)) {
      LogError("Animation event '{0}' of clip '{1}' ({2}) on '{3}': {4}", event.Method, clip.Name,
               clip.File, object.Path(), error);
      continue;
    }
    Engine::Guard(c, m->name.c_str(), [&] { m->invoke(*c, arg); });
  }
  if (!received) {
    LogError("Animation event '{0}' of clip '{1}' ({2}) has no receiver on '{3}'", event.Method,
             clip.Name, clip.File, object.Path());
  }
}

}  // namespace platform
