/*
 * Runs the whole program from command line to exit code. Main builds the app and calls Run, which
 * parses the options, lets Setup bring up settings, stores, SDL, modules and scene in that order,
 * and has StartLoop ready the script or monkey. Frame is then called until it returns false;
 * FinishLoop settles the exit code and Teardown releases what was built, also after a failed
 * start. The modules come from factories that must be registered before Setup runs. Ending a run
 * is a request: Quit sets flags that Frame reads.
 */
#include "platform/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include "platform/app/MainLoop.h"
#include "platform/app/Monkey.h"
#include "platform/app/Network.h"
#include "platform/app/ScriptRunner.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/store/DataFolder.h"
#include "platform/store/JsonText.h"
#include "platform/store/PrefStore.h"

namespace platform {

namespace {
// Built on first use, so a registration made while another file's statics are initialized finds
// the list ready whatever the order of initialization.
std::vector<AppModuleFactory>& Factories() {
  static std::vector<AppModuleFactory> f;
  return f;
}

// The longest a headless frame waits for a request or decode a routine awaits.
constexpr double kExternalWaitLimit = 30.0;

// When the process started, on the steady clock: the kernel's start time (whole clock ticks of
// /proc/self/stat, so up to one tick early) moved from the boot clock; without it, now.
std::chrono::steady_clock::time_point ProcessStart() {
  const auto now = std::chrono::steady_clock::now();
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields count from after the command name, which may hold spaces and parentheses.
  auto close = stat.rfind(')');
  long ticks = sysconf(_SC_CLK_TCK);
  timespec boot{};
  if (close == std::string::npos || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
    return now;
  }
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first word after the name is field 3, the process state; the loop ends with field 22, the
  // start time in ticks since boot, left in `field`.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  char* end = nullptr;
  unsigned long long startTicks = std::strtoull(field.c_str(), &end, 10);
  if (field.empty() || *end != '\0') return now;
  // With 5000.5 s since boot and a start at tick 499950 of 100 a second, the process began at
  // 4999.5 s, so the result lies 1 s before now.
  const double sinceStart = static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9 -
                            static_cast<double>(startTicks) / static_cast<double>(ticks);
  if (!(sinceStart >= 0 && sinceStart < 3600)) return now;
  return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(sinceStart));
}

// The asset root (--assets, or "assets" beside the binary), then the settings with the --set
// overrides.
bool LoadSettings(const AppOptions& options, std::string& error) {
  if (!options.assets.empty()) {
    SetAssetRoot(options.assets);
  } else if (char* base = SDL_GetBasePath()) {
    SetAssetRoot(std::string(base) + "assets");
    SDL_free(base);
  }
  if (!Settings::Instance().Load(&error)) return false;
  for (auto& s : options.sets) {
    if (!Settings::Instance().Override(s, &error)) return false;
  }
  return true;
}
}  // namespace

// Checks an output path before the run rather than at its end, and creates the missing parent
// folders; the file itself is neither created nor opened. On false, `why` holds a phrase to follow
// the path in a message.
bool PrepareOutputFile(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path);
  if (fs::is_directory(file, ec)) {
    why = "is a folder";
    return false;
  }
  fs::path folder = file.parent_path();
  // "shot.png" has no parent and needs nothing; for "out/day/shot.png" both folders are created if
  // missing.
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (ec) {
    why = "cannot create the folder " + Shortened(folder.string()) + ": " + ec.message();
    return false;
  }
  return true;
}

bool RegisterAppModule(AppModuleFactory factory) {
  Factories().push_back(std::move(factory));
  return true;
}
const std::vector<AppModuleFactory>& AppModuleFactories() { return Factories(); }

