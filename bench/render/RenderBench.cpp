// Drawing: a full engine frame of N rotated sprites (scene objects with SpriteRenderer, sorted,
// culled, batched) against the same sprites drawn with bare SDL calls, at 1280x720 on the offscreen
// GL renderer. Each frame ends with glFinish, so the software rasteriser's work is counted.
//
//   SDL_VIDEODRIVER=offscreen farm_bench_render [--shot=DIR] [benchmark flags]
//
// After the runs it prints engine / bare SDL for each size. --shot writes a PNG of each kind of
// frame at 1,000 sprites.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/AssetFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSpriteSize = 48;  // pixels on the page; 540 a world unit, as the game's art
// The manifest built in Stage::Open spells out the same 540. Change both together, or the engine's
// sprites and the bare SDL ones will differ in size.
constexpr float kPpu = 540;
// A picture number indexes both this list and the cells of the page, so picture 2 is sprite "c" in
// the third cell.
const char* kNames[] = {"a", "b", "c", "d"};

// The window, the renderer and a page of four marked discs, shared by every benchmark.
struct Stage {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* page = nullptr;  // the bare SDL copy of the page
  std::unique_ptr<RenderSystem> system;
  std::string folder;
  void (*glFinish)() = nullptr;

  // Members are filled in as each step succeeds, so after a false return the destructor frees just
  // what was made.
  bool Open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return false;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::printf("renderer: %s\n", info.name);
    // Looked up at run time, once the renderer exists, because a GL function can be found only
    // after SDL has loaded the GL library. It may be null, which Finish allows for.
    glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));

    std::string pattern = (std::filesystem::temp_directory_path() / "farm-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    // The folder member is set only after success, and the destructor removes nothing while it is
    // empty.
    if (!::mkdtemp(pattern.data())) return false;
    folder = pattern;
    std::filesystem::create_directories(folder + "/art");
    // One surface feeds both sides: saved as a PNG for the engine's atlas and uploaded directly
    // for the bare SDL loops, so both draw the same pixels.
    SDL_Surface* s = MakePage();
    IMG_SavePNG(s, (folder + "/art/page.png").c_str());
    page = SDL_CreateTextureFromSurface(renderer, s);
    SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
    SDL_FreeSurface(s);

    // The four cells lie side by side in one row: picture 2 gets the rect [96, 0, 48, 48].
    std::string manifest = R"({"ppu": 540, "sprites": {)";
    for (int i = 0; i < 4; ++i) {
      manifest += std::string(i ? "," : "") + "\"" + kNames[i] +
                  "\": {\"image\": \"art/page.png\", " + "\"rect\": [" +
                  std::to_string(i * kSpriteSize) + ", 0, " + std::to_string(kSpriteSize) + ", " +
                  std::to_string(kSpriteSize) + "]}";
    }
    manifest += "}}";
    // The manifest names its image by a relative path, so the root must point at the temporary
    // folder before the atlas loads.
    SetAssetRoot(folder);
    std::string error;
    if (!SpriteAtlas::Instance().LoadText(manifest, "sprites.json", error)) return false;
    system = std::make_unique<RenderSystem>();
    system->Attach(renderer);
    return true;
  }

  // Discs with a dark bar from the centre to the right, so turns show.
  static SDL_Surface* MakePage() {
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the byte writes
    // below rely on. The caller frees the surface.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize * 4, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
    const Uint8 colours[4][3] = {{230, 80, 60}, {80, 180, 70}, {70, 120, 220}, {240, 200, 60}};
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int i = 0; i < 4; ++i) {
      for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
          // Distances are taken from pixel centres: x = 0 gives 0.5 - 24 = -23.5, and x = 47 gives
          // 23.5, so the disc is symmetrical in its cell.
          float dx = x + 0.5f - kSpriteSize / 2.0f, dy = y + 0.5f - kSpriteSize / 2.0f;
          float r = std::sqrt(dx * dx + dy * dy);
          // Opaque up to radius 22, then fading to nothing at 23: r = 22.5 gives 0.5. The
          // outermost pixels of a cell are thus fully transparent, which keeps linear filtering
          // from showing the neighbouring disc at the edges.
          float alpha = std::clamp(kSpriteSize / 2.0f - 1 - r, 0.0f, 1.0f);
          bool bar = dx > 0 && std::fabs(dy) < 5;
          // Rows are stepped by pitch, not by width, since SDL may pad them.
          Uint8* p = px + y * s->pitch + (i * kSpriteSize + x) * 4;
          for (int c = 0; c < 3; ++c) p[c] = bar ? colours[i][c] / 3 : colours[i][c];
          p[3] = static_cast<Uint8>(alpha * 255);
        }
      }
    }
    return s;
  }

  // Waits until GL has carried out the queued drawing; otherwise a frame's time could end before
  // its pixels are done. Does nothing if the function was not found.
  void Finish() {
    if (glFinish) glFinish();
  }

  // Order matters: the render system goes while the renderer it was attached to still exists, and
  // the page goes before the renderer, because destroying a renderer frees its textures and would
  // leave page dangling. The window and SDL itself come last.
  ~Stage() {
    system.reset();
    SpriteAtlas::Instance().Clear();
    if (page) SDL_DestroyTexture(page);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    // The error code form reports a failed removal instead of throwing, and an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

// Points at the Stage on main's stack. main sets it before any benchmark or shot runs, and the
// Stage lives until main returns.
Stage* stage = nullptr;

// The same N sprites for every kind of frame: where, how turned, which picture, how far.
struct Layout {
  struct Item {
    float x, y, z, degrees;
    int picture;
  };
  std::vector<Item> items;
  explicit Layout(int count) {
    // The fixed seed makes each Layout of the same count identical, so the engine and both bare
    // loops draw the same picture.
    std::mt19937 rng(1234);
    float aspect = static_cast<float>(kWidth) / kHeight;
    // At kScreenPpu pixels a unit, x within 16/9 and y within 1 reach exactly the window's edges,
    // so in the bare loops every sprite's centre is on screen.
    std::uniform_real_distribution<float> x(-aspect, aspect), y(-1, 1), z(-5, 5), a(0, 360);
    std::uniform_int_distribution<int> pic(0, 3);
    // A braced list is evaluated left to right, so the random draws have a fixed order, and a
    // smaller layout is the beginning of a larger one.
    for (int i = 0; i < count; ++i) items.push_back({x(rng), y(rng), z(rng), a(rng), pic(rng)});
  }
};

enum class Motion { Still, Turning };
constexpr float kTurnPerFrame = 1.5f;  // degrees

void EngineFrames(benchmark::State& state, Motion motion) {
  Layout layout(static_cast<int>(state.range(0)));
  Time::Reset();
  auto scene = std::make_unique<Scene>();
  std::string error;
  // The render system is told of the scene before it goes live and before it holds any object.
  stage->system->SceneCreated(*scene, error);
  scene->Go();
  GameObject* cam = scene->CreateObject("Camera");
  // Sprite depths run from -5 to 5, so a camera at -10 has all of them on the same side.
  cam->GetTransform().SetPosition({0, 0, -10});
  // 0.1 of 255 is 25.5; the bare loops clear to 26, so the backgrounds match.
  cam->AddComponent<Camera>()->BackgroundColor = {0.1f, 0.1f, 0.1f, 1};
  // Kept in step with layout.items: entry i is the transform of item i, which the turning loop
  // depends on.
  std::vector<Transform*> transforms;
  for (const auto& it : layout.items) {
    GameObject* g = scene->CreateObject("Sprite");
    g->GetTransform().SetPosition({it.x, it.y, it.z});
    g->GetTransform().SetLocalEulerAngles({0, 0, it.degrees});
    g->AddComponent<SpriteRenderer>()->Sprite = SpriteRef(kNames[it.picture]);
    transforms.push_back(&g->GetTransform());
  }
  int frame = 0;
  for (auto _ : state) {
    if (motion == Motion::Turning) {
      ++frame;
      for (size_t i = 0; i < transforms.size(); ++i) {
        // The angle is worked out from the starting one, not added to the last, so rounding does
        // not build up. Frame 4 turns each sprite by 6 degrees, the same as frame 4 of the bare
        // loops.
        transforms[i]->SetLocalEulerAngles({0, 0, layout.items[i].degrees + frame * kTurnPerFrame});
      }
    }
    Time::BeginFrame(1.0 / 60.0);
    scene->RunFrame();
    stage->Finish();
  }
  // Both counters describe the last frame only, not a mean over the run.
  state.counters["drawCalls"] = stage->system->LastFrame().drawCalls;
  state.counters["drawn"] = stage->system->LastFrame().drawn;
}

// Bare SDL: the layout in back-to-front order, as a hand-written loop would keep it.
std::vector<Layout::Item> BackToFront(const Layout& layout) {
  std::vector<Layout::Item> items = layout.items;
  // A larger z is farther from the camera, so it is drawn first. The stable sort keeps sprites of
  // equal depth in layout order.
  std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.z > b.z; });
  return items;
}

