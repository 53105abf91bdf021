/*
 * Renders a recipe's tree of nodes into mono samples by recursion. Root starts at the top group;
 * Group hands each child to Place, which expands repeats and scatters, renders every instance
 * through Group or Leaf and mixes it in with Add. Leaf sums one Voice per chord member and unison
 * copy, and both Leaf and Group finish in Shape. A nonzero loopLen switches the whole renderer to
 * loop mode, where buffers have a fixed length and sounds running past the end wrap to the start.
 * Random choices come from seeds mixed down the tree, so changing how seeds are mixed or the order
 * of draws changes the rendered sound.
 */
#include "Render.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace farm::sound {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Natural log of 1000. Falling to 1/1000 of the amplitude is a drop of 60 dB, which is how partial
// decay times are measured.
constexpr double kLn1000 = 6.907755278982137;

using Buffer = std::vector<double>;

// State passed down the tree by value, so what one child changes never reaches its siblings.
struct Ctx {
  double transpose = 0.0;
  double gainDb = 0.0;
  uint64_t seed = 0;
};

class Renderer {
 public:
  // The loop length is rounded to whole samples first and loopSeconds is derived back from it, so
  // periodic sources repeat exactly on the sample grid. Capping the crossfade at half the loop
  // keeps the blended region inside the buffer.
  Renderer(const Recipe& r, const Settings& s) : recipe(r), settings(s), sr(s.sampleRate) {
    if (r.loop) {
      loopLen = static_cast<size_t>(std::llround(r.length * sr));
      loopSeconds = static_cast<double>(loopLen) / sr;
      crossfade = std::min(static_cast<size_t>(settings.loopCrossfade * sr), loopLen / 2);
    }
  }

  // The length is applied before trimming, so the end fade lands on the new end. Loops skip both
  // steps, because cutting or fading them would break the seam.
  Buffer Root() {
    Ctx ctx;
    ctx.seed = recipe.root.seed;
    Buffer out = Group(recipe.root, ctx);
    const bool loop = loopLen > 0;
    if (!loop && recipe.length > 0.0) out.resize(static_cast<size_t>(recipe.length * sr), 0.0);
    DcBlock(out, loop);
    if (!loop) TrimAndFade(out);
    return out;
  }

 private:
  [[noreturn]] void Fail(const Node& n, const std::string& why) const {
    throw RecipeError(recipe.file, n.where, why);
  }

  // Compares in samples: 180 s at 44100 Hz allows 7,938,000, and exactly that many still passes.
  void CheckSize(size_t n, const Node& node) const {
    if (static_cast<double>(n) > settings.maxSeconds * sr) {
      std::ostringstream os;
      os << "renders longer than " << settings.maxSeconds << " s";
      Fail(node, os.str());
    }
  }

  // Every repeat and scatter instance of a node, rendered and added at its time.
  void Place(const Node& n, const Ctx& ctx, Buffer& into) {
    // Start in seconds, pitch offset in semitones, gain offset in dB.
    struct Instance {
      double at, semis, gain;
      uint64_t seed;
    };
    std::vector<Instance> list;
    const uint64_t base = MixSeed(ctx.seed, n.seed);
    for (int k = 0; k < n.repeat.count; ++k) {
      // Steps grow linearly from the node's own start: with at 1, every 0.5 and pitchStep 2,
      // instance 3 starts at 2.5 s, 6 semitones up.
      Instance in{n.at + k * n.repeat.every, k * n.repeat.pitchStep, k * n.repeat.gainStep,
                  MixSeed(base, static_cast<uint64_t>(k))};
      if (n.scatter.count == 0) {
        list.push_back(in);
        continue;
      }
      // Each repeat scatters from its own generator, so its pattern does not depend on the other
      // repeats. The draws must stay in the order time, pitch, gain to reproduce the same sound.
      Rng rng(MixSeed(in.seed, 0x5CA77E12ULL));
      for (int j = 0; j < n.scatter.count; ++j) {
        Instance s = in;
        s.at += rng.Range(0.0, n.scatter.over);
        s.semis += rng.Range(n.scatter.pitchLo, n.scatter.pitchHi);
        s.gain += rng.Range(n.scatter.gainLo, n.scatter.gainHi);
        s.seed = MixSeed(in.seed, static_cast<uint64_t>(j) + 1000);
        list.push_back(s);
      }
    }
    for (const Instance& in : list) {
      Ctx c = ctx;
      c.transpose += in.semis;
      c.gainDb += in.gain;
      c.seed = in.seed;
      Buffer b = n.group ? Group(n, c) : Leaf(n, c);
      Add(into, b, in.at, n);
    }
  }

