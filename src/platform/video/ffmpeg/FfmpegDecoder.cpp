/*
 * Decodes the video track of a local MP4 file through FFmpeg, keeping one frame ahead of the one
 * on show. Open checks the file, sets up demuxer and decoder and decodes the first frame; then
 * DecodeAhead fills a second frame and TakeAhead swaps it in, so a caller can compare AheadTime
 * with its own clock before switching. Upload converts the current frame to the texture's size and
 * format. These methods share the frames, the demuxer and the end flags without a lock, so calls
 * must not overlap.
 */
#include "platform/video/ffmpeg/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/image/MediaType.h"
#include "platform/render/RenderTexture.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

// FFmpeg's own messages: the last error of each thread is kept for our error texts.
thread_local std::string lastMessage;

// FFmpeg's levels grow with verbosity, so a level above AV_LOG_ERROR is less serious and dropped.
// The callback runs on whichever thread logs, so a message from one of the decoder's own threads
// stays with that thread.
void OnLibraryLog(void* /*object*/, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  lastMessage = line;
  while (!lastMessage.empty() && (lastMessage.back() == '\n' || lastMessage.back() == ' ')) {
    lastMessage.pop_back();
  }
}

// The callback is set for the whole process, so one call serves every decoder, even when several
// are constructed at once.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(OnLibraryLog); });
}

// Joins the code's text with the thread's last message, as in "Invalid data found when processing
// input (moov atom not found)".
std::string Describe(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  std::string out = text;
  if (!lastMessage.empty()) out += " (" + Printable(lastMessage) + ")";
  return out;
}

bool AllowedCodec(AVCodecID id) { return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_MPEG4; }

}  // namespace

FfmpegDecoder::FfmpegDecoder() { InitLibrary(); }

FfmpegDecoder::~FfmpegDecoder() { Close(); }

// FFmpeg's free functions accept null, so this also works on a half-opened decoder and when called
// twice. They reset the pointers they are given, except sws_freeContext, whose pointer is cleared
// by hand.
void FfmpegDecoder::Close() {
  sws_freeContext(sws_);
  sws_ = nullptr;
  av_frame_free(&current_);
  av_frame_free(&ahead_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels_);
  stream_ = -1;
  info_ = {};
  hasAhead_ = flushed_ = finished_ = firstSeen_ = false;
  currentTime_ = aheadTime_ = firstRaw_ = lastRaw_ = 0;
}