// Half the window height to a world unit: 720 / 2 = 360.
constexpr float kScreenPpu = kHeight / 2.0f;
// 48 / 540 * 360 = 32, so the 48-pixel art is drawn scaled down.
constexpr float kSide = kSpriteSize / kPpu * kScreenPpu;  // on-screen pixels

void DrawCopyEx(const std::vector<Layout::Item>& items, float turn) {
  SDL_SetRenderDrawColor(stage->renderer, 26, 26, 26, 255);
  SDL_RenderClear(stage->renderer);
  for (const auto& it : items) {
    SDL_Rect src{it.picture * kSpriteSize, 0, kSpriteSize, kSpriteSize};
    // World y points up and screen y down, hence the minus: y = 0.5 lands on row 360 - 180 = 180.
    float cx = kWidth / 2.0f + it.x * kScreenPpu, cy = kHeight / 2.0f - it.y * kScreenPpu;
    SDL_FRect dst{cx - kSide / 2, cy - kSide / 2, kSide, kSide};
    // SDL turns clockwise for a positive angle while the layout's angles run counter-clockwise, so
    // the sign is flipped. The null centre means turning about the middle of dst.
    SDL_RenderCopyExF(stage->renderer, stage->page, &src, &dst, -(it.degrees + turn), nullptr,
                      SDL_FLIP_NONE);
  }
  SDL_RenderPresent(stage->renderer);
}

