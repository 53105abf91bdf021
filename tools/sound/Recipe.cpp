/*
 * Turns recipe JSON into a checked tree of nodes and throws RecipeError at the first fault.
 * ParseRecipe merges the root's preset, settles loop, tempo and length, and hands the root to a
 * Reader, which resolves each node's preset before deciding whether it is a group, a track or a
 * single layer. Tempo, seed and pointer travel down in a Scope copied for each child, so a change
 * in one branch doesn't reach its siblings. A track becomes a group with one copied layer for each
 * event that isn't a rest. The loop length must be set on the Reader before the tree is read.
 */
#include "Recipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "Notes.h"

namespace farm::sound {

namespace {

using nlohmann::json;

// ReadNode joins these sets according to the kind of node, so a new field has to be listed here as
// well as read below, or it is refused as unknown. "about" is accepted but not read.
const std::set<std::string> kCommonKeys = {"use",     "at",    "gain",   "amp",     "transpose",
                                           "drive",   "seed",  "repeat", "scatter", "filters",
                                           "effects", "tempo", "about"};
const std::set<std::string> kLeafKeys = {"osc",    "freq", "pw",  "partials", "chord",   "strum",
                                         "unison", "env",  "dur", "vibrato",  "tremolo", "pluck"};
const std::set<std::string> kTrackKeys = {"notes", "octave", "legato"};
const std::set<std::string> kRootKeys = {"loop", "length", "beats", "peak"};

// What a node inherits from above. A tempo of 0 means none has been set, which ReadTrack refuses;
// ptr is the JSON pointer used in error messages.
struct Scope {
  std::string ptr;
  double tempo = 0.0;
  uint64_t seed = 0;
};

// Keeps a reference to the presets, so they must outlive the Reader. Failures leave through Fail
// as exceptions, so the code after a check can rely on the value.
class Reader {
 public:
  Reader(const json& presets, const std::string& file, bool loop)
      : presets(presets), file(file), loop(loop) {}

  [[noreturn]] void Fail(const std::string& ptr, const std::string& why) const {
    throw RecipeError(file, ptr, why);
  }

  static std::string Join(const std::string& ptr, const std::string& key) {
    return ptr + "/" + key;
  }

  double Number(const json& v, const std::string& ptr, double lo, double hi) const {
    if (!v.is_number()) Fail(ptr, "must be a number");
    const double d = v.get<double>();
    // Written as a negated range test so that NaN fails too; both ends are allowed.
    if (!(d >= lo && d <= hi)) {
      std::ostringstream os;
      os << "must be between " << lo << " and " << hi << " (is " << d << ")";
      Fail(ptr, os.str());
    }
    return d;
  }

  // A missing field yields def without a range check. ParseRecipe relies on this: length has a
  // minimum of 0.01, yet 0 comes back when it isn't given.
  double Field(const json& obj, const std::string& ptr, const char* key, double def, double lo,
               double hi) const {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    return Number(*it, Join(ptr, key), lo, hi);
  }

  int IntField(const json& obj, const std::string& ptr, const char* key, int def, int lo,
               int hi) const {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    // 3 passes and 3.0 doesn't, since the JSON library stores the latter as a float. The range
    // check runs before the cast, so a huge value is refused rather than squeezed into an int.
    if (!it->is_number_integer()) Fail(Join(ptr, key), "must be a whole number");
    return static_cast<int>(Number(*it, Join(ptr, key), lo, hi));
  }

  bool BoolField(const json& obj, const std::string& ptr, const char* key, bool def) const {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    if (!it->is_boolean()) Fail(Join(ptr, key), "must be true or false");
    return it->get<bool>();
  }

  // Guards fixed sub-objects such as "env", where a misspelt field would otherwise silently leave
  // the default in place.
  void Keys(const json& obj, const std::string& ptr,
            std::initializer_list<const char*> allowed) const {
    if (!obj.is_object()) Fail(ptr, "must be an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) Fail(Join(ptr, it.key()), "unknown field");
    }
  }