const char* UsageText() {
  return R"(usage: farm [options]
  --headless            no window, no sound device, fixed step, as fast as possible
  --seconds T           stop after T seconds (the run's clock: it goes on while the game is paused)
  --frames N            stop after N frames
  --step S              headless fixed step in seconds (default 1/60)
  --seed N              make every random choice reproducible
  --data-dir DIR        the data folder (default: the platform's preference path)
  --assets DIR          the runtime asset tree (default: assets beside the binary)
  --scene FILE          start another scene file than scenes/game.json
  --set KEY=VALUE       override a setting (repeatable)
  --script FILE         drive the pointer from a play script
  --monkey SEED         drive the pointer with seeded random taps, drags and waits
  --monkey-record FILE  write the monkey's actions to FILE as a play script
  --monkey-memory FILE  what the monkey learnt about the game (which presses leave a screen,
                        which quit it): read if it exists, written at the end
  --trace FILE          write one JSON object a line
  --screenshot FILE     a PNG of the last frame
  --draw-frames         headless: draw every frame (otherwise only for screenshots)
  --renderer NAME       software or opengl (default: software headless, accelerated in a window;
                        headless opengl draws on the offscreen video driver)
  --offline             the device reports no network
  --window WxH          window size (default 1280x720)
  --fullscreen          fill the screen
  --dump-scene          print the object tree at the end of the run
  --list-types          print every component type with its fields and methods, and the
                        collision layers, then exit
  --help                this text
Exit status: 0 success, 1 a script expectation failed or did not finish, 2 usage or load error,
3 internal error.
)";
}

namespace {

// A whole-string decimal number, finite: no leading blanks, no trailing text, no nan or inf.
bool ParseFinite(const std::string& s, double& out) {
  // strtod skips leading blanks on its own, so they are refused first.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // strtod reads "nan" and "inf" as numbers, and "1e999" overflows with ERANGE; all three are
  // refused.
  return end && *end == '\0' && std::isfinite(out) && errno != ERANGE;
}

// "WIDTHxHEIGHT", digits only.
bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  // At most six digits a side keep the sums below within an int. "1280x720" has x at 4, so 4
  // digits before it and 8 - 4 - 1 = 3 after.
  if (x == std::string::npos || x == 0 || x + 1 >= s.size() || x > 6 || s.size() - x - 1 > 6) {
    return false;
  }
  auto digits = [](std::string_view d, int& out) {
    out = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  return digits(std::string_view(s).substr(0, x), w) &&
         digits(std::string_view(s).substr(x + 1), h);
}

}  // namespace

// Returns an empty string on success, otherwise the message for the first option that is wrong;
// options read before it stay set in `o`. A repeated option with a value replaces the earlier
// value, except --set, which collects.
std::string ParseCommandLine(int argc, char** argv, AppOptions& o, bool& showHelp) {
  showHelp = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves `i` past it, so the loop does not
    // read a value as an option.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    double d = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--draw-frames") {
      o.drawFrames = true;
    } else if (a == "--help" || a == "-h") {
      showHelp = true;
    } else if (a == "--seconds") {
      if (!value(v) || !ParseFinite(v, d) || d < 0 || d > kMaxRunSeconds) {
        return "--seconds needs a number of seconds from 0 to 10000000";
      }
      o.seconds = d;
    } else if (a == "--frames") {
      // The floor test refuses 2.5 but lets 1e3 through as 1000.
      if (!value(v) || !ParseFinite(v, d) || d < 0 || d > kMaxRunFrames || d != std::floor(d)) {
        return "--frames needs a whole number from 0 to 10000000000";
      }
      o.frames = static_cast<long>(d);
    } else if (a == "--step") {
      if (!value(v) || !ParseFinite(v, d) || d < kMinStep || d > 1) {
        return "--step needs seconds from 0.0001 to 1";
      }
      o.step = d;
    } else if (a == "--seed") {
      // The bound lies just under 2^64, about 1.845e19, so the cast to uint64_t below is defined.
      if (!value(v) || !ParseFinite(v, d) || !(d >= 0 && d < 1.8e19) || d != std::floor(d)) {
        return "--seed needs a whole number";
      }
      o.seed = static_cast<uint64_t>(d);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir) || o.dataDir.empty()) return "--data-dir needs a folder";
    } else if (a == "--assets") {
      if (!value(o.assets) || o.assets.empty()) return "--assets needs a folder";
    } else if (a == "--scene") {
      if (!value(o.scene) || o.scene.empty()) return "--scene needs a file";
      o.sceneGiven = true;
    } else if (a == "--set") {
      if (!value(v) || v.find('=') == std::string::npos) return "--set needs KEY=VALUE";
      o.sets.push_back(v);
    } else if (a == "--script") {
      if (!value(o.script)) return "--script needs a file";
    } else if (a == "--monkey") {
      if (!value(v) || !ParseFinite(v, d) || !(d >= 0 && d < 1.8e19) || d != std::floor(d)) {
        return "--monkey needs a whole number (the seed of its random play)";
      }
      o.monkey = static_cast<uint64_t>(d);
    } else if (a == "--monkey-record") {
      if (!value(o.monkeyRecord) || o.monkeyRecord.empty()) return "--monkey-record needs a file";
    } else if (a == "--monkey-memory") {
      if (!value(o.monkeyMemory) || o.monkeyMemory.empty()) return "--monkey-memory needs a file";
    } else if (a == "--trace") {
      if (!value(o.trace)) return "--trace needs a file";
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return "--screenshot needs a file";
    } else if (a == "--renderer") {
      if (!value(o.renderer) || (o.renderer != "software" && o.renderer != "opengl")) {
        return "--renderer needs software or opengl";
      }
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--dump-scene") {
      o.dumpScene = true;
    } else if (a == "--list-types") {
      o.listTypes = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--window") {
      int w = 0, h = 0;
      if (!value(v) || !ParseSize(v, w, h) || w < kMinWindowSide || h < kMinWindowSide ||
          w > kMaxWindowSide || h > kMaxWindowSide) {
        return "--window needs WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
               std::to_string(kMaxWindowSide);
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else {
      return "unknown option '" + Shortened(a) + "'";
    }
  }
  // These rules join several options, so they wait until all are read and the order on the command
  // line does not matter.
  if (o.monkey && !o.script.empty()) return "--monkey and --script cannot drive the pointer both";
  if ((!o.monkeyRecord.empty() || !o.monkeyMemory.empty()) && !o.monkey) {
    return "--monkey-record and --monkey-memory need --monkey";
  }
  return {};
}

