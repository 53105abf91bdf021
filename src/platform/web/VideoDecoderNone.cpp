#include "platform/video/VideoDecoder.h"

// The browser build plays no video: opening a clip fails with a reason, so a player logs it and
// whoever shows the clip falls back (the cross-promotion sticker shows only picture ads).

namespace platform {

namespace {
constexpr char kNoVideo[] = "video is not played in the browser";
}

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& /*path*/, std::string& error) {
  error = kNoVideo;
  return false;
}

void VideoDecoder::Close() {}

double VideoDecoder::FrameDuration() const { return 0; }

bool VideoDecoder::DecodeAhead(std::string& error) {
  error = kNoVideo;
  return false;
}

void VideoDecoder::TakeAhead() {}

bool VideoDecoder::Rewind(std::string& error) {
  error = kNoVideo;
  return false;
}

bool VideoDecoder::Upload(RenderTexture& /*target*/, std::string& error) {
  error = kNoVideo;
  return false;
}

bool VideoDecoder::ReceiveInto(AVFrame* /*frame*/, double& /*time*/, std::string& error) {
  error = kNoVideo;
  return false;
}

double VideoDecoder::FrameTime(const AVFrame* /*frame*/) { return 0; }

}  // namespace platform
