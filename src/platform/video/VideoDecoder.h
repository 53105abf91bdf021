#pragma once
#include <memory>
#include <string>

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
//
// The decoder lives in libfarm_video.so with FFmpeg, loaded by the first Create().
class VideoDecoder {
 public:
  static constexpr int MaxSide = 2048;

  // A new decoder; null with `error` set when the video library cannot be loaded.
  static std::unique_ptr<VideoDecoder> Create(std::string& error);

  virtual ~VideoDecoder() = default;

  // Opens and probes the file and decodes its first frame. False with `error` set otherwise.
  virtual bool Open(const std::string& path, std::string& error) = 0;
  // Releases the file and every buffer.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual const VideoInfo& Info() const = 0;

  // The current frame's time in seconds from the first frame.
  virtual double CurrentTime() const = 0;
  // Seconds a frame lasts.
  virtual double FrameDuration() const = 0;

  // Decodes the frame after the current one if not done yet; false at the end of the clip or on
  // an error (then `error` is set).
  virtual bool DecodeAhead(std::string& error) = 0;
  virtual double AheadTime() const = 0;
  // Makes the decoded frame ahead the current one.
  virtual void TakeAhead() = 0;

  // Back to the first frame.
  virtual bool Rewind(std::string& error) = 0;

  // Scales the current frame into `target` (RGBA or YUV 4:2:0 at the target's size).
  virtual bool Upload(RenderTexture& target, std::string& error) = 0;
};

}  // namespace platform