  void Add(Buffer& into, const Buffer& what, double at, const Node& n) {
    // In a loop the write position wraps, as often as needed: with loopLen 1000, 300 samples
    // placed at 900 fill 900 to 999 and then 0 to 199. A one-shot grows its buffer instead, after
    // the size check.
    const size_t off = static_cast<size_t>(std::llround(at * sr));
    if (loopLen > 0) {
      size_t j = off % loopLen;
      for (double v : what) {
        into[j] += v;
        if (++j == loopLen) j = 0;
      }
      return;
    }
    CheckSize(off + what.size(), n);
    if (into.size() < off + what.size()) into.resize(off + what.size(), 0.0);
    for (size_t i = 0; i < what.size(); ++i) into[off + i] += what[i];
  }

  Buffer Group(const Node& n, const Ctx& ctx) {
    const bool loop = loopLen > 0;
    // Loop buffers get their full length now because Add indexes them without resizing.
    Buffer buf(loop ? loopLen : 0, 0.0);
    Ctx c = ctx;
    c.transpose += n.transpose;
    // The incoming gain is applied once to the finished mix, through Shape's last argument.
    // Passing it on to the children as well would count it twice.
    c.gainDb = 0.0;
    for (const Node& child : n.children) Place(child, c, buf);
    Shape(n, 0.0, buf, loop, ctx.gainDb);
    return buf;
  }

  // Drive, filters, amplitude curve, effects and gain: shared by layers and groups.
  void Shape(const Node& n, double noteFreq, Buffer& buf, bool circular, double extraGainDb) {
    if (n.drive > 0.0) {
      // Dividing by tanh(drive) keeps an input of 1 at 1 while quieter samples rise: with drive 2,
      // an input of 0.5 becomes about 0.79.
      const double norm = std::tanh(n.drive);
      for (double& v : buf) v = std::tanh(n.drive * v) / norm;
    }
    const size_t warm = static_cast<size_t>(0.5 * sr);
    for (const FilterParams& cfg : n.filters) {
      // A new filter for each node and entry, so no state carries over between buffers. Time
      // counts from the start of this buffer, not of the whole sound.
      Filter f(cfg, noteFreq, sr);
      if (circular) {
        ProcessCircular(buf, warm, [&](double x, size_t i) { return f.Process(x, i / sr); });
      } else {
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = f.Process(buf[i], i / sr);
      }
    }
    // Leaves already had this curve applied per voice, so only groups take it here, after drive
    // and filters.
    if (n.group && !n.amp.Empty()) {
      for (size_t i = 0; i < buf.size(); ++i) buf[i] *= n.amp.At(i / sr);
    }
    for (const EffectParams& cfg : n.effects) {
      Effect e(cfg, sr);
      // A one-shot is extended with zeros so the effect can ring out, and tails add up: two
      // effects of 0.5 s and 1 s lengthen it by 1.5 s. A circular buffer must keep its length.
      const size_t tail = static_cast<size_t>(cfg.Tail() * sr);
      if (circular) {
        ProcessCircular(buf, tail, [&](double x, size_t) { return e.Process(x); });
      } else {
        CheckSize(buf.size() + tail, n);
        buf.resize(buf.size() + tail, 0.0);
        for (double& v : buf) v = e.Process(v);
      }
    }
    // Gain comes last, so changing the level does not alter how hard the drive distorts.
    const double g = DbToGain(n.gainDb + extraGainDb);
    for (double& v : buf) v *= g;
  }

