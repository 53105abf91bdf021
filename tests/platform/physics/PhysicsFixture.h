#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace platform::testing {

// Writes every trigger event it gets as "<self><sign><other>", sign + begin, = stay, - end; an
// end also names the other side's tag as "<self>-<other>:<tag>" when `withTag` is set.
class TriggerLog : public Component {
 public:
  std::vector<std::string>* Log = nullptr;
  std::string Label;
  bool WithTag = false;

  void OnTriggerEnter2D(Collider2D& other) override { Write("+", other); }
  void OnTriggerStay2D(Collider2D& other) override { Write("=", other); }
  void OnTriggerExit2D(Collider2D& other) override {
    Write("-", other, WithTag ? ":" + other.Owner().Tag : "");
  }

 private:
  void Write(const char* sign, Collider2D& other, const std::string& extra = "") {
    std::string self = Label.empty() ? Owner().Name : Label;
    Log->push_back(self + sign + other.Owner().Name + extra);
  }
};

// A live scene that steps its trigger world once a frame.
class PhysicsFixture : public EngineFixture {
 protected:
  void SetUp() override {
    Physics2D::Install(scene());
    GoLive();
  }

  // Whatever the next frame logs.
  std::vector<std::string> NextFrame() {
    log.clear();
    Frame();
    return log;
  }

  template <typename C = BoxCollider2D>
  C* Body(const std::string& name, Vector2 at, bool trigger = true, GameObject* parent = nullptr) {
    GameObject* g = scene().CreateObject(name, parent);
    g->GetTransform().SetPosition({at.x, at.y, 0});
    C* c = g->AddComponent<C>();
    c->IsTrigger = trigger;
    TriggerLog* t = g->AddComponent<TriggerLog>();
    t->Log = &log;
    return c;
  }

  std::vector<std::string> log;
};

}  // namespace platform::testing
