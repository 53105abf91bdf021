// Audio files of the sound build: WAV out, Ogg Vorbis through oggenc, and decoding to check.
#pragma once

#include <string>
#include <vector>

namespace farm::sound {

// Writes mono 16-bit PCM; samples are clamped to [-1, 1].
void WriteWav(const std::string& path, const std::vector<double>& samples, int sampleRate,
              double gain);

// Runs `oggenc` on a WAV file; throws std::runtime_error with oggenc's exit status on failure.
void EncodeOgg(const std::string& oggenc, const std::string& wav, const std::string& ogg,
               int quality);

struct Decoded {
  std::vector<float> samples;  // interleaved
  int channels = 0;
  long rate = 0;
};

// Decodes an Ogg Vorbis file; throws std::runtime_error when it cannot.
Decoded DecodeOgg(const std::string& path);

}  // namespace farm::sound
