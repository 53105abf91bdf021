#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform {

class RenderTexture;

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0;  // frames a second
  double duration = 0;   // seconds, 0 when unknown
  std::string codec;     // "h264", "mpeg4"
};

// Decodes the video track of one local MP4 file, frame by frame. Only the file itself is read:
// no other protocol, no external references, only the MP4 demuxer and the H.264 and MPEG-4
// Visual decoders, at most MaxSide pixels a side. Audio is ignored. Not thread-safe; may be
// opened on one thread and used on another afterwards.
class VideoDecoder {
 public:
  static constexpr int MaxSide = 2048;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens and probes the file and decodes its first frame. False with `error` set otherwise.
  bool Open(const std::string& path, std::string& error);
  // Releases the file and every buffer.
  void Close();
  bool IsOpen() const { return format_ != nullptr; }
  const VideoInfo& Info() const { return info_; }

  // The frame to show and its time in seconds from the first frame.
  const AVFrame* Current() const { return current_; }
  double CurrentTime() const { return currentTime_; }
  // Seconds a frame lasts.
  double FrameDuration() const;

  // Decodes the frame after Current() if not done yet; false at the end of the clip or on an
  // error (then `error` is set).
  bool DecodeAhead(std::string& error);
  double AheadTime() const { return aheadTime_; }
  // Makes the decoded frame ahead the current one.
  void TakeAhead();

  // Back to the first frame.
  bool Rewind(std::string& error);

  // Scales the current frame into `target` (RGBA or YUV 4:2:0 at the target's size).
  bool Upload(RenderTexture& target, std::string& error);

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
