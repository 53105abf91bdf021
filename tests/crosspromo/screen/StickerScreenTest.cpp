#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "crosspromo/CrosspFixture.h"

namespace farm {
namespace {

using testing::BuildDir;
using testing::ScratchFolder;
using testing::StandInServer;

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// The game binary plays the preview scene against the stand-in server and takes a screenshot
// of the sticker: its card is drawn on the right and its screen shows the clip.
TEST(StickerScreenTest, TheCardShowsTheClipAtTheRightOfTheScreen) {
  const char* assets = std::getenv("FARM_ASSETS");
  std::string farm = BuildDir() + "/farm";
  ASSERT_TRUE(assets && std::filesystem::exists(farm)) << "FARM_ASSETS and the farm binary";
  ScratchFolder dir;
  StandInServer server(dir);
  ASSERT_TRUE(server.Start());
  dir.Write("play.script", "until \"Sticker preview: playing\" 20\nwait 0.8\nshot " +
                               (dir / "shot.png") + "\nquit\n");
  std::filesystem::create_directories(dir / "data");
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  std::string cmd = "ASAN_OPTIONS='" + asan + ":detect_leaks=0' '" + farm +
                    "' --headless --seed 3 --assets '" + assets + "' --data-dir '" +
                    (dir / "data") + "' --scene '" + assets +
                    "/scenes/crosspromo/preview.json' --script '" + (dir / "play.script") +
                    "' --seconds 60 --set crossp.serverURL=" + server.Url() +
                    " --set crossp.externalId=farm-sample > '" + (dir / "out.txt") + "' 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("out.txt");
  std::string out = dir.Read("out.txt");
  EXPECT_NE(out.find("Crossp initialized. Project external id: farm-sample. Available ads count: "
                     "4."),
            std::string::npos)
      << out;
  // Seed 3 chooses the tractor clip first.
  EXPECT_NE(out.find("Sticker preview: playing ad-tractor"), std::string::npos) << out;

  SDL_Surface* loaded = IMG_Load((dir / "shot.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(shot->w, 1280);
  ASSERT_EQ(shot->h, 720);
  // At 1280 x 720 a canvas pixel is 2/3 of a window pixel. The card (480 x 420 canvas pixels)
  // stands 40 from the right edge, 110 above the middle: window x 933..1253, y 147..427.
  EXPECT_TRUE(Near(PixelAt(shot, 948, 300), {0xFF, 0xF4, 0xD6}));  // the cream frame
  // The screen (384 x 288 from canvas 36, 44 in the card): window x 957..1213, y 176..368.
  // The clip's colour bars fill it, not the screen's empty colour.
  std::set<int> colours;
  int empty = 0;
  for (int y = 190; y < 355; y += 5) {
    for (int x = 970; x < 1200; x += 5) {
      Rgb c = PixelAt(shot, x, y);
      colours.insert((c.r / 32) << 6 | (c.g / 32) << 3 | (c.b / 32));
      empty += Near(c, {0x3A, 0x4A, 0x5C}) ? 1 : 0;
    }
  }
  EXPECT_GE(colours.size(), 6u);
  EXPECT_LT(empty, 20);
  SDL_FreeSurface(shot);
  EXPECT_GE(server.Posts().size(), 1u);  // the show report
}

}  // namespace
}  // namespace farm
