// The recipe synthesiser: notes, recipe errors, and properties of rendered sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Notes.h"
#include "Recipe.h"
#include "Render.h"

namespace farm::sound {
namespace {

using nlohmann::json;

// loopA and loopB refer to each other, which gives the fault cases a preset cycle to refuse.
const json kPresets = json::parse(R"({
  "blip": {"osc": "sine", "freq": 440, "env": {"a": 0.01, "d": 0.1, "s": 0, "r": 0.01}},
  "loopA": {"use": "loopB"}, "loopB": {"use": "loopA"}
})");

// Parses with the seed fixed at 1, so equal texts render to equal samples; a test that needs
// another seed calls ParseRecipe itself.
Recipe Parse(const std::string& text) {
  return ParseRecipe(ParseJsonText(text, "test.json"), kPresets, "test.json", 1);
}

Rendered RenderText(const std::string& text, const Settings& s = Settings{}) {
  return Render(Parse(text), s);
}

TEST(Notes, NamesGiveEqualTemperedFrequencies) {
  // C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.6256. The 0.001 tolerance covers the
  // rounding to four decimals here.
  const std::pair<const char*, double> known[] = {
      {"A4", 440.0}, {"C4", 261.6256}, {"Bb3", 233.0819}, {"F#5", 739.9888}, {"C-1", 8.1758}};
  for (const auto& [name, hz] : known) {
    auto f = NoteFrequency(name);
    ASSERT_TRUE(f) << name;
    EXPECT_NEAR(*f, hz, 0.001) << name;
  }
  for (const char* bad : {"H4", "C", "C#", "4", "C10", "C4x", ""})
    EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

TEST(Notes, LineTimingChordsRestsAndRepeats) {
  // The beats add up as 2 for C4, 2 carried over to E4, 0.5 for the rest and 0.5 carried over to
  // the chord, then three times 1 for the bracket: 8 in all. The rest and the chord are one event
  // each, so there are 4 + 3 = 7 events and the last D4 starts at 7. The bar line takes no time.
  const NoteLine line = ParseNotes("C4:2 E4 | r:1/2 G4+B4 [ D4:1 ]x3");
  ASSERT_EQ(line.events.size(), 7u);
  EXPECT_DOUBLE_EQ(line.events[1].beat, 2.0);  // lengths carry over
  EXPECT_DOUBLE_EQ(line.events[1].beats, 2.0);
  EXPECT_TRUE(line.events[2].rest);
  EXPECT_DOUBLE_EQ(line.events[3].beat, 4.5);
  EXPECT_EQ(line.events[3].freqs.size(), 2u);
  EXPECT_DOUBLE_EQ(line.events[6].beat, 7.0);
  EXPECT_DOUBLE_EQ(line.beats, 8.0);
  for (const char* bad : {"C4:0", "C4:x", "D4 ]", "[ C4", "Q4", "[ C4 ]x0"})
    EXPECT_THROW(ParseNotes(bad), std::invalid_argument) << bad;
}

TEST(Recipes, FaultsNameTheField) {
  struct Case {
    const char* recipe;
    const char* field;
  };
  // The field is the path of the faulty value, with array positions counted from 0:
  // /layers/0/freq/1/0 is the time 0.5 of the second curve point, which comes before the first
  // point's 1. A missing value is named by the path it would have, such as /length for a loop that
  // gives none.
  const Case cases[] = {
      {R"({"layers": [{"osc": "sine", "fequency": 3, "dur": 1}]})", "/layers/0/fequency"},
      {R"({"layers": [{"osc": "kazoo", "dur": 1}]})", "/layers/0/osc"},
      {R"({"layers": [{"osc": "sine", "env": {"s": 1}}]})", "/layers/0/dur"},
      {R"({"layers": [{"osc": "sine", "freq": "H4", "dur": 1}]})", "/layers/0/freq"},
      {R"({"layers": [{"osc": "sine", "dur": 1, "freq": [[1, 200], [0.5, 300]]}]})",
       "/layers/0/freq/1/0"},
      {R"({"layers": [{"use": "blip", "notes": "C4 D4"}]})", "/layers/0/notes"},
      {R"({"tempo": 120, "layers": [{"use": "blip", "notes": "C4 D4 Z9"}]})", "/layers/0/notes"},
      {R"({"loop": true, "layers": [{"use": "blip"}]})", "/length"},
      {R"({"loop": true, "tempo": 120, "beats": 2, "layers": [{"use": "blip", "notes": "C4 D4 E4"}]})",
       "/layers/0/notes"},
      {R"({"loop": true, "tempo": 120, "beats": 4, "layers": [{"use": "blip", "notes": "C4 D4 E4"}]})",
       "/layers/0/notes"},
      {R"({"layers": [{"osc": "pink", "dur": "loop"}]})", "/layers/0/dur"},
      {R"({"layers": [{"use": "nothing"}]})", "/layers/0/use"},
      {R"({"layers": [{"use": "loopA"}]})", "/layers/0/use"},
      {R"({"layers": [{"use": "blip", "filters": [{"type": "comb", "freq": 100}]}]})",
       "/layers/0/filters/0/type"},
      {R"({"layers": [{"use": "blip", "filters": [{"type": "lowpass"}]}]})",
       "/layers/0/filters/0/freq"},
      {R"({"layers": [{"layers": [{"use": "blip", "gain": "loud"}]}]})", "/layers/0/layers/0/gain"},
      {R"({"layers": [{"use": "blip", "effects": [{"type": "echo", "feedback": 2}]}]})",
       "/layers/0/effects/0/feedback"},
      {R"({"layers": []})", "/layers"},
  };
  // ADD_FAILURE does not leave the loop, so one accepted recipe does not hide the cases after it.
  // An exception other than RecipeError escapes and ends the test.
  for (const Case& c : cases) {
    try {
      Parse(c.recipe);
      ADD_FAILURE() << "accepted: " << c.recipe;
    } catch (const RecipeError& e) {
      EXPECT_EQ(e.Field, c.field) << c.recipe << "\n" << e.what();
      EXPECT_EQ(e.File, "test.json");
    }
  }
}

TEST(Recipes, SyntaxErrorsNameTheFile) {
  try {
    ParseJsonText("{\"layers\": [", "broken.json");
    FAIL();
  } catch (const RecipeError& e) {
    EXPECT_EQ(e.File, "broken.json");
  }
}

TEST(Recipes, PresetFieldsAreOverridden) {
  // The env objects are merged field by field: replacing d leaves a as the preset has it.
  const Recipe r = Parse(R"({"layers": [{"use": "blip", "freq": 880, "env": {"d": 0.5}}]})");
  const Node& n = r.root.children.at(0);
  EXPECT_DOUBLE_EQ(n.freq.First(), 880.0);
  EXPECT_DOUBLE_EQ(n.env.decay, 0.5);
  EXPECT_DOUBLE_EQ(n.env.attack, 0.01);  // kept from the preset
}

TEST(Render, OneShotIsNormalisedDeterministicAndEndsInSilence) {
  const char* text = R"({"layers": [
      {"osc": "pink", "dur": 0.3, "env": {"a": 0.01, "s": 1, "r": 0.1}},
      {"use": "blip", "at": 0.2, "repeat": {"count": 3, "every": 0.1, "pitch": 2}}]})";
  const Rendered a = RenderText(text);
  const Rendered b = RenderText(text);
  // Compared without tolerance, so noise that did not depend on the seed alone would fail here.
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NEAR(a.peakDb, Settings{}.peakDb, 1e-9);
  EXPECT_NEAR(a.samples.back(), 0.0, 1e-6);
  EXPECT_NEAR(a.samples.front(), 0.0, 1e-3);
  // The last repeat starts at 0.4 s and lasts 0.12 s.
  EXPECT_NEAR(a.samples.size() / 44100.0, 0.52, 0.02);

  // The same text with seed 2 instead of the 1 that Parse uses.
  const Recipe other = ParseRecipe(ParseJsonText(text, "t"), kPresets, "t", 2);
  EXPECT_NE(Render(other, Settings{}).samples, a.samples) << "the seed changes the noise";
}

