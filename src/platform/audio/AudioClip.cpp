#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/audio/AudioSystem.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
std::vector<AudioClip*>& Live() {
  static std::vector<AudioClip*> live;
  return live;
}
// Made after Live(), so at exit the cached clips go while Live() still exists.
std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Cache() {
  Live();
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
  return cache;
}

bool IsOgg(const std::string& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }
// The stream's first page opens a Vorbis stream: an identification header of version 0 with
// channels and a sample rate. The rest (the codebooks) is checked by the decoder at first play:
// unpacking every clip's codebooks at load would cost more than the whole scene load.
bool OpensVorbisStream(const std::string& b) {
  // Ogg page: "OggS", version 0, flags with beginning-of-stream, 27-byte header, segment table.
  if (b.size() < 27 || b[4] != 0 || (static_cast<unsigned char>(b[5]) & 0x02) == 0) return false;
  const size_t segments = static_cast<unsigned char>(b[26]);
  const size_t body = 27 + segments;
  // Identification packet: 1, "vorbis", version (4 bytes, 0), channels (1), rate (4), ...
  if (b.size() < body + 30) return false;
  const char* p = b.data() + body;
  if (p[0] != 1 || std::memcmp(p + 1, "vorbis", 6) != 0) return false;
  auto u32 = [](const char* q) {
    return static_cast<uint32_t>(static_cast<unsigned char>(q[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(q[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(q[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(q[3])) << 24;
  };
  const bool framed = (p[29] & 1) != 0;
  return u32(p + 7) == 0 && p[11] != 0 && u32(p + 12) != 0 && framed;
}

bool IsWav(const std::string& b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
         std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view folder, std::string_view name) {
  std::string dir(folder);
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  std::string base = dir.empty() ? std::string(name) : dir + "/" + std::string(name);
  std::string key = AssetPath(base);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  for (const char* ext : {".ogg", ".wav"}) {
    std::string file = base + ext;
    auto bytes = ReadAssetFile(file);
    if (!bytes) continue;
    bool ogg = IsOgg(*bytes);
    if (!ogg && !IsWav(*bytes)) {
      LogWarning("Sound file \"{0}\" is neither Ogg nor WAV", file);
      continue;
    }
    if (ogg && !OpensVorbisStream(*bytes)) {
      LogWarning("Sound file \"{0}\" cannot be decoded: it does not open a Vorbis stream", file);
      continue;
    }
    if (!ogg && AudioSystem::Instance().DeviceOpen()) {
      // Reads the headers only: a file the decoder refuses is reported now, not at first play.
      Mix_Music* probe =
          Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
      if (!probe) {
        LogWarning("Sound file \"{0}\" cannot be decoded: {1}", file, Mix_GetError());
        continue;
      }
      Mix_FreeMusic(probe);
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::string(name);
    clip->folder_ = dir;
    clip->file_ = file;
    clip->format_ = ogg ? Format::Ogg : Format::Wav;
    clip->bytes_ = std::move(*bytes);
    Live().push_back(clip.get());
    cache.emplace(key, clip);
    return clip;
  }
  return nullptr;
}

void AudioClip::ClearCache() { Cache().clear(); }
size_t AudioClip::CacheSize() { return Cache().size(); }

void AudioClip::ReleaseAllDecoded() {
  for (AudioClip* c : Live()) c->ReleaseDecoded();
}

AudioClip::~AudioClip() {
  ReleaseDecoded();
  std::erase(Live(), this);
}

Mix_Chunk* AudioClip::Chunk() {
  if (chunk_ || decodeFailed_ || !AudioSystem::Instance().DeviceOpen()) return chunk_;
  chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size())), 1);
  if (!chunk_) {
    decodeFailed_ = true;
    LogWarning("Sound file \"{0}\" cannot be decoded: {1}", file_, Mix_GetError());
    return nullptr;
  }
  if (chunk_->alen == 0) {
    // Seen with small mixing buffers on some mixer versions: the clip would play silence.
    LogWarning("Sound file \"{0}\" decoded to no samples", file_);
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
    double bytesPerSecond =
        static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    duration_ = chunk_->alen / bytesPerSecond;
  }
  return chunk_;
}

void AudioClip::ReleaseDecoded() {
  if (chunk_) Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
  decodeFailed_ = false;
}

}  // namespace platform
