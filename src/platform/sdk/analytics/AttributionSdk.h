#pragma once
#include <string>

#include "platform/sdk/Audience.h"

namespace platform {

// Which store the app was installed from, as the attribution SDK reports it.
enum class AppStoreType { Unspecified, Android };

// "Unspecified", "Android".
const char* AppStoreTypeName(AppStoreType type);

// The attribution SDK's client for one app: install and session tracking by connects.
class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  virtual void SetAppStoreType(AppStoreType type) = 0;
  // Who the app's users are: while child-directed no advertising identifier is collected. Set
  // before Connect.
  virtual void SetAudience(const Audience& audience) = 0;
  virtual void Connect() = 0;
};

// The attribution SDK. The calls carry no device or user identifier.
class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  // The client for the app's API key (a build setting); the same client for the same key.
  virtual AttributionClient& GetInstance(const std::string& apiKey) = 0;

  // The SDK in use: the one installed with SetInstance, else the local stand-in.
  static AttributionSdk& Instance();
  // Not owned; nullptr goes back to the local stand-in.
  static void SetInstance(AttributionSdk* sdk);
};

}  // namespace platform
