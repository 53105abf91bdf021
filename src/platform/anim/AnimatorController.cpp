/*
 * Turns controller and clip JSON into shared objects and caches the loaded files by path. A
 * controller is read in a fixed order, parameters, then a layer's states, then its transitions,
 * because each stage resolves names into indexes of what came before, and the Animator runs on
 * those indexes. Readers report a problem with its position in the document and usually carry on,
 * so one load can list several errors; a single new error makes the whole result null. The field
 * loaders at the end keep the path beside the loaded asset and write back only the path.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <map>

#include "platform/anim/AnimJson.h"
#include "platform/core/AssetFile.h"

namespace platform {

using animjson::Child;

// Returns the first exact match or -1. Parsed layers have unique names, because State turns
// duplicates away using this same search.
int AnimLayer::FindState(std::string_view name) const {
  for (size_t i = 0; i < States.size(); ++i) {
    if (States[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

// The index is also the position in the Animator's runtime values, so the order of Parameters must
// not change while an animator uses the controller.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < Parameters.size(); ++i) {
    if (Parameters[i].Name == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// "anim/door.open.json" gives "door.open": only the last extension goes. A name whose only dot
// comes first, such as ".json", is kept whole.
std::string StemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Fills `controller` piece by piece, so after an error it is only partly built and ParseController
// drops it. Each method takes the JSON position of its node, which is used solely to place error
// messages.
struct ControllerReader {
  const LoadContext& ctx;
  AnimatorController& controller;

  // Accepts a short form, {"Open": "bool"}, and an object form that can also give a default. A
  // rejected entry is skipped and the next one is still read.
  void Parameters(const json& j, const std::string& ptr) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected {\"Name\": \"bool\" | \"trigger\" | {\"type\", \"default\"}}");
      return;
    }
    for (auto& [name, v] : j.items()) {
      std::string p = Child(ptr, name);
      AnimParameter param;
      param.Name = name;
      std::string type;
      if (v.is_string()) {
        type = v.get<std::string>();
      } else if (v.is_object()) {
        animjson::CheckKeys(v, {"type", "default"}, ctx, p, "a parameter");
        if (!animjson::ReadString(v, "type", type, ctx, p)) continue;
        if (!animjson::ReadBool(v, "default", param.Default, ctx, p)) continue;
      } else {
        ctx.Error(p, "expected \"bool\", \"trigger\" or {\"type\", \"default\"}");
        continue;
      }
      if (type == "bool") {
        param.Type = AnimParameterType::Bool;
      } else if (type == "trigger") {
        param.Type = AnimParameterType::Trigger;
        // A trigger's default has to be false, since the runtime values are copied from the
        // defaults and the trigger would otherwise begin already set.
        if (param.Default) {
          ctx.Error(Child(p, "default"), "a trigger starts unset");
          continue;
        }
      } else {
        // The short form has no "type" member to point at, so the error names the parameter
        // itself.
        ctx.Error(v.is_string() ? p : Child(p, "type"),
                  "unknown parameter type '" + type + "' (bool, trigger)");
        continue;
      }
      controller.Parameters.push_back(std::move(param));
    }
  }

  // A bad name leaves the state out. An error in speed or clip is reported but the state is still
  // added, so transitions that name it resolve and do not raise errors of their own.
  void State(const json& j, const std::string& ptr, AnimLayer& layer) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected a state {\"name\", \"tag\", \"clip\", \"speed\", \"loop\"}");
      return;
    }
    animjson::CheckKeys(j, {"name", "tag", "clip", "speed", "loop"}, ctx, ptr, "a state");
    AnimState state;
    if (!animjson::ReadString(j, "name", state.Name, ctx, ptr)) return;
    if (state.Name.empty()) {
      ctx.Error(Child(ptr, "name"), "a state needs a name");
      return;
    }
    // Transition reads "any" in "from" as the any-state source, so a state with that name could
    // not be addressed there.
    if (state.Name == "any") {
      ctx.Error(Child(ptr, "name"), "\"any\" names every state in transitions; pick another name");
      return;
    }
    if (layer.FindState(state.Name) >= 0) {
      ctx.Error(Child(ptr, "name"), "duplicate state '" + state.Name + "'");
      return;
    }
    animjson::ReadString(j, "tag", state.Tag, ctx, ptr);
    if (animjson::ReadNumber(j, "speed", state.Speed, ctx, ptr) &&
        (!std::isfinite(state.Speed) || state.Speed < 0)) {
      ctx.Error(Child(ptr, "speed"), "a state's speed must be 0 or more");
    }
    if (auto clip = j.find("clip"); clip != j.end()) {
      std::string cp = Child(ptr, "clip");
      if (clip->is_string()) {
        std::string path = clip->get<std::string>();
        // The clip's own errors go into the same list. Comparing the count afterwards tells
        // whether a reason was already given, and the message added here says which state asked
        // for the clip.
        size_t before = ctx.errors->size();
        state.Clip = AnimationLibrary::Clip(path, *ctx.errors);
        if (!state.Clip && ctx.errors->size() == before) {
          ctx.Error(cp, "cannot load clip '" + path + "'");
        } else if (!state.Clip) {
          ctx.Error(cp, "clip '" + path + "' has errors");
        }
      } else if (clip->is_object()) {
        // An inline clip is handed the state's name where a clip file gets its file stem. It does
        // not enter the library's cache, so it belongs to this controller alone.
        state.Clip = ParseClip(*clip, ctx.file, cp, state.Name, *ctx.errors);
      } else if (!clip->is_null()) {
        ctx.Error(cp, "expected a clip file path or a clip object");
      }
    }
    // Has to follow the clip: its setting is the default and "loop" overrides it for this state.
    // The override is kept in the state because the clip may be shared with others.
    state.Loop = state.Clip && state.Clip->Loop;
    animjson::ReadBool(j, "loop", state.Loop, ctx, ptr);
    layer.States.push_back(std::move(state));
  }

  // Resolves the parameter to an index and appends one condition. "!Open" and {"param": "Open",
  // "is": false} both give that parameter's index with the value false.
  void Condition(const json& c, const std::string& p, AnimTransition& t) {
    std::string name;
    bool value = true;
    if (c.is_string()) {
      name = c.get<std::string>();
      // Only the string form treats "!" specially. In the object form the name is taken literally,
      // so a parameter whose name begins with "!" can be tested that way.
      if (name.starts_with("!")) {
        name = name.substr(1);
        value = false;
      }
    } else if (c.is_object()) {
      animjson::CheckKeys(c, {"param", "is"}, ctx, p, "a condition");
      if (!animjson::ReadString(c, "param", name, ctx, p)) return;
      if (!animjson::ReadBool(c, "is", value, ctx, p)) return;
    } else {
      ctx.Error(p, "expected \"Param\", \"!Param\" or {\"param\", \"is\"}");
      return;
    }
    int index = controller.FindParameter(name);
    if (index < 0) {
      ctx.Error(p, "unknown parameter '" + name + "'");
      return;
    }
    // The Animator ignores the wanted value for triggers, so a negated trigger would act as a
    // plain one if it were let through.
    if (controller.Parameters[index].Type == AnimParameterType::Trigger && !value) {
      ctx.Error(p, "the trigger '" + name + "' can only be tested for being set");
      return;
    }
    t.Conditions.push_back({index, value});
  }

  // Once both ends have been read as strings, `ok` gathers the failures so that several can be
  // reported together. The layer is changed only after every check has passed.
  void Transition(const json& j, const std::string& ptr, AnimLayer& layer) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected a transition {\"from\", \"to\", \"conditions\", \"exitTime\"}");
      return;
    }
    animjson::CheckKeys(j,
                        {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                         "offset", "canTransitionToSelf"},
                        ctx, ptr, "a transition");
    AnimTransition t;
    std::string from, to;
    if (!j.contains("from") || !j.contains("to")) {
      ctx.Error(ptr, "a transition needs \"from\" (a state or \"any\") and \"to\"");
      return;
    }
    if (!animjson::ReadString(j, "from", from, ctx, ptr)) return;
    if (!animjson::ReadString(j, "to", to, ctx, ptr)) return;
    bool ok = true;
    if (from != "any") {
      t.From = layer.FindState(from);
      if (t.From < 0) {
        ctx.Error(Child(ptr, "from"), "unknown state '" + from + "'");
        ok = false;
      }
    }
    t.To = layer.FindState(to);
    if (t.To < 0) {
      ctx.Error(Child(ptr, "to"), "unknown state '" + to + "'");
      ok = false;
    }
    if (auto c = j.find("conditions"); c != j.end()) {
      std::string cp = Child(ptr, "conditions");
      if (!c->is_array()) {
        ctx.Error(cp, "expected a list of conditions");
        ok = false;
      } else {
        // Condition returns nothing, so growth of the error list is the sign that one of them was
        // rejected.
        size_t before = ctx.errors->size();
        for (size_t i = 0; i < c->size(); ++i) Condition((*c)[i], Child(cp, i), t);
        ok = ok && ctx.errors->size() == before;
      }
    }
    // Giving "exitTime" is enough to turn the exit time on. "hasExitTime": true alone also works
    // and keeps the ExitTime that AnimTransition starts with.
    bool hasExit = j.contains("exitTime");
    if (!animjson::ReadBool(j, "hasExitTime", hasExit, ctx, ptr)) ok = false;
    if (j.contains("exitTime") && !hasExit) {
      ctx.Error(Child(ptr, "exitTime"), "an exit time is given but hasExitTime is false");
      ok = false;
    }
    t.HasExitTime = hasExit;
    // Exit time and offset count runs of a state, while duration is in seconds. Exit time 0.5 on a
    // 2 second state is reached after 1 second of its playback, and offset 0.5 starts such a
    // destination 1 second in.
    if (animjson::ReadNumber(j, "exitTime", t.ExitTime, ctx, ptr) &&
        (!std::isfinite(t.ExitTime) || t.ExitTime < 0)) {
      ctx.Error(Child(ptr, "exitTime"), "the exit time must be 0 or more");
      ok = false;
    }
    if (animjson::ReadNumber(j, "duration", t.Duration, ctx, ptr) &&
        (!std::isfinite(t.Duration) || t.Duration < 0)) {
      ctx.Error(Child(ptr, "duration"), "the duration must be 0 or more seconds");
      ok = false;
    }
    if (animjson::ReadNumber(j, "offset", t.Offset, ctx, ptr) &&
        (!std::isfinite(t.Offset) || t.Offset < 0)) {
      ctx.Error(Child(ptr, "offset"), "the offset must be 0 or more");
      ok = false;
    }
    if (!animjson::ReadBool(j, "canTransitionToSelf", t.CanTransitionToSelf, ctx, ptr)) ok = false;
    // The Animator looks at this flag only for any-state transitions; a state's own transition
    // back to itself is taken regardless.
    if (j.contains("canTransitionToSelf") && from != "any") {
      ctx.Error(Child(ptr, "canTransitionToSelf"), "only transitions from \"any\" take this");
      ok = false;
    }
    // With neither, the transition would be eligible at its first check. Tested only while `ok`
    // holds, so a condition that was just rejected does not cause this second error.
    if (t.Conditions.empty() && !t.HasExitTime && ok) {
      ctx.Error(ptr, "a transition needs a condition or an exit time");
      ok = false;
    }
    if (!ok) return;
    // The index is the place the transition gets from the push_back below. Lists hold indexes
    // instead of pointers, so they stay valid when Transitions grows or the layer is moved.
    // Appending in file order also sets the priority the Animator uses.
    int index = static_cast<int>(layer.Transitions.size());
    // An unknown "from" has already returned, so a negative From means "any" here.
    if (t.From < 0) {
      layer.AnyStateTransitions.push_back(index);
    } else {
      layer.States[t.From].Transitions.push_back(index);
    }
    layer.Transitions.push_back(std::move(t));
  }

  void Layer(const json& j, const std::string& ptr, bool shorthand) {
    if (!j.is_object()) {
      ctx.Error(ptr, "expected a layer {\"name\", \"default\", \"states\", \"transitions\"}");
      return;
    }
    // In the shorthand the layer is the whole document, whose keys ParseController has checked;
    // checking again here would object to "parameters".
    if (!shorthand) {
      animjson::CheckKeys(j, {"name", "default", "states", "transitions"}, ctx, ptr, "a layer");
    }
    AnimLayer layer;
    layer.Name = shorthand ? "Base" : "";
    animjson::ReadString(j, "name", layer.Name, ctx, ptr);
    auto states = j.find("states");
    if (states == j.end() || !states->is_array() || states->empty()) {
      ctx.Error(Child(ptr, "states"), "a layer needs a list of at least one state");
      return;
    }
    // All states are read before "default" and "transitions" are looked at, since both name
    // states. The order of these keys in the file therefore does not matter.
    for (size_t i = 0; i < states->size(); ++i) {
      State((*states)[i], Child(Child(ptr, "states"), i), layer);
    }
    std::string def;
    if (animjson::ReadString(j, "default", def, ctx, ptr) && j.contains("default")) {
      layer.DefaultState = layer.FindState(def);
      if (layer.DefaultState < 0) {
        ctx.Error(Child(ptr, "default"), "unknown state '" + def + "'");
        // Replaces the -1 from the failed search; the error just reported already makes the load
        // return null.
        layer.DefaultState = 0;
      }
    }
    if (auto tr = j.find("transitions"); tr != j.end()) {
      std::string tp = Child(ptr, "transitions");
      if (!tr->is_array()) {
        ctx.Error(tp, "expected a list of transitions");
      } else {
        for (size_t i = 0; i < tr->size(); ++i) Transition((*tr)[i], Child(tp, i), layer);
      }
    }
    controller.Layers.push_back(std::move(layer));
  }
};

}  // namespace

std::shared_ptr<AnimatorController> ParseController(const std::string& text,
                                                    const std::string& fileName,
                                                    std::vector<LoadError>& errors) {
  json doc;
  if (!animjson::Parse(text, fileName, doc, errors)) return nullptr;
  // The list may arrive with entries from other files, so success is judged by whether it grew,
  // not by whether it is empty.
  size_t before = errors.size();
  LoadContext ctx;
  ctx.file = fileName;
  ctx.errors = &errors;
  if (!doc.is_object()) {
    ctx.Error("", "expected a controller object, got " + JsonTypeName(doc));
    return nullptr;
  }
  auto controller = std::make_shared<AnimatorController>();
  controller->File = fileName;
  ControllerReader reader{ctx, *controller};
  // The presence of "layers" selects the form. Without it, the top level itself is read as a
  // single layer named "Base" unless it gives a name.
  bool layered = doc.contains("layers");
  if (layered) {
    animjson::CheckKeys(doc, {"parameters", "layers"}, ctx, "", "a controller");
  } else {
    animjson::CheckKeys(doc, {"parameters", "default", "states", "transitions"}, ctx, "",
                        "a controller");
  }
  // Must come before the layers, because Condition looks names up in the parameters read so far.
  if (auto p = doc.find("parameters"); p != doc.end()) reader.Parameters(*p, "/parameters");
  if (layered) {
    const json& layers = doc["layers"];
    if (!layers.is_array() || layers.empty()) {
      ctx.Error("/layers", "expected a list of at least one layer");
    } else {
      for (size_t i = 0; i < layers.size(); ++i)
        reader.Layer(layers[i], Child("/layers", i), false);
    }
  } else {
    reader.Layer(doc, "", true);
  }
  if (errors.size() != before) return nullptr;
  return controller;
}

namespace {
// Keyed by the path text exactly as given, so two spellings of one file are loaded as two clips.
std::map<std::string, std::shared_ptr<const AnimationClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  return clips;
}
std::map<std::string, std::shared_ptr<const AnimatorController>>& Controllers() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
  return controllers;
}
}  // namespace

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(const std::string& path,
                                                            std::vector<LoadError>& errors) {
  if (auto it = Clips().find(path); it != Clips().end()) return it->second;
  auto text = ReadAssetFile(path);
  if (!text) {
    errors.push_back({path, "", "cannot read the clip file"});
    return nullptr;
  }
  json doc;
  if (!animjson::Parse(*text, path, doc, errors)) return nullptr;
  std::shared_ptr<const AnimationClip> clip = ParseClip(doc, path, "", StemOf(path), errors);
  // Only successes are cached. After a failure the next request reads the file again and reports
  // its errors again.
  if (clip) Clips()[path] = clip;
  return clip;
}

// Works like Clip, with its own cache. Parsing also loads the clip files that the states name, so
// they end up in the clip cache.
std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(
    const std::string& path, std::vector<LoadError>& errors) {
  if (auto it = Controllers().find(path); it != Controllers().end()) return it->second;
  auto text = ReadAssetFile(path);
  if (!text) {
    errors.push_back({path, "", "cannot read the controller file"});
    return nullptr;
  }
  std::shared_ptr<const AnimatorController> c = ParseController(*text, path, errors);
  if (c) Controllers()[path] = c;
  return c;
}

// Drops only the cache's own references. An animator that holds a controller keeps it, and the
// next load of the same path makes a new object, which then compares as a different controller.
void AnimationLibrary::Clear() {
  Clips().clear();
  Controllers().clear();
}

// Null clears the reference. On an error `v` keeps what it had, because path and asset are
// assigned together only after the load has succeeded.
void FieldTraits<ControllerRef>::Load(ControllerRef& v, const json& j, LoadContext& ctx,
                                      const std::string& ptr) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string() || j.get<std::string>().empty()) {
    ctx.Error(ptr, "expected the path of an animator controller file, got " + JsonTypeName(j));
    return;
  }
  std::string path = j.get<std::string>();
  // Collected separately so that the message about the field comes first and the file's own errors
  // follow it.
  std::vector<LoadError> errors;
  auto c = AnimationLibrary::Controller(path, errors);
  if (!c) {
    ctx.Error(ptr, "cannot load animator controller '" + path + "'");
    if (ctx.errors) ctx.errors->insert(ctx.errors->end(), errors.begin(), errors.end());
    return;
  }
  v.Path = path;
  v.Asset = std::move(c);
}

// Keeps the same contract as the controller loader: null clears, and a failed load leaves the
// earlier clip in place.
void FieldTraits<ClipRef>::Load(ClipRef& v, const json& j, LoadContext& ctx,
                                const std::string& ptr) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string() || j.get<std::string>().empty()) {
    ctx.Error(ptr, "expected the path of an animation clip file, got " + JsonTypeName(j));
    return;
  }
  std::string path = j.get<std::string>();
  std::vector<LoadError> errors;
  auto c = AnimationLibrary::Clip(path, errors);
  if (!c) {
    ctx.Error(ptr, "cannot load animation clip '" + path + "'");
    if (ctx.errors) ctx.errors->insert(ctx.errors->end(), errors.begin(), errors.end());
    return;
  }
  v.Path = path;
  v.Asset = std::move(c);
}

// A controller built in code with an empty File has no path to write, so it dumps as null, which
// Load reads as no controller.
json FieldTraits<ControllerRef>::Dump(const ControllerRef& v) {
  return v.Path.empty() ? json() : json(v.Path);
}

json FieldTraits<ClipRef>::Dump(const ClipRef& v) { return v.Path.empty() ? json() : json(v.Path); }

}  // namespace platform
