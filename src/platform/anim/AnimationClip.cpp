/*
 * Reads animation clips from JSON and samples their stepped keys. ParseClip checks the outer
 * object and sends the tracks and events through one ClipReader, which fills the clip and notes
 * the latest time at which something happens. That time becomes the clip's length unless the file
 * gives one. Faults are collected and reading goes on, so a track may be half filled for a while,
 * but a clip with an error is not returned. The sampling functions rely on keys in rising time
 * order, which the readers enforce.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/anim/AnimJson.h"
#include "platform/render/SpriteAtlas.h"

namespace platform {

using animjson::Child;

// These names appear in error messages. The switch has no default case, so a compiler can warn
// when a new channel lacks a name; the last return is for values outside the enum.
const char* AnimChannelName(AnimChannel channel) {
  switch (channel) {
    case AnimChannel::PositionX:
      return "position.x";
    case AnimChannel::PositionY:
      return "position.y";
    case AnimChannel::PositionZ:
      return "position.z";
    case AnimChannel::RotationZ:
      return "rotation";
    case AnimChannel::ScaleX:
      return "scale.x";
    case AnimChannel::ScaleY:
      return "scale.y";
    case AnimChannel::ScaleZ:
      return "scale.z";
    case AnimChannel::ColorR:
      return "color.r";
    case AnimChannel::ColorG:
      return "color.g";
    case AnimChannel::ColorB:
      return "color.b";
    case AnimChannel::ColorA:
      return "color.a";
  }
  return "?";
}

namespace {

// Finds the key in force at a time: the last one at or before it, or the first key when the time
// lies before them all. With keys at 0, 0.5 and 1, the times 0.5 and 0.7 both give the key at 0.5.
// The binary search needs keys sorted by time, and the returned pointer is valid only as long as
// the vector is not changed.
template <typename K>
const K* StepKey(const std::vector<K>& keys, float t) {
  if (keys.empty()) return nullptr;
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const K& k) { return time < k.Time; });
  return it == keys.begin() ? &keys.front() : &*(it - 1);
}

// Carries the state shared by the reading steps of one clip. It holds references to the context
// and the clip, so both must outlive it.
struct ClipReader {
  const LoadContext& ctx;
  AnimationClip& clip;
  float end = 0;  // the latest time anything happens

  void Note(float t) { end = std::max(end, t); }

  // One curve for one or more channels.
  bool Curve(const json& j, const std::string& ptr, std::initializer_list<AnimChannel> channels,
             ClipTrack& track) {
    AnimationCurve curve;
    if (!ParseCurve(j, curve, ctx, ptr)) return false;
    if (curve.StartTime() < 0) {
      ctx.Error(ptr, "key times must not be negative");
      return false;
    }
    // The channels are all checked before one is added, so a curve meant for three axes goes in
    // whole or not at all. The check matters because two keys can reach the same channel: "alpha"
    // and the "a" of "color" both drive ColorA.
    for (AnimChannel channel : channels) {
      for (auto& existing : track.Floats) {
        if (existing.Channel == channel) {
          ctx.Error(ptr, std::string("the channel ") + AnimChannelName(channel) +
                             " is animated twice on this object");
          return false;
        }
      }
    }
    Note(curve.EndTime());
    for (AnimChannel channel : channels) track.Floats.push_back({channel, curve});
    return true;
  }

  // {"x": curve, "y": curve, "z": curve}, any of them.
  void Axes(const json& j, const std::string& ptr, const char* what, const char* const* names,
            const AnimChannel* channels, size_t n, ClipTrack& track) {
    // An empty object is refused too, as it would animate nothing.
    if (!j.is_object() || j.empty()) {
      ctx.Error(ptr, std::string("expected ") + what);
      return;
    }
    for (auto& [k, v] : j.items()) {
      // The names and channels are parallel arrays of n entries, so the index found in one selects
      // from the other: "y" is index 1 and gives PositionY or ScaleY.
      size_t i = 0;
      while (i < n && k != names[i]) ++i;
      if (i == n) {
        ctx.Error(Child(ptr, k), "unknown key '" + k + "' (expected " + what + ")");
        continue;
      }
      // The result can be ignored: a failed curve has added an error, and that alone makes
      // ParseClip reject the clip.
      Curve(v, Child(ptr, k), {channels[i]}, track);
    }
  }

  // Brings three notations to one list of timed sprite keys: a named sequence with fps, a list of
  // names with fps, and a list of [time, sprite] pairs. The first two gather names that get their
  // times at the end; the third adds its keys directly.
  void SpriteTrack(const json& j, const std::string& ptr, ClipTrack& track) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected {\"sequence\", \"fps\"} or {\"frames\": [...]}");
      return;
    }
    animjson::CheckKeys(j, {"sequence", "frames", "fps"}, ctx, ptr, "a sprite track");
    SpriteAtlas& atlas = SpriteAtlas::Instance();
    // Added to the messages about unknown names, since without a manifest the names may be right
    // and only the data absent.
    const char* noManifest = atlas.Loaded() ? "" : " (no sprite manifest is loaded)";
    auto seq = j.find("sequence");
    auto frames = j.find("frames");
    // The two sides are equal when both keys are present or both are absent, so this lets exactly
    // one through.
    if ((seq == j.end()) == (frames == j.end())) {
      ctx.Error(ptr, "a sprite track needs either \"sequence\" or \"frames\"");
      return;
    }
    float fps = 0;
    if (!animjson::ReadNumber(j, "fps", fps, ctx, ptr)) return;
    bool hasFps = j.contains("fps");
    // Written as a negation so that NaN is refused as well. Past this point a given fps can be
    // divided by.
    if (hasFps && !(fps > 0)) {
      ctx.Error(Child(ptr, "fps"), "fps must be more than 0");
      return;
    }
    std::vector<std::string> names;
    if (seq != j.end()) {
      if (!seq->is_string()) {
        ctx.Error(Child(ptr, "sequence"), "expected a sequence name");
        return;
      }
      std::string name = seq->get<std::string>();
      const std::vector<std::string>* list = atlas.Sequence(name);
      if (!list || list->empty()) {
        ctx.Error(Child(ptr, "sequence"), "unknown sprite sequence '" + name + "'" + noManifest);
        return;
      }
      if (!hasFps) {
        ctx.Error(ptr, "a sprite sequence needs \"fps\"");
        return;
      }
      names = *list;
    } else {
      std::string fp = Child(ptr, "frames");
      if (!frames->is_array() || frames->empty()) {
        ctx.Error(fp, "expected a list of sprite names or of [time, sprite] keys");
        return;
      }
      // The first entry decides the form of the whole list; an entry of the other form is then
      // reported by the checks in the loop.
      bool timed = (*frames)[0].is_array();
      if (timed && hasFps) {
        ctx.Error(Child(ptr, "fps"), "timed frames take no fps");
        return;
      }
      if (!timed && !hasFps) {
        ctx.Error(ptr, "a list of sprite names needs \"fps\"");
        return;
      }
      for (size_t i = 0; i < frames->size(); ++i) {
        const json& f = (*frames)[i];
        std::string p = Child(fp, i);
        SpriteKey key;
        if (timed) {
          if (!f.is_array() || f.size() != 2 || !f[0].is_number() || !f[1].is_string()) {
            ctx.Error(p, "expected a key [time, sprite]");
            continue;
          }
          key.Time = f[0].get<float>();
          key.Sprite = f[1].get<std::string>();
          if (!std::isfinite(key.Time) || key.Time < 0) {
            ctx.Error(Child(p, 0), "a key time must be 0 or more");
            continue;
          }
          // Compared with the last key accepted, so a refused key does not affect those after it.
          // Equal times are refused too, as only one sprite can be in force at a moment.
          if (!track.Sprites.empty() && key.Time <= track.Sprites.back().Time) {
            ctx.Error(Child(p, 0), "key times must increase");
            continue;
          }
        } else {
          if (!f.is_string()) {
            ctx.Error(p, "expected a sprite name");
            continue;
          }
          key.Sprite = f.get<std::string>();
        }
        // Looked up while loading, so that an unknown name is reported with its place in the file.
        // The key itself keeps the name, not the sprite.
        const platform::Sprite* sprite = atlas.Find(key.Sprite);
        if (!sprite) {
          ctx.Error(timed ? Child(p, 1) : p, "unknown sprite '" + key.Sprite + "'" + noManifest);
          continue;
        }
        if (timed) {
          Note(key.Time);
          track.Sprites.push_back(std::move(key));
        } else {
          names.push_back(key.Sprite);
        }
      }
      // Timed keys carry their own times. The last one counts towards the length with its start
      // only, so a longer hold needs an explicit "length".
      if (timed) return;
    }
    // Four names at 8 fps get the times 0, 0.125, 0.25 and 0.375.
    for (size_t i = 0; i < names.size(); ++i) {
      track.Sprites.push_back({static_cast<float>(i) / fps, names[i]});
    }
    // The end is one frame after the last key, 0.5 in that example, so the last sprite is shown as
    // long as the others.
    Note(static_cast<float>(names.size()) / fps);
  }

  void Active(const json& j, const std::string& ptr, ClipTrack& track) {
    // The empty path is the animated object itself. Switching it off would also stop the animation
    // that has to switch it on again.
    if (track.Path.empty()) {
      ctx.Error(ptr, "active keys are for child objects: the animated object would stop itself");
      return;
    }
    if (!j.is_array() || j.empty()) {
      ctx.Error(ptr, "expected a list of keys [time, true|false]");
      return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
      const json& k = j[i];
      std::string p = Child(ptr, i);
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_boolean()) {
        ctx.Error(p, "expected a key [time, true|false]");
        continue;
      }
      ActiveKey key{k[0].get<float>(), k[1].get<bool>()};
      if (!std::isfinite(key.Time) || key.Time < 0) {
        ctx.Error(Child(p, 0), "a key time must be 0 or more");
        continue;
      }
      // StepKey searches these keys by time, so they have to rise strictly.
      if (!track.Active.empty() && key.Time <= track.Active.back().Time) {
        ctx.Error(Child(p, 0), "key times must increase");
        continue;
      }
      Note(key.Time);
      track.Active.push_back(key);
    }
  }

  // Reads the channels of one object. The groups are independent, so a fault in one does not keep
  // the others from being checked, and the track is added even if it is incomplete, because
  // ParseClip drops the whole clip in that case.
  void Track(const std::string& path, const json& j, const std::string& ptr) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected the channels of one object, got " + JsonTypeName(j));
      return;
    }
    animjson::CheckKeys(j, {"position", "rotation", "scale", "color", "alpha", "sprite", "active"},
                        ctx, ptr, "a track");
    ClipTrack track;
    track.Path = path;
    static const char* const xyz[] = {"x", "y", "z"};
    static const char* const rgba[] = {"r", "g", "b", "a"};
    static const AnimChannel pos[] = {AnimChannel::PositionX, AnimChannel::PositionY,
                                      AnimChannel::PositionZ};
    static const AnimChannel scale[] = {AnimChannel::ScaleX, AnimChannel::ScaleY,
                                        AnimChannel::ScaleZ};
    static const AnimChannel color[] = {AnimChannel::ColorR, AnimChannel::ColorG,
                                        AnimChannel::ColorB, AnimChannel::ColorA};
    if (auto it = j.find("position"); it != j.end()) {
      Axes(*it, Child(ptr, "position"), "{\"x\", \"y\", \"z\"} curves", xyz, pos, 3, track);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      // An object without "keys" is taken as a set of axes, here only "z"; anything else is handed
      // to the curve reader. So both {"z": curve} and a bare curve work.
      if (it->is_object() && !it->contains("keys")) {
        static const AnimChannel rot[] = {AnimChannel::RotationZ};
        static const char* const z[] = {"z"};
        Axes(*it, Child(ptr, "rotation"), "a z-angle curve", z, rot, 1, track);
      } else {
        Curve(*it, Child(ptr, "rotation"), {AnimChannel::RotationZ}, track);
      }
    }
    if (auto it = j.find("scale"); it != j.end()) {
      // The same test tells curves per axis from a single curve that is copied to x, y and z.
      if (it->is_object() && !it->contains("keys")) {
        Axes(*it, Child(ptr, "scale"), "{\"x\", \"y\", \"z\"} curves", xyz, scale, 3, track);
      } else {
        // One curve scales evenly.
        Curve(*it, Child(ptr, "scale"), {scale[0], scale[1], scale[2]}, track);
      }
    }
    if (auto it = j.find("color"); it != j.end()) {
      Axes(*it, Child(ptr, "color"), "{\"r\", \"g\", \"b\", \"a\"} curves", rgba, color, 4, track);
    }
    if (auto it = j.find("alpha"); it != j.end()) {
      Curve(*it, Child(ptr, "alpha"), {AnimChannel::ColorA}, track);
    }
    if (auto it = j.find("sprite"); it != j.end()) SpriteTrack(*it, Child(ptr, "sprite"), track);
    if (auto it = j.find("active"); it != j.end()) Active(*it, Child(ptr, "active"), track);
    clip.Tracks.push_back(std::move(track));
  }

  // Reads the events and sorts them by time. A faulty event is reported and skipped, and the rest
  // are still checked.
  void Events(const json& j, const std::string& ptr) {
    if (!j.is_array()) {
      ctx.Error(ptr, "expected a list of {\"time\", \"method\", \"arg\"}");
      return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
      const json& e = j[i];
      std::string p = Child(ptr, i);
      if (!e.is_object()) {
        ctx.Error(p, "expected {\"time\", \"method\", \"arg\"}");
        continue;
      }
      animjson::CheckKeys(e, {"time", "method", "arg"}, ctx, p, "an event");
      ClipEvent ev;
      auto t = e.find("time");
      auto m = e.find("method");
      // The type is tested before the value is read, since get<float>() throws on a string or an
      // object.
      if (t == e.end() || !t->is_number() || !std::isfinite(t->get<float>()) ||
          t->get<float>() < 0) {
        ctx.Error(Child(p, "time"), "an event needs a time of 0 or more");
        continue;
      }
      if (m == e.end() || !m->is_string() || m->get<std::string>().empty()) {
        ctx.Error(Child(p, "method"), "an event needs a method name");
        continue;
      }
      ev.Time = t->get<float>();
      ev.Method = m->get<std::string>();
      // The argument is optional; it is stored as raw JSON, and its type is left for later use to
      // interpret.
      if (auto a = e.find("arg"); a != e.end()) {
        if (a->is_object()) {
          ctx.Error(Child(p, "arg"), "an event argument is a boolean, number, string or [x, y, z]");
          continue;
        }
        ev.Argument = *a;
      }
      Note(ev.Time);
      clip.Events.push_back(std::move(ev));
    }
    // The file may list events in any order. The sort is stable, so events with the same time stay
    // in the order of the file.
    std::stable_sort(clip.Events.begin(), clip.Events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.Time < b.Time; });
  }
};

}  // namespace

// Returns null only for an empty list. Otherwise the pointer leads into the given keys, so it must
// not outlive them.
const std::string* SampleSprite(const std::vector<SpriteKey>& keys, float t) {
  const SpriteKey* k = StepKey(keys, t);
  return k ? &k->Sprite : nullptr;
}

bool SampleActive(const std::vector<ActiveKey>& keys, float t) {
  const ActiveKey* k = StepKey(keys, t);
  // Without keys the object counts as active. Before the first key that key's value already holds:
  // a first key [1, false] gives false at time 0 too.
  return k ? k->Active : true;
}

// Builds a clip, or returns null after adding at least one error. The name given by the caller
// stays unless the file has its own.
std::shared_ptr<AnimationClip> ParseClip(const json& j, const std::string& file,
                                         const std::string& ptr, const std::string& defaultName,
                                         std::vector<LoadError>& errors) {
  LoadContext ctx;
  ctx.file = file;
  ctx.errors = &errors;
  // The list may already hold errors from earlier clips, so only its growth from here on counts
  // against this one.
  size_t before = errors.size();
  if (!j.is_object()) {
    ctx.Error(ptr, "expected a clip object, got " + JsonTypeName(j));
    return nullptr;
  }
  animjson::CheckKeys(j, {"name", "length", "loop", "tracks", "events"}, ctx, ptr, "a clip");
  auto clip = std::make_shared<AnimationClip>();
  clip->File = file;
  clip->Name = defaultName;
  animjson::ReadString(j, "name", clip->Name, ctx, ptr);
  animjson::ReadBool(j, "loop", clip->Loop, ctx, ptr);
  ClipReader reader{ctx, *clip};
  if (auto tracks = j.find("tracks"); tracks != j.end()) {
    std::string tp = Child(ptr, "tracks");
    if (!tracks->is_object()) {
      ctx.Error(tp, "expected an object of tracks by object path (\"\" is the animated object)");
    } else {
      for (auto& [path, track] : tracks->items()) {
        // Paths are brought to one form: "." becomes the empty path and "./Body/Arm" becomes
        // "Body/Arm". The error pointer below still uses the key as written, so that it matches
        // the file.
        std::string clean = path == "." ? std::string() : path;
        if (clean.starts_with("./")) clean = clean.substr(2);
        reader.Track(clean, track, Child(tp, path));
      }
    }
  }
  if (auto events = j.find("events"); events != j.end()) {
    reader.Events(*events, Child(ptr, "events"));
  }
  // Must come after the tracks and events, whose reading has moved the end forward.
  clip->Length = reader.end;
  if (j.contains("length")) {
    float length = 0;
    if (animjson::ReadNumber(j, "length", length, ctx, ptr)) {
      if (!std::isfinite(length) || length < 0) {
        ctx.Error(Child(ptr, "length"), "the length must be 0 or more seconds");
      } else {
        clip->Length = length;
        // A length may cut curves and sprite keys short, but not events: with length 1, a curve
        // that ends at 1.2 passes and an event at 1.2 is an error. An event exactly at the length
        // is accepted.
        for (size_t i = 0; i < clip->Events.size(); ++i) {
          if (clip->Events[i].Time > length) {
            ctx.Error(Child(ptr, "length"), "the event '" + clip->Events[i].Method + "' at " +
                                                std::to_string(clip->Events[i].Time) +
                                                " s lies past the clip's length");
          }
        }
      }
    }
  }
  // Decided only here, so that one load reports the faults of the whole clip together.
  if (errors.size() != before) return nullptr;
  return clip;
}

}  // namespace platform
