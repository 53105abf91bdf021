#pragma once
#include <string>
#include <string_view>

namespace farm {

// Whether `id` is an application id of the Android store: two or more dot-separated parts, each
// a letter followed by letters, digits or underscores ("com.example.farm").
bool IsApplicationId(std::string_view id);

// The link to the app's store page: "market://details?id=<id>" for the store app, or
// `webPagePrefix` + id (the store's web page, links.storeWebUrl) where there is no store app.
// Empty when `id` is not an application id.
std::string StoreLink(std::string_view id, bool storeApp, std::string_view webPagePrefix);

// The store page of this app (links.applicationId) for this platform: the store app on Android,
// the web page elsewhere. Empty, with a warning, when the setting holds no application id.
std::string StorePageLink();

}  // namespace farm
