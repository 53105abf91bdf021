#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace platform {

// A sound file, loaded once by folder and name (without extension: .ogg is tried, then .wav) and
// kept in a cache. It holds the encoded bytes; effect channels decode it on first play, the
// background channel streams it.
class AudioClip {
 public:
  enum class Format { Ogg, Wav };

  // The cached clip at "<folder>/<name>.ogg" or ".wav" under the asset root, loaded on first
  // request; null when neither file exists or the file is not a sound (a broken file is logged
  // as a warning; a missing one is left to the caller).
  static std::shared_ptr<AudioClip> Load(std::string_view folder, std::string_view name);
  // Drops the cache's references (clips still held elsewhere live on).
  static void ClearCache();
  static size_t CacheSize();
  // Frees the decoded samples of every live clip (before the device closes).
  static void ReleaseAllDecoded();

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Folder() const { return folder_; }
  // Asset-relative path with extension ("sound/Farm/CowSound.ogg").
  const std::string& File() const { return file_; }
  Format GetFormat() const { return format_; }
  const std::string& Bytes() const { return bytes_; }

  // Decoded samples for an effect channel, decoded on first use; null without an open device or
  // when the file cannot be decoded.
  Mix_Chunk* Chunk();
  // Length in seconds; 0 while unknown (not decoded yet, or no device).
  double Duration() const { return duration_; }
  void SetDuration(double seconds) { duration_ = seconds; }
  bool Decoded() const { return chunk_ != nullptr; }
  // Frees the decoded samples (the device closes, or memory is needed).
  void ReleaseDecoded();

 private:
  AudioClip() = default;

  std::string name_;
  std::string folder_;
  std::string file_;
  Format format_ = Format::Ogg;
  std::string bytes_;
  Mix_Chunk* chunk_ = nullptr;
  bool decodeFailed_ = false;
  double duration_ = 0;
};

}  // namespace platform
