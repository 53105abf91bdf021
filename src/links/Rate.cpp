/*
 * Handles taps on two link buttons: both ignore a tap while input is blocked, play a sound and run
 * the shared press feedback. The rate tap then goes on to build the store link, while the other
 * button's tap ends with the feedback. Both links leave through ParentalGate::Ask, which is given
 * the opening as a callback, and an empty link stops before the gate.
 */
#include "links/Rate.h"

#include "links/StoreLink.h"
#include "parents/ParentalGate.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(Rate);
FARM_REGISTER_COMPONENT(OpenURL);

namespace {

// Both buttons' press feedback.
Routine Press(Transform& transform) {
  transform.SetLocalScale({PressScale, PressScale, 1});
  co_await Seconds(PressSeconds);
  transform.SetLocalScale({1, 1, 1});
}

}  // namespace

void Rate::Describe(Schema<Rate>& s) {
  s.Method("RateUs", &Rate::RateUs).Method("RateApp", &Rate::RateApp);
}

void Rate::RateUs() {
  if (GeneralSettings::IsBlockInput) return;
  GameManager::Instance().PlayUiSound("RateButton");
  StartRoutine(Click());
}

Routine Rate::Click() {
  Routine press = Press(GetTransform());
  // Waits for the feedback to finish, so the store link is requested about 0.13 seconds after the
  // tap.
  co_await std::move(press);
  RateApp();
}

void Rate::RateApp() {
  std::string link = StorePageLink();
  if (link.empty()) return;
  ParentalGate::Ask(
      "rate", [link] { Url::Open(link); }, Handle<GameObject>(GetGameObject()));
}

void OpenURL::Describe(Schema<OpenURL>& s) {
  s.Method("Open", &OpenURL::Open).Method("OpenSite", &OpenURL::OpenSite);
}

void OpenURL::Open() {
  if (GeneralSettings::IsBlockInput) return;
  GameManager::Instance().PlayUiSound("WebSiteButton");
  StartRoutine(Press(GetTransform()));
}

void OpenURL::OpenSite() {
  std::string url = platform::Settings::Instance().GetString("links.webSiteUrl");
  if (url.empty()) return;
  std::string why;
  // Checked before the gate, so a refused address logs its reason and no grown-up is asked for
  // nothing.
  if (!Url::IsAllowed(url, &why)) {
    LogWarning("links.webSiteUrl is not opened: {0}", why);
    return;
  }
  ParentalGate::Ask(
      "web site", [url] { Url::Open(url); }, Handle<GameObject>(GetGameObject()));
}

}  // namespace farm
