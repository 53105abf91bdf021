/*
 * Writes rendered samples as a WAV file, has the external oggenc turn it into Ogg Vorbis, and
 * decodes such a file back into floats. The three steps share no state and meet only through files
 * on disk. Each reports failure by throwing std::runtime_error.
 */
#include "Audio.h"

#include <spawn.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace farm::sound {

namespace {

// WAV is little-endian, so the bytes are written low first whatever the byte order of the machine.
void Put16(std::ofstream& out, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(b, 2);
}

void Put32(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

void WriteWav(const std::string& path, const std::vector<double>& samples, int sampleRate,
              double gain) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the 44-byte header.
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Bytes per second; the next two fields are the bytes per frame and the bits per sample.
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  for (double v : samples) {
    // Clamping after the gain keeps the rounded value within ±32767, so the cast to 16 bits cannot
    // wrap.
    const double c = std::clamp(v * gain, -1.0, 1.0);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0))));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

void EncodeOgg(const std::string& oggenc, const std::string& wav, const std::string& ogg,
               int quality) {
  const std::string q = std::to_string(quality);
  std::vector<std::string> args = {oggenc, "-Q", "-q", q, "-o", ogg, wav};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must stay unchanged until the process has
  // started.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Unlike posix_spawnp this does not search PATH, so oggenc must be a path to the program.
  if (posix_spawn(&pid, oggenc.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + oggenc);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(oggenc + " failed on " + wav + " (status " + std::to_string(status) +
                             ")");
}

Decoded DecodeOgg(const std::string& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) throw std::runtime_error("not an Ogg Vorbis file: " + path);
  Decoded d;
  const vorbis_info* info = ov_info(&vf, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      // The handle is a plain C struct with no destructor, so it is released before the throw.
      ov_clear(&vf);
      throw std::runtime_error("damaged Ogg Vorbis data in " + path);
    }
    // The library returns one array per channel; stereo is stored as L0, R0, L1, R1.
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return d;
}

}  // namespace farm::sound
