/*
 * Start launches one coroutine, Run, which holds back until the client leaves its Initializing
 * state and then calls ShowOnce, the step that chooses between playing and hiding the sticker.
 */
#include "crosspromo/CrosspStickerPreview.h"

#include "crosspromo/Crossp.h"
#include "crosspromo/CrosspSticker.h"
#include "platform/core/TypeRegistry.h"
#include "platform/store/Printable.h"

namespace farm {

FARM_REGISTER_COMPONENT(CrosspStickerPreview);

void CrosspStickerPreview::Describe(Schema<CrosspStickerPreview>& s) {
  s.Field("Client", &CrosspStickerPreview::Client).Required();
  s.Field("Sticker", &CrosspStickerPreview::Sticker).Required();
  s.Field("Interval", &CrosspStickerPreview::Interval);
}

void CrosspStickerPreview::Start() { StartRoutine(Run()); }

namespace {
// Any state other than Initializing counts as started, whatever it says about success.
bool HasStarted(const Handle<Crossp>& client) {
  return client->GetState() != Crossp::State::Initializing;
}
}  // namespace

Routine CrosspStickerPreview::Run() {
  Handle<Crossp> client = Client;
  Until started([client] { return HasStarted(client); });
  co_await started;
  ShowOnce();
  // Interval is read again on each pass: set to 0 during a wait, it still allows one more ShowOnce
  // before the loop ends.
  while (Interval > 0) {
    co_await Seconds(Interval);
    ShowOnce();
  }
}

void CrosspStickerPreview::ShowOnce() {
  CrosspSticker* sticker = &*Sticker;
  if (sticker->IsReady()) {
    sticker->Show();
    sticker->Play();
    LogInfo("Sticker preview: playing {0}",
            sticker->currentAd ? Printable(sticker->currentAd->Ad().externalId) : "nothing");
  } else {
    sticker->Hide();
    LogInfo("Sticker preview: hidden");
  }
}

}  // namespace farm
