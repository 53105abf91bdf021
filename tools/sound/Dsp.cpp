/*
 * Generates and shapes sound one sample at a time: oscillators, noise and a plucked string make
 * the signal, while filters and effects change it. Curves, envelopes and modulators are functions
 * of time and can be read at any moment, but the generators, filters and effects keep state and
 * must be called once per sample, in order. Random values come from seeded generators, so equal
 * seeds give equal output. Given a loop length, noise and modulators repeat exactly over it.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace farm::sound {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn1000 = 6.907755278982137;  // -60 dB in nepers

// Exponential fall from 1 to exactly 0 over x in [0, 1].
double Fall(double x) {
  if (x >= 1.0) return 0.0;
  // exp(-kLn1000) is 0.001. Subtracting it and rescaling makes the fall end at exactly 0 instead
  // of leaving a small step.
  const double floor = std::exp(-kLn1000);
  return (std::exp(-kLn1000 * x) - floor) / (1.0 - floor);
}

// Smooths a jump at the phase wrap over one sample on each side; t is the phase in [0, 1) and dt
// its step per sample. At t = 0 it gives -1, which lifts a saw from -1 to 0, the middle of its
// jump. With dt = 0 neither branch is taken, so nothing is divided by zero.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

uint64_t Rng::Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
// stays below 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Bipolar() { return 2.0 * Uniform() - 1.0; }

// The two values enter differently, so swapping them generally gives another seed.
uint64_t MixSeed(uint64_t a, uint64_t b) {
  Rng r(a * 0x100000001B3ULL ^ (b + 0x9E3779B97F4A7C15ULL));
  return r.Next();
}

double Curve::At(double t) const {
  if (points.empty()) return 0.0;
  if (t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  // Finds the first point later than t. The checks above rule out both ends, so the point before
  // it exists. The points must be sorted by time.
  auto it =
      std::upper_bound(points.begin(), points.end(), t,
                       [](double v, const std::pair<double, double>& p) { return v < p.first; });
  const auto& [t1, v1] = *it;
  const auto& [t0, v0] = *(it - 1);
  const double x = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
  // Halfway from 100 to 400 this gives 200, where the linear form gives 250. A zero or negative
  // value has no logarithm and falls back to linear.
  if (geometric && v0 > 0.0 && v1 > 0.0) return v0 * std::pow(v1 / v0, x);
  return v0 + (v1 - v0) * x;
}

void Curve::Scale(double factor) {
  for (auto& p : points) p.second *= factor;
}

double Envelope::At(double t, double hold) const {
  // The level while the note is held. A zero attack skips the first branch and so its division; a
  // zero decay goes straight to the sustain level.
  auto on = [this](double u) {
    if (u < attack) return 0.5 - 0.5 * std::cos(kPi * u / attack);
    u -= attack;
    if (decay <= 0.0) return sustain;
    return sustain + (1.0 - sustain) * Fall(u / decay);
  };
  if (t < 0.0) return 0.0;
  if (t < hold) return on(t);
  if (release <= 0.0) return 0.0;
  // The release starts from the level reached at hold. With an attack of 0.1 s and a hold of 0.05
  // s it falls from 0.5, not from 1, so short notes do not click.
  return on(hold) * Fall((t - hold) / release);
}

bool IsNoise(Wave w) { return w == Wave::White || w == Wave::Pink || w == Wave::Brown; }

double Oscillator::Next(double freqHz, double sampleRate) {
  // The step stays under half a cycle, which lets a single subtraction wrap the phase below.
  const double dt = std::clamp(freqHz / sampleRate, 0.0, 0.49);
  double out = 0.0;
  switch (wave) {
    case Wave::Sine:
      out = std::sin(2.0 * kPi * phase);
      break;
    case Wave::Saw:
      out = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
      break;
    case Wave::Square: {
      out = phase < width ? 1.0 : -1.0;
      out += PolyBlep(phase, dt);
      // The falling edge lies at phase = width, so the phase is shifted to make that edge look
      // like a wrap at 0.
      out -= PolyBlep(std::fmod(phase + 1.0 - width, 1.0), dt);
      break;
    }
    case Wave::Triangle: {
      // Leaky integral of a band-limited square.
      double sq = phase < 0.5 ? 1.0 : -1.0;
      sq += PolyBlep(phase, dt);
      sq -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
      // Half a cycle is 0.5 / dt samples, each adding 4 * dt, so the value climbs by 2, from -1 to
      // 1. The small leak removes any offset that builds up; triState starts on the ideal triangle
      // for the initial phase.
      triState = (1.0 - 0.5 * dt) * triState + 4.0 * dt * sq;
      out = triState;
      break;
    }
    default:
      break;
  }
  phase += dt;
  if (phase >= 1.0) phase -= 1.0;
  return out;
}

Noise::Noise(Wave colour, uint64_t seed, size_t period) : colour(colour), rng(seed) {
  // A table as long as the loop is drawn once and replayed, so the raw noise repeats exactly. With
  // a period of 0 it is drawn afresh for each sample.
  if (period > 0) {
    table.resize(period);
    for (auto& v : table) v = static_cast<float>(rng.Bipolar());
  }
}

double Noise::White() {
  if (table.empty()) return rng.Bipolar();
  double v = table[pos];
  if (++pos == table.size()) pos = 0;
  return v;
}

double Noise::Next() {
  const double w = White();
  switch (colour) {
    case Wave::Pink: {
      // Paul Kellet's pinking filter.
      b[0] = 0.99886 * b[0] + w * 0.0555179;
      b[1] = 0.99332 * b[1] + w * 0.0750759;
      b[2] = 0.96900 * b[2] + w * 0.1538520;
      b[3] = 0.86650 * b[3] + w * 0.3104856;
      b[4] = 0.55000 * b[4] + w * 0.5329522;
      b[5] = -0.7616 * b[5] - w * 0.0168980;
      // b[6] still holds the value from the previous sample here and is replaced only after the
      // sum.
      const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
      b[6] = w * 0.115926;
      return out * 0.2;
    }
    case Wave::Brown:
      // A running sum of white noise; the division makes it leak, so it cannot wander off without
      // limit.
      brown = (brown + 0.02 * w) / 1.02;
      return brown * 3.5;
    default:
      return w;
  }
}

PluckedString::PluckedString(double freqHz, double sampleRate, double decaySeconds,
                             double brightness, uint64_t seed) {
  const double period = sampleRate / std::max(freqHz, 20.0);
  // At least two samples, so that Next always averages two different cells.
  const size_t n = std::max<size_t>(2, static_cast<size_t>(std::lround(period - 0.5)));
  line.resize(n);
  Rng rng(seed);
  const double a = std::clamp(brightness, 0.05, 1.0);
  double lp = 0.0;
  for (auto& v : line) {
    // A one-pole low-pass over the burst: brightness 1 leaves the noise as it is, lower values
    // make the pluck duller.
    lp += a * (rng.Bipolar() - lp);
    v = lp;
  }
  // Averaging neighbours does not reduce a constant offset, so it is taken out before the string
  // starts.
  double mean = 0.0;
  for (double v : line) mean += v;
  mean /= static_cast<double>(n);
  for (auto& v : line) v -= mean;
  // Each cell is scaled about freqHz times a second, so the level reaches 0.001 after
  // decaySeconds. At 200 Hz and 1 s that is 200 passes of about 0.966 each.
  loss = std::pow(0.001, 1.0 / (std::max(decaySeconds, 0.05) * freqHz));
  damp = 0.5;
}

double PluckedString::Next() {
  const size_t next = (pos + 1) % line.size();
  const double out = line[pos];
  // Overwrites the cell just played with the damped average of it and its neighbour, to be heard
  // one round later.
  line[pos] = loss * ((1.0 - damp) * line[pos] + damp * line[next]);
  pos = next;
  return out;
}

Modulator::Modulator(const Modulation& m, uint64_t seed, double period)
    : mod(m), periodic(period > 0.0) {
  if (periodic) {
    // Rounds to whole cycles so that the modulation meets its own start: a rate of 0.9 over 4 s is
    // 3.6 cycles, becomes 4, and the rate becomes 1. There is at least one cycle.
    const double cycles = std::max(1.0, std::round(mod.rate * period));
    mod.rate = cycles / period;
  }
  if (mod.random) {
    Rng rng(seed);
    // One random value per cycle of the loop; without a loop the 4096 values repeat after that
    // many cycles.
    const size_t n = periodic ? static_cast<size_t>(std::lround(mod.rate * period)) : 4096;
    values.resize(std::max<size_t>(n, 1));
    for (auto& v : values) v = rng.Bipolar();
  }
}

double Modulator::At(double t) const {
  double v;
  if (mod.random) {
    const double x = t * mod.rate;
    const double fl = std::floor(x);
    const size_t n = values.size();
    // The time must not be negative, since the floor is cast to an unsigned index. The last value
    // blends into the first, so the sequence closes without a jump.
    const size_t i0 = static_cast<size_t>(fl) % n;
    const size_t i1 = (i0 + 1) % n;
    const double f = 0.5 - 0.5 * std::cos(kPi * (x - fl));
    v = values[i0] + (values[i1] - values[i0]) * f;
  } else {
    v = std::sin(2.0 * kPi * mod.rate * t);
  }
  double fade = 1.0;
  if (mod.delay > 0.0 && t < mod.delay) fade = 0.5 - 0.5 * std::cos(kPi * t / mod.delay);
  return v * mod.depth * fade;
}

// Only the coefficients change. The past samples stay, so a cut-off can move during a sound
// without restarting the filter.
void Biquad::Set(FilterKind kind, double freq, double q, double sampleRate) {
  freq = std::clamp(freq, 10.0, 0.45 * sampleRate);
  q = std::max(q, 0.05);
  const double w0 = 2.0 * kPi * freq / sampleRate;
  const double cs = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  double nb0, nb1, nb2;
  switch (kind) {
    case FilterKind::ResonantLowpass:
      nb0 = (1.0 - cs) / 2.0;
      nb1 = 1.0 - cs;
      nb2 = nb0;
      break;
    case FilterKind::ResonantHighpass:
      nb0 = (1.0 + cs) / 2.0;
      nb1 = -(1.0 + cs);
      nb2 = nb0;
      break;
    default:  // band-pass, 0 dB at the centre
      nb0 = alpha;
      nb1 = 0.0;
      nb2 = -alpha;
      break;
  }
  // Dividing by a0 here saves Process from doing it for each sample.
  b0 = nb0 / a0;
  b1 = nb1 / a0;
  b2 = nb2 / a0;
  a1 = -2.0 * cs / a0;
  a2 = (1.0 - alpha) / a0;
}

double Biquad::Process(double x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

Filter::Filter(const FilterParams& s, double noteFreq, double sampleRate)
    : cfg(s), noteFreq(noteFreq), sampleRate(sampleRate) {
  switch (cfg.kind) {
    case FilterKind::Lowpass:
    case FilterKind::Highpass:
      pole.assign(static_cast<size_t>(std::max(cfg.order, 1)), 0.0);
      break;
    case FilterKind::Formant:
      biquads.resize(cfg.bands.size());
      break;
    default:
      biquads.resize(static_cast<size_t>(std::max(cfg.order, 1)));
      break;
  }
  // Gives the biquads their coefficients before the first sample; with constant curves Process
  // never updates them again.
  Update(0.0);
}

void Filter::Update(double t) {
  const double f = cfg.follow > 0.0 ? cfg.follow * noteFreq : cfg.freq.At(t);
  if (cfg.kind == FilterKind::Formant) {
    for (size_t i = 0; i < biquads.size(); ++i)
      biquads[i].Set(FilterKind::Bandpass, cfg.bands[i].freq.At(t), cfg.bands[i].q, sampleRate);
    return;
  }
  // The one-pole kinds have no biquads; Process works out their coefficient itself.
  if (cfg.kind == FilterKind::Lowpass || cfg.kind == FilterKind::Highpass) return;
  for (auto& b : biquads) b.Set(cfg.kind, f, cfg.q, sampleRate);
}

double Filter::Process(double x, double t) {
  bool varying = cfg.follow <= 0.0 && !cfg.freq.IsConstant();
  for (const auto& b : cfg.bands) varying = varying || !b.freq.IsConstant();
  // The countdown starts at 0, so the first sample updates and then every 16th does, which spares
  // the sines and cosines in between.
  if (varying && --countdown <= 0) {
    Update(t);
    countdown = 16;
  }
  switch (cfg.kind) {
    case FilterKind::Lowpass:
    case FilterKind::Highpass: {
      const double f = cfg.follow > 0.0 ? cfg.follow * noteFreq : cfg.freq.At(t);
      const double a =
          1.0 - std::exp(-2.0 * kPi * std::clamp(f, 1.0, 0.45 * sampleRate) / sampleRate);
      for (auto& s : pole) {
        s += a * (x - s);
        // The high-pass is the input minus its low-passed part. Each stage feeds the next, so a
        // higher order gives a steeper slope.
        x = cfg.kind == FilterKind::Lowpass ? s : x - s;
      }
      return x;
    }
    case FilterKind::Formant: {
      double sum = 0.0;
      for (size_t i = 0; i < biquads.size(); ++i)
        sum += DbToGain(cfg.bands[i].gainDb) * biquads[i].Process(x);
      return sum;
    }
    default:
      for (auto& b : biquads) x = b.Process(x);
      return x;
  }
}

double EffectParams::Tail() const {
  if (kind == EffectKind::Echo) {
    if (feedback <= 0.0) return delay;
    // Counts the repeats until the feedback reaches 0.001, plus the first one. A feedback of 0.5
    // needs about 10, so a delay of 0.25 s gives about 2.7 s. The cap at 0.95 keeps the result
    // finite.
    return delay * (1.0 + kLn1000 / -std::log(std::min(feedback, 0.95)));
  }
  // Must match combFeedback in the Effect constructor, or the tail no longer fits the reverb.
  const double g = 0.7 + 0.28 * std::clamp(size, 0.0, 1.0);
  return 0.0367 * kLn1000 / -std::log(g) + 0.05;
}

Effect::Effect(const EffectParams& s, double sampleRate) : cfg(s) {
  // The lengths below are in samples at 44100 Hz; scaling keeps the same delay times at other
  // rates.
  const double scale = sampleRate / 44100.0;
  if (cfg.kind == EffectKind::Echo) {
    echo.assign(std::max<size_t>(1, static_cast<size_t>(std::lround(cfg.delay * sampleRate))), 0.0);
    return;
  }
  for (int len : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
    combs.push_back({std::vector<double>(static_cast<size_t>(len * scale), 0.0)});
  for (int len : {556, 441, 341, 225})
    allpasses.push_back({std::vector<double>(static_cast<size_t>(len * scale), 0.0)});
  combFeedback = 0.7 + 0.28 * std::clamp(cfg.size, 0.0, 1.0);
}

double Effect::Process(double x) {
  if (cfg.kind == EffectKind::Echo) {
    // Read before the cell is overwritten, so the delay is the full length of the buffer.
    const double d = echo[echoPos];
    // Only the fed-back signal is low-passed, so each repeat is duller than the one before.
    echoLow += 0.5 * (d - echoLow);
    echo[echoPos] = x + cfg.feedback * echoLow;
    if (++echoPos == echo.size()) echoPos = 0;
    return x + cfg.mix * d;
  }
  const double in = x * 0.015;
  double wet = 0.0;
  const double damp = std::clamp(cfg.damp, 0.0, 1.0);
  // The combs run in parallel on the same input and their sum then passes through the all-passes
  // in series. Each comb low-passes its own feedback, more strongly as damp rises.
  for (auto& c : combs) {
    const double out = c.buf[c.pos];
    c.store = out * (1.0 - damp) + c.store * damp;
    c.buf[c.pos] = in + c.store * combFeedback;
    if (++c.pos == c.buf.size()) c.pos = 0;
    wet += out;
  }
  for (auto& a : allpasses) {
    const double b = a.buf[a.pos];
    const double out = b - wet;
    a.buf[a.pos] = wet + b * 0.5;
    if (++a.pos == a.buf.size()) a.pos = 0;
    wet = out;
  }
  return x + cfg.mix * 3.0 * wet;
}

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// Silence has no finite level, so zero and negative gains return -300 instead of minus infinity or
// NaN.
double GainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -300.0; }

}  // namespace farm::sound