// Code 3 is the answer to an exception from Run, Frame or FinishLoop. Whichever way Run ends, the
// result passes through RunMainLoop, whose second callback tears the app down and gives the exit
// code.
int App::Main(int argc, char** argv) {
  // Shared with the loop's callbacks: in the browser they run after Main has returned.
  auto app = std::make_shared<App>();
  instance_ = app.get();
  int code = 3;
  bool running = false;
  try {
    code = app->Run(argc, argv, running);
  } catch (const std::exception& e) {
    std::cerr << "farm: internal error: " << e.what() << "\n";
    code = 3;
    running = false;
  }
  // After a crash FinishLoop is skipped, since it would use the scene a frame left half done, but
  // Teardown still runs.
  auto finish = [app](bool crashed) {
    int result = 3;
    if (!crashed) {
      try {
        result = app->FinishLoop();
      } catch (const std::exception& e) {
        std::cerr << "farm: internal error: " << e.what() << "\n";
      }
    }
    app->Teardown();
    instance_ = nullptr;
    return result;
  };
  if (!running) {
    // Through the loop all the same: the browser hears the exit code from there.
    return RunMainLoop([] { return false; },
                       [app, code] {
                         app->Teardown();
                         instance_ = nullptr;
                         return code;
                       });
  }
  // Shared by both callbacks, as a local of Main could be gone by the time they run.
  auto crashed = std::make_shared<bool>(false);
  return RunMainLoop(
      [app, crashed] {
        try {
          return app->Frame();
        } catch (const std::exception& e) {
          std::cerr << "farm: internal error: " << e.what() << "\n";
          *crashed = true;
          return false;
        }
      },
      [finish, crashed] { return finish(*crashed); });
}

// The app keeps ownership of the module returned. Null when no module has the name, as well as
// before Setup has filled the list and after Teardown has cleared it.
AppModule* App::FindModule(std::string_view name) const {
  for (auto& m : modules_) {
    if (name == m->Name()) return m.get();
  }
  return nullptr;
}

// Only marks the run as ended: the current frame goes on, and Frame stops at its next check. A
// later call replaces the exit code.
void App::Quit(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
}