  // A number, a note name (when notes are allowed) or a list of [seconds, value] points.
  Curve ReadCurve(const json& v, const std::string& ptr, bool pitch, double lo, double hi) const {
    auto value = [&](const json& x, const std::string& p) -> double {
      if (pitch && x.is_string()) {
        auto f = NoteFrequency(x.get<std::string>());
        if (!f)
          Fail(p, "\"" + x.get<std::string>() + "\" is not a note name such as C4, F#3 or Bb5");
        return *f;
      }
      return Number(x, p, lo, hi);
    };
    if (v.is_array()) {
      if (v.empty()) Fail(ptr, "needs at least one [time, value] point");
      std::vector<std::pair<double, double>> pts;
      for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Join(ptr, std::to_string(i));
        if (!v[i].is_array() || v[i].size() != 2) Fail(p, "must be a [time, value] pair");
        const double t = Number(v[i][0], Join(p, "0"), 0.0, 600.0);
        // Points must come in time order, but equal times pass: [[0, 220], [0.5, 220], [0.5, 440]]
        // is accepted.
        if (!pts.empty() && t < pts.back().first) Fail(Join(p, "0"), "times must not go back");
        pts.emplace_back(t, value(v[i][1], Join(p, "1")));
      }
      return Curve(std::move(pts), pitch);
    }
    if (v.is_number() || (pitch && v.is_string())) return Curve(value(v, ptr));
    Fail(ptr, pitch ? "must be a frequency, a note name or a list of [time, value] points"
                    : "must be a number or a list of [time, value] points");
  }

  Modulation ReadModulation(const json& v, const std::string& ptr, double maxDepth) const {
    Keys(v, ptr, {"rate", "depth", "random", "delay"});
    Modulation m;
    m.rate = Field(v, ptr, "rate", 5.0, 0.01, 400.0);
    m.depth = Field(v, ptr, "depth", 0.0, 0.0, maxDepth);
    m.random = BoolField(v, ptr, "random", false);
    m.delay = Field(v, ptr, "delay", 0.0, 0.0, 30.0);
    return m;
  }

  // A single number spreads to both sides, so 3 gives -3 to 3, and a missing field gives 0 to 0.
  // In a pair the low end becomes the lower limit for the high end, which keeps the result
  // ordered.
  std::pair<double, double> Range(const json& obj, const std::string& ptr, const char* key,
                                  double limit) const {
    auto it = obj.find(key);
    if (it == obj.end()) return {0.0, 0.0};
    const std::string p = Join(ptr, key);
    if (it->is_number()) {
      const double d = Number(*it, p, 0.0, limit);
      return {-d, d};
    }
    if (!it->is_array() || it->size() != 2) Fail(p, "must be a number or a [low, high] pair");
    const double lo = Number((*it)[0], Join(p, "0"), -limit, limit);
    const double hi = Number((*it)[1], Join(p, "1"), lo, limit);
    return {lo, hi};
  }