TEST(Render, LoopsHaveTheirExactLengthAndJoinSmoothly) {
  // Notes ringing past the end, a whole-loop drone with modulation, noise and an echo.
  const char* text = R"({"loop": true, "tempo": 120, "beats": 8, "layers": [
      {"use": "blip", "notes": "C5:1 E5 G5 C6 G5 E5 C5:2", "env": {"d": 1.5}},
      {"osc": "saw", "freq": 110.3, "dur": "loop", "gain": -12,
       "vibrato": {"rate": 3.1, "depth": 0.2}, "tremolo": {"rate": 1.7, "depth": 0.4},
       "filters": [{"type": "lowpass", "freq": 800, "order": 2}]},
      {"osc": "brown", "dur": "loop", "gain": -18, "filters": [{"type": "bandpass", "freq": 300}]}],
    "effects": [{"type": "echo", "delay": 0.375, "feedback": 0.5}, {"type": "reverb"}]})";
  const Rendered r = RenderText(text);
  // 8 beats at 120 a minute last 4 s, which is 176400 samples. The ringing notes and the echo must
  // not lengthen it.
  ASSERT_EQ(r.samples.size(), 4u * 44100u);
  const auto& x = r.samples;
  double step = 0.0;
  // Finds the largest step between neighbours in the first and last 400 samples; the wrap from the
  // last sample to the first may be no larger.
  for (size_t i = 0; i + 1 < 400; ++i) step = std::max(step, std::abs(x[i + 1] - x[i]));
  for (size_t i = x.size() - 400; i + 1 < x.size(); ++i)
    step = std::max(step, std::abs(x[i + 1] - x[i]));
  EXPECT_LE(std::abs(x.front() - x.back()), step);
  // A fade to zero would also pass the step check, so the last sample must be clearly away from
  // silence.
  EXPECT_GT(std::abs(x.back()), 0.01) << "a loop is not faded at its end";
}

