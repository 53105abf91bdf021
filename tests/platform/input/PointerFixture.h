#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/PointerInput.h"
#include "platform/input/UiHitTarget.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace platform::testing {

// Pointer handlers that write "<object>:<event>" to a shared log; drag and drop also write the
// position (bottom-left pixels), a drop the dragged object ("Zone:drop Item@x,y").
class Recorder : public Component {
 public:
  std::vector<std::string>* Log = nullptr;
  std::vector<PointerEventData>* Records = nullptr;

 protected:
  void Write(const char* what, const PointerEventData& d, bool withPosition = false) {
    std::string line = Owner().Name + ":" + what;
    if (auto* dragged = d.PointerDrag.Get(); dragged && std::string(what) == "drop") {
      line += " " + dragged->Name;
    }
    if (withPosition) {
      line += "@" + std::to_string(static_cast<int>(d.Position.x)) + "," +
              std::to_string(static_cast<int>(d.Position.y));
    }
    if (Log) Log->push_back(line);
    if (Records) Records->push_back(d);
  }
};

class AllEvents : public Recorder,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IDropHandler {
 public:
  void OnPointerDown(PointerEventData& d) override { Write("down", d); }
  void OnPointerUp(PointerEventData& d) override { Write("up", d); }
  void OnPointerClick(PointerEventData& d) override { Write("click", d); }
  void OnBeginDrag(PointerEventData& d) override { Write("begin", d, true); }
  void OnDrag(PointerEventData& d) override { Write("drag", d, true); }
  void OnEndDrag(PointerEventData& d) override { Write("end", d, true); }
  void OnDrop(PointerEventData& d) override { Write("drop", d); }
};

class ClickOnly : public Recorder, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData& d) override { Write("click", d); }
};

class DropOnly : public Recorder, public IDropHandler {
 public:
  void OnDrop(PointerEventData& d) override { Write("drop", d); }
};

// A UI rectangle in window pixels (top-left origin).
class TestUi : public Component, public UiHitTarget {
 public:
  float X = 0, Y = 0, W = 0, H = 0;
  DrawKey Key;
  bool HitTest(Vector2 p) const override {
    return p.x >= X && p.x <= X + W && p.y >= Y && p.y <= Y + H;
  }
  DrawKey HitOrder() const override { return Key; }
};

// A live scene on a 1920x1080 screen whose camera shows 540 pixels per world unit, with the
// world origin at the screen centre, and the game's settings. The pointer and trigger world run
// in each frame.
class PointerFixture : public EngineFixture {
 protected:
  void SetUp() override {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    ASSERT_TRUE(Settings::Instance().Load(&error)) << error;
    PointerInput::Install(scene());
    Physics2D::Install(scene());
    GoLive();
    camera = scene().CreateObject("Camera")->AddComponent<Camera>();
  }

  // Window pixels (top-left origin) of a world point.
  Vector2 Px(float x, float y) const { return camera->WorldToWindowPixels({x, y, 0}); }

  // An object with a box collider of `size` world units at (x, y, z), and handler T if given.
  template <typename T = void>
  GameObject* Thing(const std::string& name, float x, float y, float z = 0, float size = 0.4f,
                    GameObject* parent = nullptr) {
    GameObject* g = scene().CreateObject(name, parent);
    g->GetTransform().SetPosition({x, y, z});
    if (size > 0) g->AddComponent<BoxCollider2D>()->Size = {size, size};
    if constexpr (!std::is_void_v<T>) Handler<T>(*g);
    return g;
  }
  template <typename T>
  T* Handler(GameObject& g) {
    T* t = g.AddComponent<T>();
    t->Log = &log;
    t->Records = &records;
    return t;
  }

  Camera* camera = nullptr;
  std::vector<std::string> log;
  std::vector<PointerEventData> records;
};

}  // namespace platform::testing
