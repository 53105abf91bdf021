#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform {

// The video decoder over FFmpeg, in libfarm_video.so: VideoDecoder's rules.
class FfmpegDecoder final : public VideoDecoder {
 public:
  FfmpegDecoder();
  ~FfmpegDecoder() override;
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  // Opens and probes the file and decodes its first frame. False with `error` set otherwise.
  bool Open(const std::string& path, std::string& error) override;
  // Releases the file and every buffer.
  void Close() override;
  bool IsOpen() const override { return format_ != nullptr; }
  const VideoInfo& Info() const override { return info_; }

  // The frame to show and its time in seconds from the first frame.
  const AVFrame* Current() const { return current_; }
  double CurrentTime() const override { return currentTime_; }
  // Seconds a frame lasts.
  double FrameDuration() const override;

  // Decodes the frame after Current() if not done yet; false at the end of the clip or on an
  // error (then `error` is set).
  bool DecodeAhead(std::string& error) override;
  double AheadTime() const override { return aheadTime_; }
  // Makes the decoded frame ahead the current one.
  void TakeAhead() override;

  // Back to the first frame.
  bool Rewind(std::string& error) override;

  // Scales the current frame into `target` (RGBA or YUV 4:2:0 at the target's size).
  bool Upload(RenderTexture& target, std::string& error) override;

 private:
  bool ReceiveInto(AVFrame* frame, double& time, std::string& error);
  double FrameTime(const AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* current_ = nullptr;
  AVFrame* ahead_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  VideoInfo info_;
  bool hasAhead_ = false;
  bool flushed_ = false;  // the end of the file was sent to the decoder
  bool finished_ = false;
  double currentTime_ = 0;
  double aheadTime_ = 0;
  double firstRaw_ = 0;  // stream time of the first frame
  bool firstSeen_ = false;
  double lastRaw_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform
