#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// What a downloaded file holds, from its first bytes (never from a name or a server's word).
enum class MediaType { Unknown, Png, Jpeg, Mp4 };

// PNG: the 8-byte signature; JPEG: FF D8 FF; MP4 (ISO base media): an "ftyp" box at offset 4.
MediaType SniffMediaType(std::string_view bytes);
inline MediaType SniffMediaType(std::span<const uint8_t> bytes) {
  return SniffMediaType(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// "PNG", "JPEG", "MP4", "unknown".
const char* MediaTypeName(MediaType type);

}  // namespace platform