// Turns the corners on the CPU and sends all sprites in one call. The caller owns both buffers and
// passes them in again each frame, so after the first frame the resizes need no new memory.
void DrawGeometry(const std::vector<Layout::Item>& items, float turn,
                  std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
  SDL_SetRenderDrawColor(stage->renderer, 26, 26, 26, 255);
  SDL_RenderClear(stage->renderer);
  vertices.resize(items.size() * 4);
  indices.resize(items.size() * 6);
  const float u = 1.0f / 4;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    float rad = (it.degrees + turn) * 3.14159265f / 180;
    // Half the side is folded in, so corners of plus or minus 1 come out as pixel offsets. With no
    // turn c is 16 and s is 0, and corner (1, 1) lands at (cx + 16, cy - 16).
    float c = std::cos(rad) * kSide / 2, s = std::sin(rad) * kSide / 2;
    float cx = kWidth / 2.0f + it.x * kScreenPpu, cy = kHeight / 2.0f - it.y * kScreenPpu;
    const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
      float lx = corner[k][0], ly = corner[k][1];
      SDL_Vertex& v = vertices[i * 4 + k];
      v.position = {cx + lx * c - ly * s, cy - (lx * s + ly * c)};
      v.color = {255, 255, 255, 255};
      // Picture 2 spans u from 0.5 to 0.75. The upper corners take v = 0, the top row of the page.
      v.tex_coord = {(it.picture + (lx > 0 ? 1.0f : 0.0f)) * u, ly > 0 ? 0.0f : 1.0f};
    }
    int b = static_cast<int>(i * 4);
    int* ix = &indices[i * 6];
    // Two triangles share the diagonal from b to b + 2. The second sprite has b = 4 and gets 4, 5,
    // 6 and 6, 7, 4.
    ix[0] = b, ix[1] = b + 1, ix[2] = b + 2, ix[3] = b + 2, ix[4] = b + 3, ix[5] = b;
  }
  // Triangles are drawn in index order, so the back-to-front order of items still decides what
  // covers what.
  SDL_RenderGeometry(stage->renderer, stage->page, vertices.data(),
                     static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
  SDL_RenderPresent(stage->renderer);
}

