#include "links/Rate.h"

#include "links/StoreLink.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(Rate);
FARM_REGISTER_COMPONENT(OpenURL);

void Rate::Describe(Schema<Rate>& s) {
  s.Method("RateUs", &Rate::RateUs).Method("RateApp", &Rate::RateApp);
}

void Rate::RateUs() {
  if (GeneralSettings::IsBlockInput) return;
  GameManager::Instance().PlayUiSound("RateButton");
  StartRoutine(Click());
}

Routine Rate::Click() {
  GetTransform().SetLocalScale({PressScale, PressScale, 1});
  co_await Seconds(PressSeconds);
  GetTransform().SetLocalScale({1, 1, 1});
  RateApp();
}

void Rate::RateApp() {
  std::string link = StorePageLink();
  if (!link.empty()) Url::Open(link);
}

void OpenURL::Describe(Schema<OpenURL>& s) {
  s.Method("Open", &OpenURL::Open).Method("OpenSite", &OpenURL::OpenSite);
}

void OpenURL::Open() {
  if (GeneralSettings::IsBlockInput) return;
  GameManager::Instance().PlayUiSound("WebSiteButton");
  StartRoutine(Click());
}

Routine OpenURL::Click() {
  GetTransform().SetLocalScale({PressScale, PressScale, 1});
  co_await Seconds(PressSeconds);
  GetTransform().SetLocalScale({1, 1, 1});
}

void OpenURL::OpenSite() {
  std::string url = platform::Settings::Instance().GetString("links.webSiteUrl");
  if (!url.empty()) Url::Open(url);
}

}  // namespace farm