TEST(Render, RefusesSilenceAndRunaways) {
  EXPECT_THROW(RenderText(R"({"layers": [{"use": "blip", "gain": -90, "amp": 0}]})"), RecipeError);
  Settings s;
  // Fifty repeats one second apart need more than 49 s, far over the 2 s set here.
  s.maxSeconds = 2.0;
  EXPECT_THROW(
      RenderText(R"({"layers": [{"use": "blip", "repeat": {"count": 50, "every": 1}}]})", s),
      RecipeError);
}

TEST(Dsp, EnvelopeRisesHoldsAndReleasesToZero) {
  Envelope e;
  e.attack = 0.1;
  e.decay = 0.2;
  e.sustain = 0.5;
  e.release = 0.3;
  EXPECT_DOUBLE_EQ(e.At(0.0, 1.0), 0.0);
  EXPECT_NEAR(e.At(0.1, 1.0), 1.0, 1e-9);
  EXPECT_NEAR(e.At(0.6, 1.0), 0.5, 1e-9);
  // At 1.15 s the release is half over. A straight line would still be at 0.25; the bounds here
  // allow at most 0.045, so the release has to fall fast at first.
  EXPECT_NEAR(e.At(1.15, 1.0), 0.5 * 0.03, 0.03);
  EXPECT_DOUBLE_EQ(e.At(1.3, 1.0), 0.0);
  EXPECT_LT(e.At(0.05, 0.05 + 1e-9), e.At(0.1, 1.0)) << "a short note releases from where it is";
}

TEST(Dsp, BandPassPassesItsCentreAndCutsFarAway) {
  auto gainAt = [](double hz) {
    FilterParams cfg;
    cfg.kind = FilterKind::Bandpass;
    cfg.freq = Curve(1000.0);
    cfg.q = 4.0;
    Filter f(cfg, 0.0, 44100.0);
    double peak = 0.0;
    for (int i = 0; i < 44100; ++i) {
      const double y = f.Process(std::sin(2 * 3.14159265358979 * hz * i / 44100.0), i / 44100.0);
      // Only the second half of the one-second run is measured, to leave out the filter's
      // start-up. The input has a peak of 1, so the output peak is the gain.
      if (i > 22050) peak = std::max(peak, std::abs(y));
    }
    return peak;
  };
  EXPECT_NEAR(gainAt(1000.0), 1.0, 0.02);
  EXPECT_LT(gainAt(100.0), 0.05);
  EXPECT_LT(gainAt(10000.0), 0.05);
}

}  // namespace
}  // namespace farm::sound
