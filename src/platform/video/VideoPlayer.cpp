/*
 * Plays a local clip by decoding frames against a clock and uploading the current one to a
 * texture. Prepare opens the file on a worker thread; Poll, run first by the playback calls and
 * state queries, picks up the finished job and has Adopt take over its decoder. From then on
 * Advance moves the clock, takes the frames that have come due and shows the last of them. Stop
 * and Failed both drop the decoder, so playing again starts with a new preparation.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>

#include "platform/app/App.h"
#include "platform/app/Url.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/Printable.h"
#include "platform/video/VideoDecoder.h"

namespace platform {

FARM_REGISTER_COMPONENT(VideoPlayer);

namespace {

// Frames decoded in one step at most, so a long step cannot stall the frame.
constexpr int kMaxFramesPerStep = 16;
// Tolerance in seconds, so rounding in the summed clock does not hold back a frame that is due.
constexpr double kEpsilon = 1e-6;

// The local path of a file URL or plain path; empty (with `error`) for anything else.
std::string LocalPath(const std::string& url, std::string& error) {
  if (url.empty()) {
    error = "no URL set";
    return {};
  }
  std::string scheme = Url::Scheme(url);
  if (scheme.empty()) return url;
  if (scheme == "file" && url.compare(0, 7, "file://") == 0) {
    std::string path = url.substr(7);
    if (!path.empty() && path[0] == '/') return path;
  }
  error = "only local files can be played";
  return {};
}

}  // namespace

// A preparation on its worker thread.
struct VideoPlayer::Job {
  std::thread thread;
  // Stored last with release and read with acquire in Poll, so whoever sees true also sees decoder
  // and error.
  std::atomic<bool> done{false};
  std::unique_ptr<VideoDecoder> decoder;
  std::string error;

  // Run writes to this object, and destroying a joinable std::thread ends the process, so the
  // worker must finish first. After Adopt the thread is joined already.
  ~Job() {
    if (thread.joinable()) thread.join();
  }
  static void Run(Job* job, std::string path) {
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Create(error);
    if (decoder && decoder->Open(path, error)) {
      job->decoder = std::move(decoder);
    } else {
      job->error = error;
    }
    job->done.store(true, std::memory_order_release);
  }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { Stop(); }

void VideoPlayer::Describe(Schema<VideoPlayer>& s) {
  s.Field("Url", &VideoPlayer::url_)
      .Field("IsLooping", &VideoPlayer::looping_)
      .Method("Prepare", &VideoPlayer::Prepare)
      .Method("Play", &VideoPlayer::Play)
      .Method("Pause", &VideoPlayer::Pause)
      .Method("Stop", &VideoPlayer::Stop);
}

void VideoPlayer::SetUrl(std::string url) {
  Stop();
  url_ = std::move(url);
}

void VideoPlayer::SetTargetTexture(RenderTexture* texture) {
  target_ = texture;
  if (texture) own_.reset();
  // Repaints the current frame into the new target without counting it as another frame shown.
  if (decoder_) Show(false);
}

RenderTexture* VideoPlayer::TargetTexture() {
  if (target_) return target_;
  if (!decoder_) return own_.get();
  const VideoInfo& info = decoder_->Info();
  // The own texture is reused while its size fits the clip; replacing it ends the life of pointers
  // returned earlier.
  if (!own_ || own_->Width() != info.width || own_->Height() != info.height || !own_->Texture()) {
    if (!RenderSystem::Instance()) return nullptr;
    auto texture = std::make_unique<RenderTexture>();
    if (!texture->Create(info.width, info.height)) return nullptr;
    own_ = std::move(texture);
  }
  return own_.get();
}

void VideoPlayer::Prepare() {
  Poll();
  if (job_ || decoder_) return;  // preparing or prepared already
  error_.clear();
  std::string path = LocalPath(url_, error_);
  if (path.empty()) {
    Failed(error_);
    return;
  }
  framesShown_ = 0;
  clock_ = 0;
  job_ = std::make_unique<Job>();
  job_->thread = std::thread(&Job::Run, job_.get(), std::move(path));
  // In a headless run this waits for the worker, so the outcome is known on return.
  Poll();
}

bool VideoPlayer::IsPreparing() {
  Poll();
  return job_ != nullptr;
}

bool VideoPlayer::IsPrepared() {
  Poll();
  return decoder_ != nullptr;
}

bool VideoPlayer::IsPlaying() {
  Poll();
  return playing_;
}

void VideoPlayer::Play() {
  Poll();
  if (!decoder_) {
    // Set before Prepare, which may adopt the decoder at once and start playing from this flag, or
    // fail and clear it.
    playWhenPrepared_ = true;
    if (!job_) Prepare();
    return;
  }
  if (playing_) return;
  if (ended_) {
    std::string why;
    if (!decoder_->Rewind(why)) {
      Failed(why);
      return;
    }
    ended_ = false;
    clock_ = 0;
    Show();
  }
  playing_ = true;
}

void VideoPlayer::Pause() {
  Poll();
  playing_ = false;
  playWhenPrepared_ = false;
}

void VideoPlayer::Stop() {
  job_.reset();  // waits for a preparation under way
  decoder_.reset();
  playing_ = playWhenPrepared_ = ended_ = false;
  clock_ = 0;
}

int VideoPlayer::Width() const { return decoder_ ? decoder_->Info().width : 0; }
int VideoPlayer::Height() const { return decoder_ ? decoder_->Info().height : 0; }
double VideoPlayer::FrameRate() const { return decoder_ ? decoder_->Info().frameRate : 0; }
double VideoPlayer::Length() const { return decoder_ ? decoder_->Info().duration : 0; }

void VideoPlayer::Poll() {
  if (!job_) return;
  // Headless runs skip the done check; the join in Adopt then blocks until the worker ends, so the
  // result does not depend on thread timing.
  bool wait = App::Instance() && App::Instance()->Headless();
  if (!wait && !job_->done.load(std::memory_order_acquire)) return;
  Adopt();
}

void VideoPlayer::Adopt() {
  std::unique_ptr<Job> job = std::move(job_);
  job->thread.join();
  if (!job->decoder) {
    Failed(job->error);
    return;
  }
  decoder_ = std::move(job->decoder);
  clock_ = 0;
  ended_ = false;
  Show();
  if (playWhenPrepared_) {
    playWhenPrepared_ = false;
    playing_ = true;
  }
}

void VideoPlayer::Show(bool fresh) {
  if (fresh) ++framesShown_;
  RenderTexture* target = TargetTexture();
  if (!target) return;
  std::string why;
  // An upload error that repeats on each frame is logged once, as error_ already holds it.
  if (!decoder_->Upload(*target, why) && why != error_) {
    error_ = why;
    LogWarning("Video {0}: {1}", Printable(url_), why);
  }
}

void VideoPlayer::Failed(const std::string& why) {
  decoder_.reset();
  playing_ = playWhenPrepared_ = ended_ = false;
  // Prepare passes error_ itself as why, so it must not be cleared before this point.
  error_ = why;
  LogError("Video {0} cannot be played: {1}", Printable(url_), why);
}

void VideoPlayer::Advance(double seconds) {
  Poll();
  if (!playing_ || !decoder_) return;
  if (seconds > 0) clock_ += seconds;
  bool changed = false;
  // Frames beyond the limit wait for the next call, which catches up because the clock keeps its
  // value.
  for (int step = 0; step < kMaxFramesPerStep; ++step) {
    std::string why;
    if (decoder_->DecodeAhead(why)) {
      if (decoder_->AheadTime() > clock_ + kEpsilon) break;
      decoder_->TakeAhead();
      changed = true;
      continue;
    }
    if (!why.empty()) LogWarning("Video {0}: {1}", Printable(url_), why);
    // The end: the last frame lasts one frame's time.
    double end = decoder_->CurrentTime() + decoder_->FrameDuration();
    if (clock_ + kEpsilon < end) break;
    if (!looping_) {
      playing_ = false;
      ended_ = true;
      break;
    }
    if (!decoder_->Rewind(why)) {
      // Failed drops the decoder, so frames already taken have to be shown before it.
      if (changed) Show();
      Failed(why);
      return;
    }
    // The overshoot carries into the next round: with end 2.0 and the clock at 2.05, playback goes
    // on from 0.05, and the loop then takes the frames due by then.
    clock_ = std::max(0.0, clock_ - end);
    changed = true;
  }
  if (changed) Show();
}

void VideoPlayer::Update() { Advance(Time::DeltaTime()); }

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace platform