bool FfmpegDecoder::Open(const std::string& path, std::string& error) {
  Close();
  lastMessage.clear();
  // The text is taken by value, so it is complete before Close frees the stream data it was built
  // from.
  auto fail = [&](std::string why) {
    error = std::move(why);
    Close();
    return false;
  };

  // Our own look first: a regular file that starts as an MP4 does.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    // A file shorter than 12 bytes is judged by the bytes that were read.
    if (SniffMediaType(std::string_view(head, static_cast<size_t>(in.gcount()))) !=
        MediaType::Mp4) {
      return fail("not an MP4 file");
    }
  }

  // These options limit FFmpeg to local files, the MP4 family and two codecs, and stop the file
  // from pulling in media data from other files. Opening leaves unrecognised entries in the
  // dictionary, so it is freed on both outcomes.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  av_dict_set(&options, "codec_whitelist", "h264,mpeg4", 0);
  av_dict_set(&options, "enable_drefs", "0", 0);
  av_dict_set(&options, "use_absolute_path", "0", 0);
  const AVInputFormat* mp4 = av_find_input_format("mp4");
  // "file:" keeps any other reading of the name (a protocol, a device) out.
  std::string url = "file:" + path;
  int rc = avformat_open_input(&format_, url.c_str(), mp4, &options);
  av_dict_free(&options);
  if (rc < 0) {
    format_ = nullptr;
    return fail("cannot open: " + Describe(rc));
  }
  rc = avformat_find_stream_info(format_, nullptr);
  if (rc < 0) return fail("cannot read the streams: " + Describe(rc));

  const AVCodec* decoder = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ < 0) return fail("no video track");
  AVStream* st = format_->streams[stream_];
  // The demuxer drops packets of discarded tracks, such as sound, so av_read_frame does not return
  // them.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
  }
  AVCodecParameters* par = st->codecpar;
  if (!AllowedCodec(par->codec_id)) {
    return fail(std::string("codec ") + avcodec_get_name(par->codec_id) +
                " is not allowed (only h264 and mpeg4)");
  }
  // Checked before the decoder is allocated; ReceiveInto repeats it per frame, as the size can
  // change within a stream.
  if (par->width <= 0 || par->height <= 0 || par->width > MaxSide || par->height > MaxSide) {
    return fail("video of " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                " refused (at most " + std::to_string(MaxSide) + " a side)");
  }
  decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) return fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id));
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_ || avcodec_parameters_to_context(codec_, par) < 0) return fail("out of memory");
  codec_->thread_count = 2;
  codec_->pkt_timebase = st->time_base;
  rc = avcodec_open2(codec_, decoder, nullptr);
  if (rc < 0) return fail("cannot start the decoder: " + Describe(rc));

  packet_ = av_packet_alloc();
  current_ = av_frame_alloc();
  ahead_ = av_frame_alloc();
  if (!packet_ || !current_ || !ahead_) return fail("out of memory");

  info_.width = par->width;
  info_.height = par->height;
  info_.codec = avcodec_get_name(par->codec_id);
  // The average rate is preferred: 30000/1001 gives about 29.97. A rate that is missing or above
  // 240 becomes 25, so a frame then lasts 0.04 s.
  AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
  if (!(info_.frameRate > 0 && info_.frameRate <= 240)) info_.frameRate = 25;
  // Counted in microseconds: 12500000 becomes 12.5 s. An unknown length is negative in FFmpeg and
  // is skipped.
  if (format_->duration > 0) info_.duration = format_->duration / double(AV_TIME_BASE);

  std::string why;
  // An empty text here means the track ended without giving a frame.
  if (!DecodeAhead(why)) return fail(why.empty() ? "no frame in the video" : why);
  TakeAhead();
  return true;
}

double FfmpegDecoder::FrameDuration() const {
  return info_.frameRate > 0 ? 1.0 / info_.frameRate : 0.04;
}

// Must run once per decoded frame, in order, since it updates lastRaw_. With a time base of
// 1/12800, a first timestamp of 1024 (0.08 s) gives 0 and the next, 1536 (0.12 s), gives 0.04. A
// frame without a timestamp is placed one frame duration after the last.
double FfmpegDecoder::FrameTime(const AVFrame* frame) {
  int64_t pts = frame->best_effort_timestamp;
  double raw;
  if (pts == AV_NOPTS_VALUE) {
    raw = firstSeen_ ? lastRaw_ + FrameDuration() : 0;
  } else {
    raw = pts * av_q2d(format_->streams[stream_]->time_base);
  }
  if (!firstSeen_) {
    firstSeen_ = true;
    firstRaw_ = raw;
  }
  lastRaw_ = raw;
  return raw - firstRaw_;
}

// Asks for a frame first and feeds a packet only when the decoder has none ready. False with
// `error` untouched means the end of the clip; finished_ then holds until Rewind or Close.
bool FfmpegDecoder::ReceiveInto(AVFrame* frame, double& time, std::string& error) {
  while (true) {
    int rc = avcodec_receive_frame(codec_, frame);
    if (rc == 0) {
      if (frame->width <= 0 || frame->height <= 0 || frame->width > MaxSide ||
          frame->height > MaxSide) {
        error = "a frame of the video is too large";
        finished_ = true;
        return false;
      }
      time = FrameTime(frame);
      return true;
    }
    if (rc == AVERROR_EOF) {
      finished_ = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error = "cannot decode: " + Describe(rc);
      finished_ = true;
      return false;
    }
    // After the flush no more input can follow, so waiting for it would loop forever.
    if (flushed_) {
      finished_ = true;
      return false;
    }
    // The decoder wants more input.
    rc = av_read_frame(format_, packet_);
    // A read error ends the clip just as the end of the file does. The null packet makes the
    // decoder hand out the frames it still holds for reordering.
    if (rc < 0) {
      if (rc != AVERROR_EOF) lastMessage.clear();
      avcodec_send_packet(codec_, nullptr);
      flushed_ = true;
      continue;
    }
    if (packet_->stream_index == stream_) {
      // A broken packet is skipped; the decoder recovers at the next key frame.
      avcodec_send_packet(codec_, packet_);
    }
    av_packet_unref(packet_);
  }
}