  Buffer Leaf(const Node& n, const Ctx& ctx) {
    const bool span = n.span;
    const double semis = ctx.transpose + n.transpose;
    std::vector<ChordMember> members = n.chord;
    if (members.empty()) members.push_back(ChordMember{});
    const size_t noteLen = static_cast<size_t>(std::ceil((n.dur + n.env.release) * sr));
    // A spanning layer covers the loop plus an overhang for the crossfade. Otherwise there is room
    // for the last strummed note: at 8000 Hz, a strum of 0.25 s over three members starts them at
    // 0, 2000 and 4000, adding 4000 samples.
    const size_t len = span ? loopLen + crossfade
                            : noteLen + static_cast<size_t>(n.strum * sr * (members.size() - 1));
    CheckSize(len, n);
    Buffer buf(len, 0.0);
    Rng rng(MixSeed(ctx.seed, 0xF00DULL));
    double noteFreq = 0.0;
    for (size_t j = 0; j < members.size(); ++j) {
      const ChordMember& m = members[j];
      // An absolute member replaces the node's pitch curve with a constant and ignores its
      // semitones, but transposition still applies.
      const Curve freq = m.absolute ? Curve(m.freq) : n.freq;
      const double s = semis + (m.absolute ? 0.0 : m.semitones);
      // The first member's starting pitch stands for the whole chord when filters ask for a note
      // frequency.
      if (j == 0) noteFreq = freq.First() * std::pow(2.0, s / 12.0);
      const size_t offset = span ? 0 : static_cast<size_t>(n.strum * sr * j);
      const size_t voiceLen = span ? len : noteLen;
      for (int u = 0; u < n.unison; ++u) {
        // Spreads copies evenly from minus to plus unisonCents: three copies at 10 give -10, 0 and
        // 10. A single copy is handled apart to avoid dividing by zero.
        const double cents = n.unison > 1 ? n.unisonCents * (2.0 * u / (n.unison - 1) - 1.0) : 0.0;
        const double phase = n.unison > 1 ? rng.Uniform() : 0.0;
        // The 1/sqrt(unison) level keeps the combined power of uncorrelated copies about constant;
        // four copies play at 0.5 each.
        Voice(n, freq, s + cents / 100.0, MixSeed(ctx.seed, j * 64 + u), phase, buf, offset,
              voiceLen, 1.0 / std::sqrt(static_cast<double>(n.unison)));
      }
    }
    if (span) {
      // Blend the overhang into the start, so the end runs on into the beginning.
      for (size_t i = 0; i < crossfade; ++i) {
        // The weight starts at 0, so the first output sample is the overhang's first, the direct
        // successor of the last sample in the loop.
        const double w = static_cast<double>(i) / crossfade;
        buf[i] = buf[i] * w + buf[loopLen + i] * (1.0 - w);
      }
      buf.resize(loopLen);
    }
    // Shaping follows the blend, when a spanning layer is already a closed loop. Other leaves are
    // shaped as one-shots, and Add wraps their tails.
    Shape(n, noteFreq, buf, span, ctx.gainDb);
    return buf;
  }

