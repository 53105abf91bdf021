// The empty SDL program the budget is measured against: SDL's video, audio, events and timer,
// a window of the game's size, the renderer the game would pick, and frames that only clear and
// present. It links SDL alone.
//
//   farm_bench_empty_sdl [--headless] [--window WxH] [--frames N] [--seconds T] [--trace FILE]
//
// --headless picks what `farm --headless` picks (the dummy video driver, the software renderer);
// otherwise the window is accelerated with vsync. --trace writes one line
// {"kind": "startup", "ms", "mono"}: the time from the process start to the end of the first
// presented frame, and the monotonic clock then, in seconds.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Seconds since boot when the process started (whole clock ticks of /proc/self/stat), or -1.
double ProcessStartBoottime() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[2048];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name may hold spaces and parentheses: fields count from the last ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) {
        start = std::strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<double>(start) / static_cast<double>(ticks) : -1;
}

double ClockSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  int width = 1280, height = 720;
  long frames = 1;
  double seconds = -1;
  std::string trace;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--headless") {
      headless = true;
    } else if (a == "--window" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    } else if (a == "--frames" && more) {
      frames = std::atol(argv[++i]);
    } else if (a == "--seconds" && more) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--trace" && more) {
      trace = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--headless] [--window WxH] [--frames N] [--seconds T] "
                   "[--trace FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  if (headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0 &&
      SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 3;
  }
  Uint32 windowFlags = SDL_WINDOW_ALLOW_HIGHDPI | (headless ? SDL_WINDOW_HIDDEN : 0);
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, windowFlags);
  Uint32 rendererFlags =
      SDL_RENDERER_TARGETTEXTURE |
      (headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, rendererFlags) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
    return 3;
  }
  const double startSeconds = seconds >= 0 ? ClockSeconds(CLOCK_MONOTONIC) : 0;
  for (long frame = 0;; ++frame) {
    if (seconds >= 0 ? ClockSeconds(CLOCK_MONOTONIC) - startSeconds >= seconds : frame >= frames) {
      break;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_SetRenderDrawColor(renderer, 30, 30, 30, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (frame == 0 && !trace.empty()) {
      double started = ProcessStartBoottime();
      double ms = started < 0 ? -1 : (ClockSeconds(CLOCK_BOOTTIME) - started) * 1000.0;
      if (FILE* f = std::fopen(trace.c_str(), "w")) {
        std::fprintf(f, "{\"kind\": \"startup\", \"ms\": %.3f, \"mono\": %.6f}\n", ms,
                     ClockSeconds(CLOCK_MONOTONIC));
        std::fclose(f);
      }
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