  // Looks at the type first, because the allowed fields depend on it: a formant takes only bands,
  // the other kinds share one set. leaf says whether the owner has a pitch for follow to refer to.
  FilterParams ReadFilter(const json& v, const std::string& ptr, bool leaf) const {
    if (!v.is_object()) Fail(ptr, "must be an object");
    auto type = v.find("type");
    if (type == v.end() || !type->is_string()) Fail(Join(ptr, "type"), "missing filter type");
    const std::string t = type->get<std::string>();
    FilterParams f;
    if (t == "formant") {
      Keys(v, ptr, {"type", "bands"});
      f.kind = FilterKind::Formant;
      auto bands = v.find("bands");
      if (bands == v.end() || !bands->is_array() || bands->empty())
        Fail(Join(ptr, "bands"), "a formant filter needs a list of bands");
      for (size_t i = 0; i < bands->size(); ++i) {
        const std::string p = Join(Join(ptr, "bands"), std::to_string(i));
        const json& b = (*bands)[i];
        Keys(b, p, {"freq", "q", "gain"});
        if (!b.contains("freq")) Fail(Join(p, "freq"), "missing");
        Band band;
        band.freq = ReadCurve(b["freq"], Join(p, "freq"), true, 20.0, 20000.0);
        band.q = Field(b, p, "q", 5.0, 0.1, 100.0);
        band.gainDb = Field(b, p, "gain", 0.0, -60.0, 24.0);
        f.bands.push_back(std::move(band));
      }
      return f;
    }
    if (t == "lowpass") {
      f.kind = FilterKind::Lowpass;
    } else if (t == "highpass") {
      f.kind = FilterKind::Highpass;
    } else if (t == "bandpass") {
      f.kind = FilterKind::Bandpass;
    } else if (t == "lowpass2") {
      f.kind = FilterKind::ResonantLowpass;
    } else if (t == "highpass2") {
      f.kind = FilterKind::ResonantHighpass;
    } else {
      Fail(Join(ptr, "type"), "unknown filter \"" + t +
                                  "\" (lowpass, highpass, bandpass, lowpass2, highpass2, formant)");
    }
    Keys(v, ptr, {"type", "freq", "q", "order", "follow"});
    f.order = IntField(v, ptr, "order", 1, 1, 4);
    f.q = Field(v, ptr, "q", f.kind == FilterKind::Bandpass ? 2.0 : 0.707, 0.1, 100.0);
    f.follow = Field(v, ptr, "follow", 0.0, 0.0, 64.0);
    if (f.follow > 0.0 && !leaf) Fail(Join(ptr, "follow"), "only a layer has a pitch to follow");
    if (f.follow > 0.0 && v.contains("freq"))
      Fail(Join(ptr, "freq"), "give freq or follow, not both");
    // follow 0 counts as not given, so the filter then needs its own freq. With follow above 0,
    // f.freq keeps its default.
    if (f.follow <= 0.0) {
      if (!v.contains("freq")) Fail(Join(ptr, "freq"), "missing cut-off frequency");
      f.freq = ReadCurve(v["freq"], Join(ptr, "freq"), true, 1.0, 22000.0);
    }
    return f;
  }

  EffectParams ReadEffect(const json& v, const std::string& ptr) const {
    if (!v.is_object()) Fail(ptr, "must be an object");
    auto type = v.find("type");
    if (type == v.end() || !type->is_string()) Fail(Join(ptr, "type"), "missing effect type");
    const std::string t = type->get<std::string>();
    EffectParams e;
    if (t == "echo") {
      Keys(v, ptr, {"type", "delay", "feedback", "mix"});
      e.kind = EffectKind::Echo;
      e.delay = Field(v, ptr, "delay", 0.25, 0.005, 3.0);
      e.feedback = Field(v, ptr, "feedback", 0.35, 0.0, 0.9);
      e.mix = Field(v, ptr, "mix", 0.3, 0.0, 1.0);
    } else if (t == "reverb") {
      Keys(v, ptr, {"type", "size", "damp", "mix"});
      e.kind = EffectKind::Reverb;
      e.size = Field(v, ptr, "size", 0.5, 0.0, 1.0);
      e.damp = Field(v, ptr, "damp", 0.4, 0.0, 1.0);
      e.mix = Field(v, ptr, "mix", 0.25, 0.0, 1.0);
    } else {
      Fail(Join(ptr, "type"), "unknown effect \"" + t + "\" (echo, reverb)");
    }
    return e;
  }