void CopyExFrames(benchmark::State& state, Motion motion) {
  // Sorted once, outside the timing. That stays valid because turning changes only the angle,
  // never the depth.
  auto items = BackToFront(Layout(static_cast<int>(state.range(0))));
  int frame = 0;
  for (auto _ : state) {
    // For Still the count stays 0, so every frame is drawn with no extra turn.
    if (motion == Motion::Turning) ++frame;
    DrawCopyEx(items, frame * kTurnPerFrame);
    stage->Finish();
  }
}

void GeometryFrames(benchmark::State& state, Motion motion) {
  auto items = BackToFront(Layout(static_cast<int>(state.range(0))));
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  int frame = 0;
  for (auto _ : state) {
    if (motion == Motion::Turning) ++frame;
    DrawGeometry(items, frame * kTurnPerFrame, vertices, indices);
    stage->Finish();
  }
}

// Collects mean frame times by name for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms, cpuMs;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of repetitions when there are some, else the single run.
    for (const Run& r : runs) {
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
        // Converts from the run's own unit: for microseconds the factor is 1e3 / 1e6 = 0.001, so
        // 500 becomes 0.5 ms.
        double toMs = benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                      benchmark::GetTimeUnitMultiplier(r.time_unit);
        // run_name leaves out the aggregate's suffix, so a median is stored under the same key as
        // a single run would be.
        ms[r.run_name.str()] = r.GetAdjustedRealTime() * toMs;
        cpuMs[r.run_name.str()] = r.GetAdjustedCPUTime() * toMs;
      }
    }
  }
};

