/*
 * Recognises PNG, JPEG and MP4 data by leading bytes, checking the length before each comparison
 * so that short or empty input ends as Unknown.
 */
#include "platform/image/MediaType.h"

namespace platform {

MediaType SniffMediaType(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    return MediaType::Png;
  }
  if (b.size() >= 3 && b.substr(0, 3) == "\xff\xd8\xff") return MediaType::Jpeg;
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp") return MediaType::Mp4;
  return MediaType::Unknown;
}

const char* MediaTypeName(MediaType type) {
  switch (type) {
    case MediaType::Png:
      return "PNG";
    case MediaType::Jpeg:
      return "JPEG";
    case MediaType::Mp4:
      return "MP4";
    case MediaType::Unknown:
      break;
  }
  // A value outside the enum also lands here, so the result is never null.
  return "unknown";
}

}  // namespace platform
