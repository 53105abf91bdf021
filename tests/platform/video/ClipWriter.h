/*
 * Makes small video files for tests with FFmpeg's encoders and muxers. WriteClip paints one solid
 * colour per frame from a recipe, sends it to the encoder, and Drain moves the finished packets
 * into the file. Encoders may hold frames back, so a final flush is needed before the trailer.
 */
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <functional>
#include <string>

namespace platform::testing {

struct Rgb {
  int r, g, b;
};

// What a generated clip looks like: every frame one solid colour.
struct ClipRecipe {
  const char* container = "mp4";  // a muxer name: "mp4", "mov", "matroska"
  AVCodecID codec = AV_CODEC_ID_H264;
  int width = 64;
  int height = 48;
  int fps = 10;
  int frames = 20;
  std::function<Rgb(int frame)> colour = [](int) { return Rgb{255, 0, 0}; };
};

namespace detail {

// Pure red (255, 0, 0) gives y 82, u 90 and v 240. The chroma planes have half the width and
// height, so both should be even. Rows are stepped by linesize, which may be larger than the width
// because of padding.
inline void FillYuv(AVFrame* f, Rgb c) {
  // BT.601, limited range.
  int y = ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16;
  int u = ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128;
  int v = ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128;
  for (int row = 0; row < f->height; ++row) {
    for (int x = 0; x < f->width; ++x) f->data[0][row * f->linesize[0] + x] = uint8_t(y);
  }
  for (int row = 0; row < f->height / 2; ++row) {
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][row * f->linesize[1] + x] = uint8_t(u);
      f->data[2][row * f->linesize[2] + x] = uint8_t(v);
    }
  }
}

inline bool Drain(AVCodecContext* enc, AVFormatContext* out, AVStream* st, AVPacket* pkt) {
  while (true) {
    int rc = avcodec_receive_packet(enc, pkt);
    // EAGAIN means the encoder wants another frame, EOF that the flush is complete. Both are a
    // normal end here.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    pkt->duration = 1;  // one frame; the muxer's edit list needs it for the last frame
    // Packets count in frames (1/fps), but the muxer may have picked another time base for the
    // stream when writing the header. The duration is set before this call so that it is converted
    // too.
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(out, pkt) < 0) return false;
  }
}

}  // namespace detail

// Encodes a clip to `path` with libavcodec; false with `error` when this FFmpeg cannot.
inline bool WriteClip(const std::string& path, const ClipRecipe& recipe, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(recipe.codec);
  if (!codec) {
    error = std::string("no encoder for ") + avcodec_get_name(recipe.codec);
    return false;
  }
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, recipe.container, path.c_str()) < 0) {
    error = "no muxer";
    return false;
  }
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  AVStream* st = avformat_new_stream(out, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  bool ok = false;
  // Runs once; a break leaves for the shared cleanup below.
  do {
    enc->width = recipe.width;
    enc->height = recipe.height;
    enc->time_base = AVRational{1, recipe.fps};
    enc->framerate = AVRational{recipe.fps, 1};
    enc->pix_fmt = recipe.codec == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    enc->gop_size = 10;
    enc->thread_count = 1;
    // B-frames leave the encoder out of display order, so a player has to sort them back.
    if (recipe.codec == AV_CODEC_ID_MPEG4) enc->max_b_frames = 2;
    // Such containers keep the codec headers in the file header, so the flag must be set before
    // the encoder is opened.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (recipe.codec == AV_CODEC_ID_H264) av_opt_set(enc->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(enc, codec, nullptr) < 0) {
      error = "cannot open the encoder";
      break;
    }
    // Copied after opening, when the encoder's headers exist.
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      error = "cannot write " + path;
      break;
    }
    if (avformat_write_header(out, nullptr) < 0) {
      error = "cannot write the header";
      break;
    }
    frame->format = enc->pix_fmt;
    frame->width = recipe.width;
    frame->height = recipe.height;
    if (av_frame_get_buffer(frame, 0) < 0) break;
    bool written = true;
    for (int i = 0; i < recipe.frames && written; ++i) {
      // The encoder may still refer to the last frame's buffer; this gives a private one before it
      // is painted over.
      av_frame_make_writable(frame);
      detail::FillYuv(frame, recipe.colour(i));
      frame->pts = i;
      written = avcodec_send_frame(enc, frame) >= 0 && detail::Drain(enc, out, st, pkt);
    }
    // A null frame starts the flush; without it, frames held back would be lost.
    written = written && avcodec_send_frame(enc, nullptr) >= 0 && detail::Drain(enc, out, st, pkt);
    if (!written || av_write_trailer(out) < 0) {
      error = "cannot encode";
      break;
    }
    ok = true;
  } while (false);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  // avformat_free_context does not close the file, so this comes first.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace platform::testing
