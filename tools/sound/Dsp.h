// Signal building blocks of the sound tool: random numbers, curves, oscillators, filters, effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace farm::sound {

// Deterministic generator (splitmix64), so every build renders the same samples.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t Next();
  double Uniform();  // [0, 1)
  double Bipolar();  // [-1, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  uint64_t state;
};

uint64_t MixSeed(uint64_t a, uint64_t b);

// A value over time: a constant or breakpoints [time, value], held before the first and after the
// last point. Geometric curves interpolate in the log domain (pitches, cut-offs).
class Curve {
 public:
  Curve() = default;
  explicit Curve(double value) : points{{0.0, value}} {}
  Curve(std::vector<std::pair<double, double>> pts, bool geometric)
      : points(std::move(pts)), geometric(geometric) {}

  double At(double t) const;
  bool IsConstant() const { return points.size() <= 1; }
  bool Empty() const { return points.empty(); }
  double First() const { return points.empty() ? 0.0 : points.front().second; }
  double LastTime() const { return points.empty() ? 0.0 : points.back().first; }
  void Scale(double factor);
  // The same curve with every value replaced by f(value).
  template <class F>
  Curve Map(F f) const {
    Curve c = *this;
    for (auto& p : c.points) p.second = f(p.second);
    return c;
  }

 private:
  std::vector<std::pair<double, double>> points;
  bool geometric = false;
};

// Attack (linear-sine), decay to sustain and release (exponential, -60 dB at their end).
struct Envelope {
  double attack = 0.005;
  double decay = 0.0;
  double sustain = 1.0;
  double release = 0.02;
  double At(double t, double hold) const;
};

enum class Wave { Sine, Triangle, Square, Saw, White, Pink, Brown, String };

bool IsNoise(Wave w);

// A band-limited (polyBLEP) periodic oscillator.
class Oscillator {
 public:
  Oscillator(Wave wave, double phase, double pulseWidth)
      : wave(wave),
        phase(phase),
        width(pulseWidth),
        triState(phase < 0.5 ? -1.0 + 4.0 * phase : 3.0 - 4.0 * phase) {}
  double Next(double freqHz, double sampleRate);

 private:
  Wave wave;
  double phase;
  double width;
  double triState;
};

// White, pink or brown noise drawn from a fixed table (periodic when the table is the loop length)
// or from an endless generator.
class Noise {
 public:
  Noise(Wave colour, uint64_t seed, size_t period);
  double Next();

 private:
  double White();
  Wave colour;
  Rng rng;
  std::vector<float> table;
  size_t pos = 0;
  double b[7] = {0, 0, 0, 0, 0, 0, 0};
  double brown = 0.0;
};

// Plucked string (Karplus-Strong): a noise burst circulating in a damped delay line.
class PluckedString {
 public:
  PluckedString(double freqHz, double sampleRate, double decaySeconds, double brightness,
                uint64_t seed);
  double Next();

 private:
  std::vector<double> line;
  size_t pos = 0;
  double loss;
  double damp;
};

// Low-frequency modulation: a sine, or smooth seeded random values; depth scales [-1, 1].
struct Modulation {
  double rate = 0.0;
  double depth = 0.0;
  bool random = false;
  double delay = 0.0;  // seconds before the modulation fades in
  bool Active() const { return depth != 0.0 && rate > 0.0; }
};

class Modulator {
 public:
  Modulator(const Modulation& m, uint64_t seed, double period);
  double At(double t) const;  // in [-depth, depth]

 private:
  Modulation mod;
  std::vector<double> values;
  bool periodic;
};

struct Band {
  Curve freq;
  double q = 5.0;
  double gainDb = 0.0;
};

enum class FilterKind { Lowpass, Highpass, Bandpass, ResonantLowpass, ResonantHighpass, Formant };

struct FilterParams {
  FilterKind kind = FilterKind::Lowpass;
  Curve freq;
  double q = 0.707;
  int order = 1;
  double follow = 0.0;  // cut-off = follow * note frequency, when set
  std::vector<Band> bands;
};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(FilterKind kind, double freq, double q, double sampleRate);
  double Process(double x);
};

// One filter of a chain; time t selects the curve values.
class Filter {
 public:
  Filter(const FilterParams& cfg, double noteFreq, double sampleRate);
  double Process(double x, double t);

 private:
  void Update(double t);
  FilterParams cfg;
  double noteFreq;
  double sampleRate;
  std::vector<double> pole;  // one-pole states, one per order
  std::vector<Biquad> biquads;
  int countdown = 0;
};

enum class EffectKind { Echo, Reverb };

struct EffectParams {
  EffectKind kind = EffectKind::Echo;
  double delay = 0.25;
  double feedback = 0.35;
  double mix = 0.3;
  double size = 0.5;
  double damp = 0.4;
  double Tail() const;  // seconds until the effect has died away (-60 dB)
};

class Effect {
 public:
  Effect(const EffectParams& cfg, double sampleRate);
  double Process(double x);

 private:
  struct Comb {
    std::vector<double> buf;
    size_t pos = 0;
    double store = 0.0;
  };
  struct Allpass {
    std::vector<double> buf;
    size_t pos = 0;
  };
  EffectParams cfg;
  std::vector<double> echo;
  size_t echoPos = 0;
  double echoLow = 0.0;
  std::vector<Comb> combs;
  std::vector<Allpass> allpasses;
  double combFeedback = 0.0;
};

double DbToGain(double db);
double GainToDb(double gain);

// Runs a stateful processor over a periodic buffer: first over the preceding `warm` samples of the
// repeating signal, then in place, so the result is itself periodic.
template <class Process>
void ProcessCircular(std::vector<double>& buf, size_t warm, Process&& process) {
  const size_t n = buf.size();
  if (n == 0) return;
  size_t start = (n - warm % n) % n;
  for (size_t k = 0; k < warm; ++k) process(buf[(start + k) % n], (start + k) % n);
  for (size_t i = 0; i < n; ++i) buf[i] = process(buf[i], i);
}

}  // namespace farm::sound