bool FfmpegDecoder::DecodeAhead(std::string& error) {
  if (!IsOpen()) return false;
  // Repeated calls before TakeAhead skip no frame.
  if (hasAhead_) return true;
  if (finished_) return false;
  if (!ReceiveInto(ahead_, aheadTime_, error)) return false;
  hasAhead_ = true;
  return true;
}

void FfmpegDecoder::TakeAhead() {
  if (!hasAhead_) return;
  // Only pointers are swapped; the old frame's buffers are released and its AVFrame is reused for
  // the next decode.
  std::swap(current_, ahead_);
  av_frame_unref(ahead_);
  currentTime_ = aheadTime_;
  hasAhead_ = false;
}

bool FfmpegDecoder::Rewind(std::string& error) {
  if (!IsOpen()) return false;
  AVStream* st = format_->streams[stream_];
  int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  // The stream may start at a time other than 0. The backward flag picks the key frame at or
  // before that start, where decoding can begin.
  int rc = av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error = "cannot rewind: " + Describe(rc);
    return false;
  }
  // Drops reference frames from before the seek and lets a drained decoder accept packets again.
  avcodec_flush_buffers(codec_);
  av_frame_unref(ahead_);
  hasAhead_ = flushed_ = finished_ = false;
  // The first frame then sets firstRaw_ anew, so times start from 0 again.
  firstSeen_ = false;
  if (!DecodeAhead(error)) return false;
  TakeAhead();
  return true;
}

bool FfmpegDecoder::Upload(RenderTexture& target, std::string& error) {
  const AVFrame* f = current_;
  if (!f || !f->data[0]) return false;
  int tw = target.Width(), th = target.Height();
  if (tw <= 0 || th <= 0 || !target.Texture()) {
    error = "no texture to draw into";
    return false;
  }
  bool yuv = target.PixelFormat() == RenderTexture::Format::Yuv420;
  // Same format and size need no conversion. The line sizes go along because decoder rows can be
  // padded.
  if (yuv && f->format == AV_PIX_FMT_YUV420P && f->width == tw && f->height == th) {
    if (!target.UploadYuv(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                          f->linesize[2])) {
      error = "cannot upload the frame";
      return false;
    }
    return true;
  }
  AVPixelFormat out = yuv ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGBA;
  // Reuses the context while sizes and formats stay the same; otherwise it frees the old one, so
  // the result must replace sws_.
  sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), tw,
                              th, out, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) {
    error = "cannot convert the frame";
    return false;
  }
  uint8_t* planes[4] = {};
  int pitches[4] = {};
  // With a null buffer this only computes the size: 640x360 takes 921600 bytes as RGBA and 345600
  // as YUV 4:2:0. The second call sets the plane pointers once the buffer has its final address.
  int size = av_image_fill_arrays(planes, pitches, nullptr, out, tw, th, 1);
  if (size <= 0) {
    error = "cannot convert the frame";
    return false;
  }
  pixels_.resize(static_cast<size_t>(size));
  av_image_fill_arrays(planes, pitches, pixels_.data(), out, tw, th, 1);
  sws_scale(sws_, f->data, f->linesize, 0, f->height, planes, pitches);
  bool ok =
      yuv ? target.UploadYuv(planes[0], pitches[0], planes[1], pitches[1], planes[2], pitches[2])
          : target.UploadRgba(planes[0], pitches[0]);
  if (!ok) error = "cannot upload the frame";
  return ok;
}

}  // namespace platform

// The library's one entry point, found by VideoDecoder::Create.
extern "C" __attribute__((visibility("default"))) platform::VideoDecoder* farm_video_new_decoder() {
  return new platform::FfmpegDecoder();
}
