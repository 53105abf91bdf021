/*
 * Looks up the decoder factory in the separately loaded video library and wraps the object it
 * makes in an owning pointer.
 */
#include "platform/video/VideoDecoder.h"

#include "platform/core/EngineLibrary.h"

namespace platform {

std::unique_ptr<VideoDecoder> VideoDecoder::Create(std::string& error) {
  using Make = VideoDecoder* (*)();
  void* symbol = EngineLibrarySymbol("libfarm_video.so", "farm_video_new_decoder", error);
  if (!symbol) return nullptr;
  return std::unique_ptr<VideoDecoder>(reinterpret_cast<Make>(symbol)());
}

}  // namespace platform