  // Adds one voice to out, which must already hold offset + len samples. A spanning node needs a
  // loop recipe, since the period is used as a divisor.
  void Voice(const Node& n, const Curve& freq, double semis, uint64_t seed, double phase,
             Buffer& out, size_t offset, size_t len, double level) {
    const bool span = n.span;
    const double period = span ? loopSeconds : 0.0;
    const double factor = std::pow(2.0, semis / 12.0);
    const Modulator vib(n.vibrato, MixSeed(seed, 1), period);
    const Modulator trem(n.tremolo, MixSeed(seed, 2), period);
    const bool hasVib = n.vibrato.Active();
    const bool hasTrem = n.tremolo.Active();
    double fixedFreq = freq.First() * factor;
    const bool fixed = freq.IsConstant() && !hasVib;
    // Snaps a steady pitch to whole cycles per loop, at least one: in a 2 s loop, 440.3 Hz makes
    // 880.6 cycles, rounded to 881, giving 440.5 Hz.
    if (span && fixed) fixedFreq = std::max(1.0, std::round(fixedFreq * period)) / period;

    std::vector<Partial> partials = n.partials;
    if (partials.empty()) partials.push_back(Partial{});
    std::vector<Oscillator> oscs;
    std::vector<double> decayStep, decayGain;
    for (const Partial& p : partials) {
      // Scaling the phase by the ratio shifts all partials by the same time, preserving the wave
      // shape: phase 0.25 at ratio 3 becomes 0.75.
      oscs.emplace_back(n.wave, std::fmod(phase * p.ratio, 1.0), n.pulseWidth);
      decayStep.push_back(p.decay > 0.0 ? std::exp(-kLn1000 / (p.decay * sr)) : 1.0);
      decayGain.push_back(1.0);
    }
    const bool noise = IsNoise(n.wave);
    Noise noiseGen(noise ? n.wave : Wave::White, seed, span && noise ? loopLen : 0);
    const bool string = n.wave == Wave::String;
    // A string takes its pitch once, here, so later curve movement and vibrato do not bend it. The
    // 100 is a placeholder for other waves, which never read the string.
    PluckedString pluck(string ? fixedFreq : 100.0, sr, n.pluckDecay, n.pluckBrightness, seed);
    const double nyquist = 0.45 * sr;

    for (size_t i = 0; i < len; ++i) {
      const double t = i / sr;
      // Curves and modulators see wrapped time, so the overhang repeats their values from the
      // loop's start.
      const double tp = span ? std::fmod(t, period) : t;
      double s = 0.0;
      if (noise) {
        s = noiseGen.Next();
      } else if (string) {
        s = pluck.Next();
      } else {
        double f = fixed ? fixedFreq : freq.At(tp) * factor;
        if (hasVib) f *= std::pow(2.0, vib.At(tp) / 12.0);
        for (size_t k = 0; k < oscs.size(); ++k) {
          const double fk = f * partials[k].ratio;
          // The oscillator and its decay advance even while the partial is muted for being too
          // high, so a falling sweep brings it back at the right phase and level.
          const double v = oscs[k].Next(fk, sr);
          if (fk < nyquist) s += v * partials[k].amp * decayGain[k];
          decayGain[k] *= decayStep[k];
        }
      }
      double e = span ? 1.0 : n.env.At(t, n.dur);
      if (hasTrem) e *= 1.0 - 0.5 * n.tremolo.depth + 0.5 * trem.At(tp);
      if (!n.amp.Empty()) e *= n.amp.At(tp);
      out[offset + i] += s * e * level;
    }
  }

  // Subtracts a running one-pole average from the signal. The average lives across calls of step,
  // so samples must arrive in order. A cutoff of 0 turns it off.
  void DcBlock(Buffer& buf, bool circular) const {
    if (settings.dcBlockHz <= 0.0) return;
    const double a = 1.0 - std::exp(-2.0 * kPi * settings.dcBlockHz / sr);
    double low = 0.0;
    auto step = [&](double x, size_t) {
      low += a * (x - low);
      return x - low;
    };
    if (circular) {
      ProcessCircular(buf, static_cast<size_t>(sr), step);
    } else {
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = step(buf[i], i);
    }
  }

  // The threshold is relative to the peak, so trimming does not depend on the level before
  // normalising. Up to 5 ms past the last loud sample is kept, then a half-cosine fade runs over
  // the end.
  void TrimAndFade(Buffer& buf) const {
    double peak = 0.0;
    for (double v : buf) peak = std::max(peak, std::abs(v));
    const double floor = peak * DbToGain(settings.silenceDb);
    size_t end = buf.size();
    while (end > 0 && std::abs(buf[end - 1]) <= floor) --end;
    end = std::min(buf.size(), end + static_cast<size_t>(0.005 * sr));
    buf.resize(end);
    const size_t fade = std::min(buf.size(), static_cast<size_t>(settings.endFade * sr));
    for (size_t i = 0; i < fade; ++i) {
      // Counting from i + 1 makes x reach 1 on the last sample, so the sound ends on zero. A fade
      // of 4 multiplies by about 0.85, 0.5, 0.15 and 0.
      const double x = static_cast<double>(i + 1) / fade;
      buf[buf.size() - fade + i] *= 0.5 + 0.5 * std::cos(kPi * x);
    }
  }

