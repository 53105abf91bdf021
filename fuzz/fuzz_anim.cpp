// Animation files: controllers, clips and named curves. Every input is given to each reader; what
// reads well is sampled at times in and out of range, NaN and infinities included.
#include <cmath>
#include <limits>
#include <vector>

#include "FuzzSupport.h"
#include "platform/anim/AnimJson.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace {

// The results are thrown away; what counts is that Evaluate returns for each time. With a length
// of 2 the times are 0, -1, 1, 2, 4 and 1e30, then both infinities and NaN.
void Sample(const platform::AnimationCurve& curve, float length) {
  const float inf = std::numeric_limits<float>::infinity();
  const float times[] = {0,      -1,         0.5f * length,
                         length, length * 2, 1e30f,
                         -inf,   inf,        std::numeric_limits<float>::quiet_NaN()};
  for (float t : times) (void)curve.Evaluate(t);
}

void SampleClip(const platform::AnimationClip& clip) {
  const float times[] = {0, clip.Length * 0.5f, clip.Length, -1,
                         std::numeric_limits<float>::quiet_NaN()};
  for (const auto& track : clip.Tracks) {
    // Curves are sampled against the clip's length, not their own end time, so a curve shorter
    // than its clip is also asked for values past its last key.
    for (const auto& f : track.Floats) Sample(f.Curve, clip.Length);
    for (float t : times) {
      (void)platform::SampleSprite(track.Sprites, t);
      (void)platform::SampleActive(track.Active, t);
    }
  }
}

}  // namespace

// Gives the same text to three readers, each with a fresh error list, so a failure in one neither
// stops nor colours the next. The lists are not looked at, since text that does not parse is a
// normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  std::string text = farm::fuzz::Text(data, size);
  {
    std::vector<platform::LoadError> errors;
    if (auto curves = platform::ParseNamedCurves(text, "fuzz/curves.json", errors)) {
      for (const auto& [name, curve] : *curves) Sample(curve, curve.EndTime());
    }
  }
  {
    std::vector<platform::LoadError> errors;
    platform::json j;
    // A clip takes two steps, text to JSON and JSON to clip, and the second runs only on JSON that
    // parsed.
    if (platform::animjson::Parse(text, "fuzz/clip.json", j, errors)) {
      if (auto clip = platform::ParseClip(j, "fuzz/clip.json", "", "fuzz", errors)) {
        SampleClip(*clip);
      }
    }
  }
  {
    std::vector<platform::LoadError> errors;
    if (auto controller = platform::ParseController(text, "fuzz/controller.json", errors)) {
      (void)controller->FindParameter("IsHide");
    }
  }
  return 0;
}
