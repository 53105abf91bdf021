/*
 * Builds a whole gate from the root object down and fills its handles on the way, so tests can ask
 * and answer without loading the scene file. The scene owns the objects; the caller gets a plain
 * pointer that is good only while the gate's object exists.
 */
#pragma once
#include <string>
#include <vector>

#include "parents/ParentalGate.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace farm::testing {

// A grown-up's gate built in code, as scenes/parents/parents.json wires it: Gate with a View
// (inactive) holding the Panel, the two terms and four answer keys at x -345, -115, 115, 345.
inline ParentalGate* MakeGate(platform::Scene& scene, const std::string& name = "Gate") {
  using platform::GameObject;
  GameObject* root = scene.CreateObject(name);
  auto* gate = root->AddComponent<ParentalGate>();
  GameObject* view = scene.CreateObject("View", root);
  // Hidden from the start, so the gate begins closed.
  view->SetActive(false);
  GameObject* panel = scene.CreateObject("Panel", view);
  auto text = [&](const std::string& n, GameObject* parent) {
    return scene.CreateObject(n, parent)->AddComponent<platform::UiText>();
  };
  gate->View = Handle<GameObject>(view);
  gate->Panel = Handle<GameObject>(panel);
  gate->FirstNumber = Handle<platform::UiText>(text("First", panel));
  gate->SecondNumber = Handle<platform::UiText>(text("Second", panel));
  GameObject* answers = scene.CreateObject("Answers", panel);
  const char* names[] = {"Right", "Wrong1", "Wrong2", "Wrong3"};
  const float xs[] = {-345, -115, 115, 345};
  for (int i = 0; i < 4; ++i) {
    // Key 0 is the right one, at -345; keys 1 to 3 become WrongAnswers[0] to [2], at -115, 115 and
    // 345.
    GameObject* key = scene.CreateObject(names[i], answers);
    key->AddComponent<platform::UiRect>()->AnchoredPosition = {xs[i], -165};
    text("Digit", key);
    if (i == 0) {
      gate->RightAnswer = Handle<GameObject>(key);
    } else {
      gate->WrongAnswers.push_back(Handle<GameObject>(key));
    }
  }
  return gate;
}

}  // namespace farm::testing
