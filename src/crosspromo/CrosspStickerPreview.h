#pragma once
#include "shell/Common.h"

namespace farm {

class Crossp;
class CrosspSticker;

// Drives a sticker as a level end does, for trying ads and taking screenshots without playing a
// level: once the client has finished starting, shows and plays the sticker when it is ready
// (hides it otherwise), and again every Interval seconds when Interval is above 0. Logs
// "Sticker preview: playing {ad id}" or "Sticker preview: hidden".
class CrosspStickerPreview : public Component {
 public:
  Handle<Crossp> Client;
  Handle<CrosspSticker> Sticker;
  float Interval = 0;

  void Start() override;
  static void Describe(Schema<CrosspStickerPreview>& s);

 private:
  Routine Run();
  void ShowOnce();
};

}  // namespace farm