  // Applies "use": the preset's fields, then the node's own on top.
  json Resolve(const json& node, const std::string& ptr, int depth = 0) const {
    if (!node.is_object()) Fail(ptr, "must be an object");
    auto use = node.find("use");
    if (use == node.end()) return node;
    if (!use->is_string()) Fail(Join(ptr, "use"), "must be a preset name");
    const std::string name = use->get<std::string>();
    auto preset = presets.find(name);
    if (preset == presets.end()) Fail(Join(ptr, "use"), "no preset named \"" + name + "\"");
    // A depth limit is how circles are caught. Up to nine presets in a row are followed, and a
    // longer chain gets the same message even if it isn't circular.
    if (depth > 8) Fail(Join(ptr, "use"), "presets use each other in a circle");
    // The preset may itself use another, so the chain is flattened from the far end and the values
    // nearest to the node win. Only this node is resolved; layers inside it are resolved when
    // ReadNode reaches them.
    json merged = Resolve(*preset, ptr, depth + 1);
    json own = node;
    own.erase("use");
    // This is a JSON merge patch: objects merge field by field, arrays are replaced whole and null
    // removes a field. A preset env with a 0.01 and d 0.2, patched with d 0.5, keeps its a, while
    // the node's own filters replace the preset's list.
    merged.merge_patch(own);
    return merged;
  }

  // Separate from ReadPlacement because a track needs the two halves apart: transpose, drive and
  // amp go into each note, while placement stays on the track as a whole.
  void ReadCommon(const json& v, Node& n, const Scope& s) const {
    n.transpose = Field(v, s.ptr, "transpose", 0.0, -60.0, 60.0);
    n.drive = Field(v, s.ptr, "drive", 0.0, 0.0, 50.0);
    // The const operator[] of the JSON library requires the key to exist, so contains has to come
    // first, here and in the optional fields below.
    if (v.contains("amp")) n.amp = ReadCurve(v["amp"], Join(s.ptr, "amp"), false, 0.0, 16.0);
    ReadPlacement(v, n, s);
  }

  // Where and how often a node plays, its level and its effects.
  void ReadPlacement(const json& v, Node& n, const Scope& s) const {
    n.at = Field(v, s.ptr, "at", 0.0, 0.0, 600.0);
    n.gainDb = Field(v, s.ptr, "gain", 0.0, -90.0, 40.0);
    n.seed = s.seed;
    if (v.contains("seed")) {
      n.seed = static_cast<uint64_t>(IntField(v, s.ptr, "seed", 0, 0, 2000000000));
    }
    if (v.contains("repeat")) {
      const std::string p = Join(s.ptr, "repeat");
      const json& r = v["repeat"];
      Keys(r, p, {"count", "every", "gain", "pitch"});
      n.repeat.count = IntField(r, p, "count", 1, 1, 1000);
      n.repeat.every = Field(r, p, "every", 0.0, 0.0, 600.0);
      n.repeat.gainStep = Field(r, p, "gain", 0.0, -60.0, 60.0);
      n.repeat.pitchStep = Field(r, p, "pitch", 0.0, -48.0, 48.0);
    }
    if (v.contains("scatter")) {
      const std::string p = Join(s.ptr, "scatter");
      const json& r = v["scatter"];
      Keys(r, p, {"count", "over", "pitch", "gain"});
      // A node without scatter keeps count 0, while a scatter object without a count means 1.
      n.scatter.count = IntField(r, p, "count", 1, 1, 5000);
      n.scatter.over = Field(r, p, "over", 0.0, 0.0, 600.0);
      std::tie(n.scatter.pitchLo, n.scatter.pitchHi) = Range(r, p, "pitch", 48.0);
      std::tie(n.scatter.gainLo, n.scatter.gainHi) = Range(r, p, "gain", 60.0);
    }
    if (v.contains("effects")) {
      const std::string p = Join(s.ptr, "effects");
      if (!v["effects"].is_array()) Fail(p, "must be a list");
      for (size_t i = 0; i < v["effects"].size(); ++i)
        n.effects.push_back(ReadEffect(v["effects"][i], Join(p, std::to_string(i))));
    }
  }

  // Reads n.group to decide whether follow is allowed, so the caller must set it beforehand.
  void ReadFilters(const json& v, Node& n, const Scope& s) const {
    if (!v.contains("filters")) return;
    const std::string p = Join(s.ptr, "filters");
    if (!v["filters"].is_array()) Fail(p, "must be a list");
    for (size_t i = 0; i < v["filters"].size(); ++i)
      n.filters.push_back(ReadFilter(v["filters"][i], Join(p, std::to_string(i)), !n.group));
  }

