#pragma once
#include "shell/Common.h"

namespace farm {

// The rate button: opens the game's page in the store so that it can be rated.
class Rate : public Component {
 public:
  // Bound to the button: "RateButton", the press feedback, then the store page. Ignored while
  // input is blocked.
  void RateUs();
  // Opens the store page (links.applicationId) through the grown-up's gate: the store app on
  // Android, its web page elsewhere.
  void RateApp();

  static void Describe(Schema<Rate>& s);

 private:
  Routine Click();
};

// The web-site button: plays its sound and the press feedback and opens nothing.
class OpenURL : public Component {
 public:
  // Bound to the button. Ignored while input is blocked.
  void Open();
  // Opens links.webSiteUrl through the grown-up's gate when it is set; bound to nothing by
  // default.
  void OpenSite();

  static void Describe(Schema<OpenURL>& s);
};

// Both buttons' press feedback: their object shrinks to this scale for PressSeconds, then
// springs back to (1, 1, 1).
inline constexpr float PressScale = 0.92f;
inline constexpr float PressSeconds = 0.13f;

}  // namespace farm