// In output pixels, which may outnumber the requested window size on a high-density display;
// before there is a renderer, the size from the options.
Vector2 App::WindowSize() const {
  int w = options_.windowWidth, h = options_.windowHeight;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// `running` becomes true only when the loop is ready to go; --help and --list-types return 0 with
// it false, so code 0 alone does not mean that frames will follow.
int App::Run(int argc, char** argv, bool& running) {
  running = false;
  started_ = ProcessStart();
  // Large blocks (decoded pages, textures, sound clips) come from and go back to the system
  // whole: a fixed threshold keeps the allocator from moving them into its heaps, where freed
  // pages of a screen left behind would stay in memory.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  bool help = false;
  std::string err = ParseCommandLine(argc, argv, options_, help);
  if (!err.empty()) {
    std::cerr << "farm: " << err << "\n" << UsageText();
    return 2;
  }
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (options_.listTypes) {
    ListTypes(std::cout);
    std::string error;
    if (!LoadSettings(options_, error) ||
        !CollisionLayers::LoadSettings(Settings::Instance(), &error)) {
      std::cerr << "farm: cannot show the collision layers: " << error << "\n";
      return 2;
    }
    CollisionLayers::Print(std::cout);
    return 0;
  }
  int code = Setup();
  if (code != 0) return code;
  code = StartLoop();
  running = code == 0;
  return code;
}

// Returns 0 or the exit code. A failure may return with the app half built, as Main has Teardown
// run next, so each member must be in a state Teardown can handle.
int App::Setup() {
  MainThread::MarkMainThread();
  const bool gl = options_.renderer == "opengl";
  if (options_.headless) {
    // No display: by default no GL either, as the software renderer draws the same pixels on
    // every machine, starts fast and keeps no driver in memory. The environment may choose other
    // drivers, unless --renderer does.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (options_.renderer.empty()) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    } else {
      const char* video = gl ? "offscreen" : "dummy";
      // Override priority beats an SDL_VIDEODRIVER in the environment, which a plain SDL_SetHint
      // would give way to.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, video, SDL_HINT_OVERRIDE);
      setenv("SDL_VIDEODRIVER", video, 1);
    }
  }
  if (!options_.renderer.empty()) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, options_.renderer.c_str(), SDL_HINT_OVERRIDE);
  }
  // One pointer path: touch does not also arrive as mouse events, nor mouse as touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

  if (!options_.trace.empty() && !Trace::Open(options_.trace)) {
    std::cerr << "farm: cannot write the trace file '" << Shortened(options_.trace) << "'\n";
    return 2;
  }
  if (!options_.screenshot.empty()) {
    std::string why;
    if (!PrepareOutputFile(options_.screenshot, why)) {
      std::cerr << "farm: --screenshot " << Shortened(options_.screenshot) << ": " << why << "\n";
      return 2;
    }
  }

  std::unique_ptr<ScriptRunner> script;
  // Before modules and scene exist, so that random choices made while they are set up follow the
  // seed too.
  if (options_.seed) Random::Seed(*options_.seed);

  std::string settingsError;
  if (!LoadSettings(options_, settingsError)) {
    std::cerr << "farm: " << settingsError << "\n";
    return 2;
  }

  if (!DataFolder::Set(options_.dataDir)) {
    std::cerr << "farm: cannot use the data folder '" << Shortened(options_.dataDir) << "'\n";
    return 2;
  }
  PrefStore::Instance().Open(DataFolder::Path());
  // The keys a frame changes are written together at its end (Loop).
  PrefStore::Instance().SetDeferred(true);
  Network::SetOffline(options_.offline);
  Url::SetHeadless(options_.headless);

  Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (SDL_Init(flags) != 0) {
    // Audio may be missing on a desktop without a sound device: go on without it.
    if (SDL_Init(flags & ~SDL_INIT_AUDIO) != 0) {
      std::cerr << "farm: cannot start SDL: " << SDL_GetError() << "\n";
      return 3;
    }
    LogWarning("No audio device: {0}", SDL_GetError());
  }
  Uint32 windowFlags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.headless) windowFlags |= SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!options_.headless) windowFlags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow("Farm", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.windowWidth, options_.windowHeight, windowFlags);
  if (!window_) {
    std::cerr << "farm: cannot open a window: " << SDL_GetError() << "\n";
    return 3;
  }
  auto videoDriver = [] {
    const char* name = SDL_GetCurrentVideoDriver();
    return std::string(name ? name : "no");
  };
  // Headless without --renderer means software unless SDL_RENDER_DRIVER is set in the environment,
  // in which case the flags ask for an accelerated one.
  const bool software =
      options_.renderer == "software" ||
      (options_.headless && options_.renderer.empty() && !std::getenv("SDL_RENDER_DRIVER"));
  Uint32 rflags =
      (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
  // Waiting for the display paces a windowed run; a headless one goes as fast as it can.
  if (!options_.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, rflags);
  if (!renderer_ && options_.renderer.empty()) {
    LogWarning("No accelerated renderer ({0}); drawing in software", SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  SDL_RendererInfo info{};
  if (renderer_ && !options_.renderer.empty() &&
      (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name ||
       options_.renderer != info.name)) {
    // Asked for by name: another renderer would test or show something else.
    std::cerr << "farm: --renderer " << options_.renderer << " gave "
              << (info.name ? info.name : "no renderer") << "\n";
    return 3;
  }
  if (!renderer_) {
    std::cerr << "farm: cannot create "
              << (options_.renderer.empty() ? "a" : "the " + options_.renderer)
              << " renderer on the " << videoDriver() << " video driver: " << SDL_GetError()
              << "\n";
    return 3;
  }
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) {
    drawing_ = "Drawing with the " + std::string(info.name) + " renderer on the " + videoDriver() +
               " video driver";
  }

  // All modules are in the list before the first Init, so after a failure Teardown also calls
  // Shutdown on modules whose Init failed or never ran. Shutdown must cope with that.
  for (auto& f : Factories()) modules_.push_back(f());
  // Stable, so modules of equal Order keep the order of their registration.
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](auto& a, auto& b) { return a->Order() < b->Order(); });
  for (auto& m : modules_) {
    std::string e;
    if (!m->Init(*this, e)) {
      std::cerr << "farm: " << m->Name() << ": " << e << "\n";
      // The wording picks the exit code: a message containing "cannot load" counts as a load
      // error, 2, and anything else as internal, 3. Rewording a module's message can therefore
      // change the code.
      return e.find("cannot load") != std::string::npos ? 2 : 3;
    }
  }

  scene_ = std::make_unique<Scene>();
  // Modules see the scene before the file is loaded into it, and again through SceneLoaded once
  // that is done.
  for (auto& m : modules_) {
    std::string e;
    if (!m->SceneCreated(*scene_, e)) {
      std::cerr << "farm: " << m->Name() << ": " << e << "\n";
      return 2;
    }
  }
  std::vector<LoadError> errors;
  if (!SceneLoader::LoadFile(*scene_, options_.scene, !options_.sceneGiven, errors)) {
    std::cerr << "farm: the scene cannot be loaded:\n" << SceneLoader::FormatErrors(errors);
    return 2;
  }
  for (auto& m : modules_) m->SceneLoaded(*scene_);
  return 0;
}