  void CheckKeys(const json& v, const std::string& ptr,
                 std::initializer_list<const std::set<std::string>*> sets) const {
    for (auto it = v.begin(); it != v.end(); ++it) {
      bool ok = false;
      for (const auto* set : sets) ok = ok || set->count(it.key()) > 0;
      if (!ok) Fail(Join(ptr, it.key()), "unknown field");
    }
  }

  // Takes the scope by value so that the node's own tempo and seed replace the inherited ones for
  // itself and its descendants only.
  Node ReadNode(const json& raw, Scope s, bool root) const {
    // Merging comes first, since layers, notes, tempo and seed may all come from the preset.
    const json v = Resolve(raw, s.ptr);
    if (v.contains("tempo")) s.tempo = Field(v, s.ptr, "tempo", 0.0, 20.0, 400.0);
    if (v.contains("seed"))
      s.seed = static_cast<uint64_t>(IntField(v, s.ptr, "seed", 0, 0, 2000000000));
    const bool isGroup = v.contains("layers");
    const bool isTrack = v.contains("notes");
    if (isGroup && isTrack) Fail(Join(s.ptr, "notes"), "a node has either layers or notes");
    if (root && !isGroup && !isTrack) Fail(Join(s.ptr, "layers"), "missing: a sound needs layers");
    static const std::set<std::string> kGroupKeys = {"layers"};
    if (isGroup) {
      CheckKeys(v, s.ptr, {&kCommonKeys, &kGroupKeys, root ? &kRootKeys : &kGroupKeys});
      return ReadGroup(v, s);
    }
    static const std::set<std::string> kNone;
    // A track also takes the layer fields, because they describe the voice its notes share.
    CheckKeys(
        v, s.ptr,
        {&kCommonKeys, &kLeafKeys, isTrack ? &kTrackKeys : &kNone, root ? &kRootKeys : &kNone});
    if (isTrack) return ReadTrack(v, s);
    return ReadLeaf(v, s);
  }

  Node ReadGroup(const json& v, const Scope& s) const {
    Node n;
    n.where = s.ptr;
    n.group = true;
    ReadCommon(v, n, s);
    ReadFilters(v, n, s);
    const std::string p = Join(s.ptr, "layers");
    const json& layers = v["layers"];
    if (!layers.is_array() || layers.empty()) Fail(p, "must be a list of layers");
    for (size_t i = 0; i < layers.size(); ++i) {
      Scope c = s;
      c.ptr = Join(p, std::to_string(i));
      // The position, counted from 1, is mixed into the parent's seed, so moving a layer within
      // the list changes the seed it is given, unless it sets one itself.
      c.seed = MixSeed(s.seed, i + 1);
      n.children.push_back(ReadNode(layers[i], c, false));
    }
    return n;
  }