  // Held by reference, so both must outlive the renderer.
  const Recipe& recipe;
  const Settings& settings;
  double sr;
  // In samples; 0 means a one-shot.
  size_t loopLen = 0;
  double loopSeconds = 0.0;
  size_t crossfade = 0;
};

double SettingNumber(const nlohmann::json& j, const std::string& file, const char* key, double def,
                     double lo, double hi) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_number()) throw RecipeError(file, std::string("/") + key, "must be a number");
  const double v = it->get<double>();
  // Written as a negated range test so that NaN would be rejected too.
  if (!(v >= lo && v <= hi)) {
    std::ostringstream os;
    os << "must be between " << lo << " and " << hi;
    throw RecipeError(file, std::string("/") + key, os.str());
  }
  return v;
}

}  // namespace

Settings ParseSettings(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object()) throw RecipeError(file, "", "settings must be a JSON object");
  static const char* kKeys[] = {
      "sampleRate", "peakDb",     "maxEncodedPeakDb", "loopCrossfade", "endFade", "silenceDb",
      "dcBlockHz",  "maxSeconds", "oggQuality",       "check",         "about"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    // Unknown keys are errors, so a misspelled setting cannot silently fall back to its default.
    // The keys check and about are accepted but not read here.
    for (const char* k : kKeys) ok = ok || it.key() == k;
    if (!ok) throw RecipeError(file, "/" + it.key(), "unknown setting");
  }
  Settings s;
  s.sampleRate = SettingNumber(j, file, "sampleRate", s.sampleRate, 8000.0, 192000.0);
  s.peakDb = SettingNumber(j, file, "peakDb", s.peakDb, -40.0, -0.1);
  s.maxEncodedPeakDb = SettingNumber(j, file, "maxEncodedPeakDb", s.maxEncodedPeakDb, -40.0, 0.0);
  s.loopCrossfade = SettingNumber(j, file, "loopCrossfade", s.loopCrossfade, 0.0, 5.0);
  s.endFade = SettingNumber(j, file, "endFade", s.endFade, 0.0, 1.0);
  s.silenceDb = SettingNumber(j, file, "silenceDb", s.silenceDb, -140.0, -20.0);
  s.dcBlockHz = SettingNumber(j, file, "dcBlockHz", s.dcBlockHz, 0.0, 60.0);
  s.maxSeconds = SettingNumber(j, file, "maxSeconds", s.maxSeconds, 1.0, 3600.0);
  // The cast drops the fraction: 5.7 becomes 5.
  s.oggQuality = static_cast<int>(SettingNumber(j, file, "oggQuality", s.oggQuality, -1.0, 10.0));
  return s;
}

void Measure(const std::vector<double>& samples, double& peakDb, double& rmsDb) {
  double peak = 0.0, sum = 0.0;
  for (double v : samples) {
    peak = std::max(peak, std::abs(v));
    sum += v * v;
  }
  peakDb = GainToDb(peak);
  // The empty case avoids dividing by zero.
  rmsDb = samples.empty() ? -300.0 : GainToDb(std::sqrt(sum / samples.size()));
}

Rendered Render(const Recipe& recipe, const Settings& settings) {
  Renderer r(recipe, settings);
  Rendered out;
  out.samples = r.Root();
  double peak = 0.0;
  for (double v : out.samples) peak = std::max(peak, std::abs(v));
  // Checked before the division below, which would otherwise blow up near-silence.
  if (!(peak > 1e-9)) throw RecipeError(recipe.file, "", "renders silence");
  // A recipe's own peak overrides the settings: a target gain of 0.5 over a measured peak of 0.25
  // scales by 2.
  const double g = DbToGain(recipe.hasPeak ? recipe.peakDb : settings.peakDb) / peak;
  for (double& v : out.samples) v *= g;
  Measure(out.samples, out.peakDb, out.rmsDb);
  return out;
}

}  // namespace farm::sound
