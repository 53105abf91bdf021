// What the browser test reads from the running game (the test page only): where an object is on
// the page, whether it is active, a preference, and requests through the engine's HTTP client.
// Each answer is JSON; places are in page (CSS) pixels from the top left of the page, so the test
// can send touch events there.
#ifdef FARM_WEB_TEST_HOOKS

#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/app/App.h"
#include "platform/app/ScriptRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/net/Http.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderable.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/UiRect.h"

namespace platform {
namespace {

// The canvas's place on the page and its drawing pixels per page pixel.
struct CanvasPlace {
  double left = 0, top = 0, scaleX = 1, scaleY = 1;
};

CanvasPlace Place() {
  CanvasPlace p;
  p.left = EM_ASM_DOUBLE({ return Module["canvas"].getBoundingClientRect().left; });
  p.top = EM_ASM_DOUBLE({ return Module["canvas"].getBoundingClientRect().top; });
  p.scaleX = EM_ASM_DOUBLE({
    var c = Module["canvas"];
    return c.getBoundingClientRect().width / Math.max(1, c.width);
  });
  p.scaleY = EM_ASM_DOUBLE({
    var c = Module["canvas"];
    return c.getBoundingClientRect().height / Math.max(1, c.height);
  });
  return p;
}

// The object's rectangle in window pixels (top-left origin): a UI rectangle as drawn, a
// collider's or a drawn thing's bounds, else a point where play scripts aim.
bool WindowRect(App& app, const GameObject& object, float& x0, float& y0, float& x1, float& y1) {
  if (const UiRect* rect = object.GetComponent<UiRect>()) {
    SDL_FRect r = rect->WindowRect();
    x0 = r.x;
    y0 = r.y;
    x1 = r.x + r.w;
    y1 = r.y + r.h;
    return true;
  }
  const Camera* camera = Camera::Main();
  Vector2 min, max;
  bool bounded = false;
  if (const Collider2D* collider = object.GetComponent<Collider2D>()) {
    Aabb2 b = collider->Bounds();
    min = b.Min;
    max = b.Max;
    bounded = true;
  } else if (const Renderable* drawn = object.GetComponent<Renderable>()) {
    bounded = drawn->WorldBounds(min, max);
  }
  if (camera && bounded) {
    float z = object.GetTransform().Position().z;
    Vector2 a = camera->WorldToWindowPixels({min.x, min.y, z});
    Vector2 b = camera->WorldToWindowPixels({max.x, max.y, z});
    x0 = std::min(a.x, b.x);
    x1 = std::max(a.x, b.x);
    y0 = std::min(a.y, b.y);
    y1 = std::max(a.y, b.y);
    return true;
  }
  Vector2 p;
  if (!app.GetHooks().objectToWindow || !app.GetHooks().objectToWindow(object, p)) return false;
  x0 = x1 = p.x;
  y0 = y1 = p.y;
  return true;
}

// Page pixels of the object, with its centre where a play script would aim.
nlohmann::json Describe(App& app, const GameObject& object, const CanvasPlace& place) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!WindowRect(app, object, x0, y0, x1, y1)) return nullptr;
  Vector2 aim{(x0 + x1) / 2, (y0 + y1) / 2};
  if (app.GetHooks().objectToWindow) app.GetHooks().objectToWindow(object, aim);
  auto px = [&](double v) { return place.left + v * place.scaleX; };
  auto py = [&](double v) { return place.top + v * place.scaleY; };
  return {{"path", object.Path()},
          {"x", px(x0)},
          {"y", py(y0)},
          {"width", (x1 - x0) * place.scaleX},
          {"height", (y1 - y0) * place.scaleY},
          {"centerX", px(aim.x)},
          {"centerY", py(aim.y)}};
}

std::string& Answer() {
  static std::string answer;
  return answer;
}

std::map<int, HttpRequest>& Requests() {
  static std::map<int, HttpRequest> requests;
  return requests;
}

const char* Reply(const nlohmann::json& value) {
  Answer() = value.dump();
  return Answer().c_str();
}

}  // namespace
}  // namespace platform

extern "C" {

// Every active object whose path matches `pattern` (a path, '*' for any one name), in the order
// the scene holds them: [{"path", "x", "y", "width", "height", "centerX", "centerY"}].
EMSCRIPTEN_KEEPALIVE const char* farm_test_rects(const char* pattern) {
  using namespace platform;
  App* app = App::Instance();
  nlohmann::json out = nlohmann::json::array();
  if (!app || !app->CurrentScene()) return Reply(out);
  std::string wanted = pattern ? pattern : "";
  CanvasPlace place = Place();
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.ActiveInHierarchy()) return;
    if (ScriptRunner::MatchPattern(wanted, o.Path())) {
      nlohmann::json d = Describe(*app, o, place);
      if (!d.is_null()) out.push_back(std::move(d));
    }
    for (auto& c : o.Children()) walk(*c);
  };
  for (auto& root : app->CurrentScene()->Roots()) walk(*root);
  return Reply(out);
}

// "active", "inactive" or "missing".
EMSCRIPTEN_KEEPALIVE const char* farm_test_state(const char* path) {
  using namespace platform;
  App* app = App::Instance();
  GameObject* g =
      app && app->CurrentScene() ? app->CurrentScene()->Find(path ? path : "") : nullptr;
  if (!g) return Reply("missing");
  return Reply(g->ActiveInHierarchy() ? "active" : "inactive");
}

// An integer preference, or null when it is not set.
EMSCRIPTEN_KEEPALIVE const char* farm_test_pref(const char* key) {
  using namespace platform;
  std::string k = key ? key : "";
  PrefStore& prefs = PrefStore::Instance();
  if (!prefs.HasKey(k)) return Reply(nullptr);
  return Reply(prefs.GetInt(k));
}

// Starts a GET through the engine's HTTP client (at most `maxBytes` of body when not negative);
// returns its number for farm_test_http_result.
EMSCRIPTEN_KEEPALIVE int farm_test_http_get(const char* url, int maxBytes) {
  using namespace platform;
  static int next = 0;
  std::string u = url ? url : "";
  Requests()[++next] = maxBytes < 0 ? Http::Get(u) : Http::Get(u, maxBytes);
  return next;
}

// null while the request runs, then {"status", "networkError", "httpError", "error", "size"}.
EMSCRIPTEN_KEEPALIVE const char* farm_test_http_result(int id) {
  using namespace platform;
  auto it = Requests().find(id);
  if (it == Requests().end()) return Reply("no such request");
  const HttpRequest& r = it->second;
  if (!r.IsDone()) return Reply(nullptr);
  nlohmann::json out = {{"status", r.Status()},
                        {"networkError", r.IsNetworkError()},
                        {"httpError", r.IsHttpError()},
                        {"error", r.Error()},
                        {"size", r.Text().size()}};
  Requests().erase(it);
  return Reply(out);
}
}

#endif  // FARM_WEB_TEST_HOOKS