  // The order matters: partials and pluck check the wave, and the default length at the end needs
  // the wave, the envelope and the pluck decay already read.
  Node ReadLeaf(const json& v, const Scope& s) const {
    Node n;
    n.where = s.ptr;
    ReadCommon(v, n, s);
    ReadFilters(v, n, s);
    if (v.contains("osc")) {
      static const std::pair<const char*, Wave> kWaves[] = {
          {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square},
          {"saw", Wave::Saw},     {"white", Wave::White},       {"pink", Wave::Pink},
          {"brown", Wave::Brown}, {"string", Wave::String}};
      const json& o = v["osc"];
      bool found = false;
      for (const auto& [name, wave] : kWaves) {
        if (o.is_string() && o.get<std::string>() == name) {
          n.wave = wave;
          found = true;
        }
      }
      if (!found)
        Fail(Join(s.ptr, "osc"),
             "must be one of sine, triangle, square, saw, white, pink, brown, string");
    }
    if (v.contains("freq")) n.freq = ReadCurve(v["freq"], Join(s.ptr, "freq"), true, 1.0, 20000.0);
    n.pulseWidth = Field(v, s.ptr, "pw", 0.5, 0.02, 0.98);
    if (v.contains("partials")) {
      const std::string p = Join(s.ptr, "partials");
      const json& ps = v["partials"];
      if (!ps.is_array() || ps.empty()) Fail(p, "must be a list of partials");
      if (IsNoise(n.wave) || n.wave == Wave::String) Fail(p, "only tones have partials");
      for (size_t i = 0; i < ps.size(); ++i) {
        const std::string q = Join(p, std::to_string(i));
        Partial part;
        if (ps[i].is_number()) {
          // A plain number takes its ratio from its place in the list: [1, 0.5, 0.25] gives ratios
          // 1, 2 and 3. An amplitude of 0 silences one harmonic without shifting those after it,
          // and both forms can be mixed in one list.
          part.ratio = static_cast<double>(i + 1);
          part.amp = Number(ps[i], q, 0.0, 10.0);
        } else if (ps[i].is_array() && (ps[i].size() == 2 || ps[i].size() == 3)) {
          part.ratio = Number(ps[i][0], Join(q, "0"), 0.01, 64.0);
          part.amp = Number(ps[i][1], Join(q, "1"), 0.0, 10.0);
          if (ps[i].size() == 3) part.decay = Number(ps[i][2], Join(q, "2"), 0.001, 60.0);
        } else {
          Fail(q, "must be an amplitude or [ratio, amplitude] or [ratio, amplitude, decay]");
        }
        n.partials.push_back(part);
      }
    }
    if (v.contains("chord")) {
      const std::string p = Join(s.ptr, "chord");
      const json& c = v["chord"];
      if (!c.is_array() || c.empty()) Fail(p, "must be a list of notes or semitone steps");
      for (size_t i = 0; i < c.size(); ++i) {
        ChordMember m;
        const std::string q = Join(p, std::to_string(i));
        // A name fixes the pitch, while a number shifts the layer's own: [0, 4, 7] builds a major
        // chord on it.
        if (c[i].is_string()) {
          auto f = NoteFrequency(c[i].get<std::string>());
          if (!f) Fail(q, "\"" + c[i].get<std::string>() + "\" is not a note name");
          m.absolute = true;
          m.freq = *f;
        } else {
          m.semitones = Number(c[i], q, -48.0, 48.0);
        }
        n.chord.push_back(m);
      }
    }
    n.strum = Field(v, s.ptr, "strum", 0.0, 0.0, 2.0);
    if (v.contains("unison")) {
      const std::string p = Join(s.ptr, "unison");
      Keys(v["unison"], p, {"voices", "cents"});
      n.unison = IntField(v["unison"], p, "voices", 1, 1, 16);
      n.unisonCents = Field(v["unison"], p, "cents", 8.0, 0.0, 100.0);
    }
    if (v.contains("env")) {
      const std::string p = Join(s.ptr, "env");
      const json& e = v["env"];
      Keys(e, p, {"a", "d", "s", "r"});
      // The current values serve as defaults, so a partial env changes only the fields it names.
      n.env.attack = Field(e, p, "a", n.env.attack, 0.0, 30.0);
      n.env.decay = Field(e, p, "d", n.env.decay, 0.0, 60.0);
      n.env.sustain = Field(e, p, "s", n.env.sustain, 0.0, 1.0);
      n.env.release = Field(e, p, "r", n.env.release, 0.0, 60.0);
    }
    if (v.contains("vibrato"))
      n.vibrato = ReadModulation(v["vibrato"], Join(s.ptr, "vibrato"), 24.0);
    if (v.contains("tremolo"))
      n.tremolo = ReadModulation(v["tremolo"], Join(s.ptr, "tremolo"), 1.0);
    if (v.contains("pluck")) {
      const std::string p = Join(s.ptr, "pluck");
      if (n.wave != Wave::String) Fail(p, "only the string oscillator is plucked");
      Keys(v["pluck"], p, {"decay", "brightness"});
      n.pluckDecay = Field(v["pluck"], p, "decay", n.pluckDecay, 0.05, 30.0);
      n.pluckBrightness = Field(v["pluck"], p, "brightness", n.pluckBrightness, 0.0, 1.0);
    }
    // Without dur the length follows from the sound: a string lasts its pluck decay, and an
    // envelope that falls to 0 lasts attack plus decay, such as 0.01 + 0.3 = 0.31 s. A sustained
    // envelope has no end of its own, so it must be given one.
    const std::string durPtr = Join(s.ptr, "dur");
    if (v.contains("dur") && v["dur"].is_string()) {
      if (v["dur"].get<std::string>() != "loop") Fail(durPtr, "must be seconds or \"loop\"");
      if (!loop) Fail(durPtr, "\"loop\" lasts the whole loop: only in a looping sound");
      n.span = true;
    } else if (v.contains("dur")) {
      n.dur = Number(v["dur"], durPtr, 0.0, 600.0);
    } else if (n.wave == Wave::String) {
      n.dur = n.pluckDecay;
    } else if (n.env.sustain <= 0.0) {
      n.dur = n.env.attack + n.env.decay;
    } else {
      Fail(durPtr, "missing: the envelope sustains, so give the length in seconds");
    }
    return n;
  }