// Minimizing and going to the background may both report a pause, so a repeated state returns
// early and modules and scene hear each change once.
void App::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (auto& m : modules_) m->Pause(paused);
  if (scene_) scene_->SendApplicationPause(paused);
  // A paused app may be ended without further notice, so changed preferences are written now.
  if (paused) PrefStore::Instance().Flush();
}

// Each event goes to the modules as well, after the app has acted on it. A quit event does not cut
// the loop short; the rest of the queue is still delivered.
void App::PumpEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        Quit(0);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) SetPaused(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) SetPaused(false);
        break;
      default:
        break;
    }
    for (auto& m : modules_) m->HandleEvent(ev);
  }
}

// Prepares what drives the pointer and starts the scene. ParseCommandLine refuses --script
// together with --monkey, so script_ is filled by one of the two blocks or stays null.
int App::StartLoop() {
  if (!options_.script.empty()) {
    std::string why;
    auto text = ReadWholeFile(options_.script, &why);
    if (!text) {
      std::cerr << "farm: cannot read the script '" << Shortened(options_.script)
                << "': " << Shortened(why) << "\n";
      return 2;
    }
    script_ = std::make_unique<ScriptRunner>();
    std::string err;
    if (!script_->Parse(*text, options_.script, err)) {
      std::cerr << "farm: " << err << "\n";
      return 2;
    }
  }
  if (options_.monkey) {
    if (!options_.monkeyRecord.empty()) {
      std::string why;
      if (!PrepareOutputFile(options_.monkeyRecord, why)) {
        std::cerr << "farm: --monkey-record " << Shortened(options_.monkeyRecord) << ": " << why
                  << "\n";
        return 2;
      }
      record_ = std::make_unique<std::ofstream>(options_.monkeyRecord, std::ios::trunc);
      if (!*record_) {
        std::cerr << "farm: cannot write the monkey's record '" << Shortened(options_.monkeyRecord)
                  << "'\n";
        return 2;
      }
      *record_ << "# The monkey's play, seed " << *options_.monkey
               << "; replay it with --script and\n"
               << "# the same --seed, --window, --scene and --set as the run.\n";
      record_->flush();
    }
    monkey_ = std::make_unique<Monkey>(*options_.monkey);
    // A missing memory file is normal on a first run; one that exists but cannot be read or
    // understood ends the start.
    if (!options_.monkeyMemory.empty() && std::filesystem::exists(options_.monkeyMemory)) {
      std::string why;
      auto text = ReadWholeFile(options_.monkeyMemory, &why);
      if (!text || !monkey_->Remember(*text, why)) {
        std::cerr << "farm: --monkey-memory " << Shortened(options_.monkeyMemory) << ": "
                  << Shortened(why) << "\n";
        return 2;
      }
    }
    script_ = std::make_unique<ScriptRunner>();
    Monkey* m = monkey_.get();
    std::ofstream* out = record_ ? record_.get() : nullptr;
    // The runner asks for more actions through this callback. Each batch is written and flushed
    // before it is played, so the record of a run that crashes still holds the last actions handed
    // out. The captured pointers belong to members that live as long as the app.
    script_->SetSource(
        [this, m, out](std::vector<ScriptRunner::Action>& more) {
          for (Monkey::Step& step : m->Next(*this, *scene_)) {
            if (out) *out << Monkey::Line(step) << "\n";
            more.push_back(std::move(step.action));
          }
          if (out) out->flush();
        },
        "monkey");
  }
  ScriptRunner* runner = script_.get();
  // Captures the raw runner, so Teardown removes the listener before the app goes. Without a
  // script the runner is null and lines go to the trace only.
  logListener_ = AddLogListener([runner](LogLevel level, std::string_view text) {
    if (runner) runner->OnLog(std::string(text));
    Trace::Write("log", {{"level", LogLevelName(level)}, {"text", std::string(text)}});
  });

  if (!drawing_.empty()) LogInfo(drawing_);
  scene_->Go();
  // Taken after loading, so the first frame's dt does not include it.
  lastFrame_ = std::chrono::steady_clock::now();
  // Without a script there is nothing to finish, and FinishLoop must not report one.
  scriptDone_ = !script_;
  loopCode_ = 0;
  return 0;
}

