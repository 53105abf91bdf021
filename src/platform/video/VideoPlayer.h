#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/render/RenderTexture.h"

namespace platform {

class VideoDecoder;

// Plays the video track of a local MP4 file (H.264 or MPEG-4 Visual) into a RenderTexture, at
// the clip's frame rate against game time (a paused game pauses the clip).
//
//   player->SetUrl(DataFolder::FilePath("crossptemp.mp4"));
//   player->SetTargetTexture(&texture);
//   player->Prepare();                       // opens and probes the file on a worker thread
//   ... once IsPrepared(): player->Play();   // the first frame is in the texture already
//
// The URL is a file path (or file:// URL); any other scheme is refused. At the end of the clip
// the player loops when IsLooping, otherwise it stops playing, keeps the last frame and stays
// prepared, so Play() starts it again from the beginning.
//
// The file stays open from Prepare until Stop (or SetUrl, disabling, destruction). Replace the
// file only while no player has it open: Stop the player, write the new file with
// DataFolder::WriteFileAtomic (a temporary file, then a rename), then SetUrl and Prepare again.
//
// Headless runs wait for a preparation at the next look at the player, so they stay
// reproducible.
class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // Stops the player and sets the file it plays next.
  void SetUrl(std::string url);
  const std::string& Url() const { return url_; }
  void SetLooping(bool looping) { looping_ = looping; }
  bool IsLooping() const { return looping_; }
  // Where frames go; not owned, must outlive its use here. Without one, the player makes its
  // own at the clip's size when a renderer exists (TargetTexture()).
  void SetTargetTexture(RenderTexture* texture);
  RenderTexture* TargetTexture();

  void Prepare();
  bool IsPreparing();
  bool IsPrepared();
  // Plays from the start, or goes on after a pause; prepares first when needed.
  void Play();
  bool IsPlaying();
  void Pause();
  // Stops playing and releases the file; Prepare is needed again.
  void Stop();

  // The last preparation or decoding error, empty when none.
  const std::string& Error() const { return error_; }
  // Seconds into the clip; the clip's size, frame rate and length once prepared.
  double ClipTime() const { return clock_; }
  int Width() const;
  int Height() const;
  double FrameRate() const;
  double Length() const;
  // Frames that were shown (uploaded, or due to be when there is no texture) since Prepare.
  uint64_t FramesShown() const { return framesShown_; }

  // Moves the clip on by `seconds` of game time (Update does this each frame).
  void Advance(double seconds);

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(Schema<VideoPlayer>& s);

 private:
  struct Job;
  void Poll();
  void Adopt();
  // Puts the current frame into the texture; `fresh` counts it as shown.
  void Show(bool fresh = true);
  void Failed(const std::string& why);

  std::string url_;
  bool looping_ = false;
  RenderTexture* target_ = nullptr;
  std::unique_ptr<RenderTexture> own_;
  std::unique_ptr<Job> job_;
  std::unique_ptr<VideoDecoder> decoder_;
  bool playing_ = false;
  bool playWhenPrepared_ = false;
  bool ended_ = false;
  double clock_ = 0;
  uint64_t framesShown_ = 0;
  std::string error_;
};

}  // namespace platform