  // Converts beats to seconds and builds one child per note. Each child starts as a copy of one
  // prototype layer, so the voice fields are read and checked once.
  Node ReadTrack(const json& v, const Scope& s) const {
    const std::string notesPtr = Join(s.ptr, "notes");
    // A string of notes, or a list of strings (say one per line of bars) read one after another.
    std::string text;
    const json& notes = v["notes"];
    if (notes.is_string()) {
      text = notes.get<std::string>();
    } else if (notes.is_array() && !notes.empty()) {
      for (size_t i = 0; i < notes.size(); ++i) {
        if (!notes[i].is_string())
          Fail(Join(notesPtr, std::to_string(i)), "must be a string of notes");
        // The space keeps the last token of one string from joining the first of the next.
        // Brackets and carried lengths may run across strings, since the whole text is parsed at
        // once.
        text += notes[i].get<std::string>() + " ";
      }
    } else {
      Fail(notesPtr, "must be a string of notes such as \"C4:1 E4 G4:2\", or a list of them");
    }
    if (s.tempo <= 0.0) Fail(notesPtr, "notes need a tempo: set \"tempo\" here or on the sound");
    NoteLine line;
    try {
      line = ParseNotes(text);
    } catch (const std::invalid_argument& e) {
      Fail(notesPtr, e.what());
    }
    // At tempo 120 a beat lasts 0.5 s, so "E4:2" at beat 3 starts at 1.5 s and, with legato 0.9,
    // gets a dur of 2 * 0.5 * 0.9 = 0.9 s.
    const double beat = 60.0 / s.tempo;
    const double legato = Field(v, s.ptr, "legato", 0.9, 0.05, 4.0);
    const double octave = Field(v, s.ptr, "octave", 0.0, -5.0, 5.0);

    // The track is a group; each note is a copy of the voice described by the other fields.
    if (v.contains("dur")) Fail(Join(s.ptr, "dur"), "the notes give each note's length");
    // 16 beats at tempo 120 make 8 s. The comparison below is in seconds, so tracks with different
    // tempos can share a loop, and its small tolerance absorbs rounding from lengths such as 1/3.
    const double lineSeconds = line.beats * beat;
    // In a loop every track fills the loop exactly, so no tune falls silent before the join.
    if (loopLength > 0.0 && std::abs(lineSeconds - loopLength) > 1e-6) {
      std::ostringstream os;
      os << "the notes last " << line.beats << " beats but the loop lasts " << loopLength / beat
         << " (add or remove notes or rests)";
      Fail(notesPtr, os.str());
    }
    // The erased fields act on the track as a whole. Left in the voice, a gain of 6 dB would be
    // stored on each note as well as on the track. transpose, drive, amp and filters stay and go
    // to each note.
    json voice = v;
    for (const char* key : {"notes", "legato", "octave", "at", "gain", "repeat", "scatter",
                            "effects", "tempo", "about", "use", "seed"})
      voice.erase(key);
    Scope vs = s;
    vs.ptr = s.ptr;
    // Lets ReadLeaf accept a sustaining envelope without a length; the loop below sets dur for
    // each note.
    voice["dur"] = 1.0;
    const Node proto = ReadLeaf(voice, vs);

    Node track;
    track.where = s.ptr;
    track.group = true;
    ReadPlacement(v, track, s);
    track.transpose = 12.0 * octave;
    size_t index = 0;
    for (const NoteEvent& e : line.events) {
      // Rests are counted before they are skipped, so turning a note into a rest leaves the seeds
      // of the other notes unchanged.
      ++index;
      if (e.rest) continue;
      Node note = proto;
      note.where = notesPtr;
      note.at = e.beat * beat;
      note.dur = e.beats * beat * legato;
      note.seed = MixSeed(s.seed, index);
      // One frequency replaces the voice's freq and keeps its chord, so relative steps follow each
      // note. A written chord replaces the voice's chord with absolute pitches, and a hit, which
      // has no frequency, keeps both.
      if (e.freqs.size() == 1) {
        note.freq = Curve(e.freqs[0]);
      } else if (e.freqs.size() > 1) {
        note.chord.clear();
        for (double f : e.freqs) note.chord.push_back({true, f, 0.0});
      }
      track.children.push_back(std::move(note));
    }
    if (track.children.empty()) Fail(notesPtr, "has no notes, only rests");
    return track;
  }