// Runs one frame and returns false to end the loop. The end conditions are tested first, and quit_
// again after the events, so a close request stops the run before another scene frame.
bool App::Frame() {
  using Clock = std::chrono::steady_clock;
  if (quit_) return false;
  if (options_.frames && static_cast<long>(Time::FrameCount()) >= *options_.frames) return false;
  // The slack absorbs rounding in the clock: with --seconds 1 a reading of 0.9999999999 already
  // ends the run instead of adding one more frame.
  if (options_.seconds && Time::RealtimeSinceStartup() >= *options_.seconds - 1e-9) return false;
  PumpEvents();
  if (quit_) return false;
  double dt;
  if (options_.headless) {
    // The clock waits for requests and decodes a routine awaits, so runs are reproducible.
    auto waitStart = Clock::now();
    // The step below stays the same however long this takes. A wait that passes the limit is
    // abandoned, and the frame runs without the result.
    while (RoutineScheduler::Instance().HasExternalWaits() &&
           std::chrono::duration<double>(Clock::now() - waitStart).count() < kExternalWaitLimit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dt = options_.step;
  } else {
    auto now = Clock::now();
    dt = std::chrono::duration<double>(now - lastFrame_).count();
    // Updated even while paused, so the first frame after a pause does not get the whole pause as
    // its dt.
    lastFrame_ = now;
    if (paused_) {
      IdleWait();
      return true;
    }
  }
  Time::BeginFrame(dt);
  // Acts before the scene runs, so its input belongs to this frame. When it fails, quits or
  // finishes, this frame's RunFrame is not reached.
  if (script_ && !scriptDone_) {
    auto status = script_->Step(*this, *scene_);
    if (status == ScriptRunner::Status::Failed) {
      std::cerr << "farm: script failed: " << script_->Failure() << "\n";
      LogError("Script failed: {0}", script_->Failure());
      loopCode_ = 1;
      return false;
    }
    if (status == ScriptRunner::Status::Quit || status == ScriptRunner::Status::Finished) {
      scriptDone_ = true;
      return false;
    }
  }
  // The last frame's changes are on disk before this frame's input.
  PrefStore::Instance().WaitForWrites();
  // The traced work time covers the scene and the commit, not the script or the wait for writes.
  auto frameStart = Clock::now();
  scene_->RunFrame();
  PrefStore::Instance().Commit();
  if (Trace::IsOpen()) TraceFrame(dt, Clock::now() - frameStart);
  return true;
}

// Quit's code replaces the loop's; then an unfinished script turns 0 into 1 and a failed
// screenshot turns 0 into 3, while a code already set stays. An unfinished script and a failed
// screenshot together thus give 1. Must run before Teardown, as it uses the scene.
int App::FinishLoop() {
  int code = loopCode_;
  if (quit_) code = exitCode_;
  // The monkey plays until the run ends; its record says what it tapped last if the game quit.
  if (monkey_) {
    scriptDone_ = true;
    if (quit_) {
      monkey_->Quitting();
      if (record_ && !monkey_->LastPressed().empty()) {
        *record_ << "# quit after: " << monkey_->LastPressed() << "\n";
      }
    }
    if (!options_.monkeyMemory.empty()) {
      // Whole or not at all: a temp file renamed over the old one.
      const std::string temp = options_.monkeyMemory + ".tmp";
      std::ofstream(temp, std::ios::trunc) << monkey_->Memory() << "\n";
      std::error_code ec;
      std::filesystem::rename(temp, options_.monkeyMemory, ec);
      if (ec) std::cerr << "farm: cannot write the monkey's memory: " << ec.message() << "\n";
    }
  }
  if (code == 0 && !scriptDone_) {
    std::cerr << "farm: the script had not finished when the run ended\n";
    code = 1;
  }
  if (!options_.screenshot.empty()) {
    std::string err;
    if (!hooks_.screenshot || !hooks_.screenshot(options_.screenshot, err)) {
      std::cerr << "farm: screenshot failed: " << (err.empty() ? "not available" : err) << "\n";
      if (code == 0) code = 3;
    }
  }
  if (options_.dumpScene) {
    DumpScene(*scene_, std::cout, hooks_.worldToWindow);
  }
  // Last, so the screenshot and the dump show the scene as the final frame left it.
  scene_->SendApplicationQuit();
  return code;
}

// Called only with an open trace. The startup record is written once, ahead of the first frame's
// own; a dt of 0.02 s is written as 20 ms.
void App::TraceFrame(double dt, std::chrono::steady_clock::duration work) {
  using Ms = std::chrono::duration<double, std::milli>;
  if (!startupTraced_) {
    // Process start to the end of the first drawn frame.
    startupTraced_ = true;
    Trace::Write("startup", {{"ms", Ms(std::chrono::steady_clock::now() - started_).count()}});
  }
  Trace::Write("frame", {{"dt_ms", dt * 1000.0}, {"work_ms", Ms(work).count()}});
}

// Copes with a start that stopped early, hence the null tests. Modules hear SceneDestroying while
// the scene is whole, and shut down in reverse order before the renderer and window they may use
// are destroyed.
void App::Teardown() {
  if (logListener_) RemoveLogListener(logListener_);
  logListener_ = 0;
  if (scene_) {
    for (auto& m : modules_) m->SceneDestroying(*scene_);
  }
  scene_.reset();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) (*it)->Shutdown();
  modules_.clear();
  PrefStore& prefs = PrefStore::Instance();
  // After the modules, so preferences they change in Shutdown are written and counted in the stats
  // below.
  prefs.Flush();
  if (Trace::IsOpen()) {
    PrefStore::WriteStats w = prefs.Stats();
    Trace::Write(
        "prefs_total",
        {{"writes", w.writes}, {"keys", w.keys}, {"write_ms", w.writeMs}, {"main_ms", w.callerMs}});
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
  Trace::Close();
}

}  // namespace platform