void WriteShots(const std::string& dir) {
  std::filesystem::create_directories(dir);
  Layout layout(1000);
  auto scene = std::make_unique<Scene>();
  scene->Go();
  GameObject* cam = scene->CreateObject("Camera");
  cam->AddComponent<Camera>()->BackgroundColor = {0.1f, 0.1f, 0.1f, 1};
  for (const auto& it : layout.items) {
    GameObject* g = scene->CreateObject("Sprite");
    g->GetTransform().SetPosition({it.x, it.y, it.z});
    g->GetTransform().SetLocalEulerAngles({0, 0, it.degrees});
    g->AddComponent<SpriteRenderer>()->Sprite = SpriteRef(kNames[it.picture]);
  }
  std::string error;
  if (!stage->system->Screenshot(dir + "/engine.png", error)) std::printf("%s\n", error.c_str());
  scene.reset();
  auto items = BackToFront(layout);
  // Reads the frame back before any present, after which the back buffer's contents are undefined;
  // that is why the drawing is repeated here and DrawCopyEx is not called. The surface only wraps
  // px without copying it, so it is saved and freed before px goes out of scope.
  auto save = [&](const std::string& name) {
    std::vector<Uint8> px(kWidth * kHeight * 3);
    SDL_RenderReadPixels(stage->renderer, nullptr, SDL_PIXELFORMAT_RGB24, px.data(), kWidth * 3);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kWidth, kHeight, 24, kWidth * 3,
                                                        SDL_PIXELFORMAT_RGB24);
    IMG_SavePNG(s, (dir + "/" + name).c_str());
    SDL_FreeSurface(s);
  };
  // Drawn without presenting, then read back.
  SDL_SetRenderDrawColor(stage->renderer, 26, 26, 26, 255);
  SDL_RenderClear(stage->renderer);
  for (const auto& it : items) {
    SDL_Rect src{it.picture * kSpriteSize, 0, kSpriteSize, kSpriteSize};
    float cx = kWidth / 2.0f + it.x * kScreenPpu, cy = kHeight / 2.0f - it.y * kScreenPpu;
    SDL_FRect dst{cx - kSide / 2, cy - kSide / 2, kSide, kSide};
    SDL_RenderCopyExF(stage->renderer, stage->page, &src, &dst, -it.degrees, nullptr,
                      SDL_FLIP_NONE);
  }
  save("copyex.png");
  std::printf("shots in %s\n", dir.c_str());
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  using namespace platform;
  std::string shots;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    // Our own flag is kept back; everything else, the program name included, goes on to the
    // benchmark library. The prefix is 7 characters long, hence substr(7).
    if (a.rfind("--shot=", 0) == 0) {
      shots = a.substr(7);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  // A driver chosen by the caller wins. The default has to be in the environment before Open calls
  // SDL_Init, which reads it.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SetLogToStderr(false);
  Stage s;
  stage = &s;
  if (!s.Open()) {
    std::fprintf(stderr, "cannot open the offscreen renderer: %s\n", SDL_GetError());
    return 1;
  }
  if (!shots.empty()) WriteShots(shots);

  const int sizes[] = {1000, 5000, 10000};
  for (int n : sizes) {
    for (auto [motion, suffix] :
         {std::pair{Motion::Still, "still"}, {Motion::Turning, "turning"}}) {
      // With the argument and UseRealTime the full name becomes "Engine/still/1000/real_time". The
      // closing table looks results up by that exact text, so a change to the names here must be
      // made in its get lambda too.
      benchmark::RegisterBenchmark(("Engine/" + std::string(suffix)).c_str(), EngineFrames, motion)
          ->Arg(n)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("CopyEx/" + std::string(suffix)).c_str(), CopyExFrames, motion)
          ->Arg(n)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Geometry/" + std::string(suffix)).c_str(), GeometryFrames,
                                   motion)
          ->Arg(n)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&count, args.data());
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Wall time is the frame as a player waits for it (the rasteriser's threads included); CPU time
  // is the main thread's share, where the engine's own work shows.
  for (auto entry : {std::pair{&reporter.ms, "wall"}, {&reporter.cpuMs, "main-thread CPU"}}) {
    auto* table = entry.first;  // a plain name, which a lambda can capture
    const char* what = entry.second;
    std::printf("\n%s ms per frame at %dx%d; ratio = engine / bare SDL (target <= 1.25)\n", what,
                kWidth, kHeight);
    std::printf("%-8s %-8s %9s %9s %9s %11s %13s\n", "sprites", "motion", "engine", "CopyEx",
                "Geometry", "eng/CopyEx", "eng/Geometry");
    for (int n : sizes) {
      for (const char* m : {"still", "turning"}) {
        auto get = [&](const char* kind) {
          auto it =
              table->find(std::string(kind) + "/" + m + "/" + std::to_string(n) + "/real_time");
          // A run that a filter left out reads as 0.
          return it == table->end() ? 0.0 : it->second;
        };
        double e = get("Engine"), c = get("CopyEx"), g = get("Geometry");
        // Without an engine time there is no ratio, so the row is dropped. If only a bare time is
        // absent, its ratio prints as 0.
        if (e <= 0) continue;
        std::printf("%-8d %-8s %9.3f %9.3f %9.3f %11.2f %13.2f\n", n, m, e, c, g, c > 0 ? e / c : 0,
                    g > 0 ? e / g : 0);
      }
    }
  }
  benchmark::Shutdown();
  return 0;
}