  const json& presets;
  std::string file;
  bool loop;
  // In seconds, and 0 turns off the length check in ReadTrack.
  double loopLength = 0.0;
};

}  // namespace

Recipe ParseRecipe(const json& recipe, const json& presets, const std::string& file,
                   uint64_t seed) {
  if (!recipe.is_object()) throw RecipeError(file, "", "a recipe must be a JSON object");
  if (!presets.is_object()) throw RecipeError(file, "", "presets must be a JSON object");
  Recipe r;
  r.file = file;
  // The root's loop flag may come from a preset, and Reader takes the flag in its constructor, so
  // a first Reader resolves the root and reads the flag for the second.
  Reader probe(presets, file, false);
  const json top = probe.Resolve(recipe, "");
  r.loop = probe.BoolField(top, "", "loop", false);
  Reader reader(presets, file, r.loop);
  Scope s;
  s.seed = seed;
  if (top.contains("tempo")) s.tempo = reader.Field(top, "", "tempo", 0.0, 20.0, 400.0);
  if (top.contains("beats")) {
    if (s.tempo <= 0.0) reader.Fail("/beats", "beats need a tempo");
    if (top.contains("length")) reader.Fail("/beats", "give length or beats, not both");
    // 16 beats at tempo 120 give 16 * 60 / 120 = 8 s. This uses the root's tempo, even if a layer
    // sets another.
    r.length = reader.Field(top, "", "beats", 0.0, 1.0, 4096.0) * 60.0 / s.tempo;
  } else {
    r.length = reader.Field(top, "", "length", 0.0, 0.01, 600.0);
  }
  if (r.loop && r.length <= 0.0) reader.Fail("/length", "a looping sound needs a length or beats");
  // peakDb stays 0 when the field is missing, so hasPeak is what tells whether a peak was asked
  // for.
  if (top.contains("peak")) {
    r.hasPeak = true;
    r.peakDb = reader.Field(top, "", "peak", 0.0, -40.0, -0.5);
  }
  if (r.loop) reader.loopLength = r.length;
  r.root = reader.ReadNode(top, s, true);
  return r;
}

nlohmann::json ParseJsonText(const std::string& text, const std::string& file) {
  try {
    // The last two arguments ask for exceptions on bad syntax and allow comments in the text.
    return json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw RecipeError(file, "", std::string("not valid JSON: ") + e.what());
  }
}

// An empty file opens without error and then fails as invalid JSON; both faults name the path.
nlohmann::json ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path, "", "cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJsonText(ss.str(), path);
}

}  // namespace farm::sound
