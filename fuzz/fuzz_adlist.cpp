// The cross-promotion ad list as a server sends it, and the type of a downloaded file: any body
// is read (within the limits) or refused with a reason.
#include "FuzzSupport.h"
#include "crosspromo/AdRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  std::string body = farm::fuzz::Text(data, size);
  farm::AdListLimits limits;
  limits.maxAds = 20;
  limits.maxSkippedNamed = 5;
  farm::AdListRead read;
  std::string error;
  if (farm::AdDtosWrapper::ReadListBody(body, limits, read, &error)) {
    if (read.ads.size() > limits.maxAds) farm::fuzz::Broken("at most maxAds ads");
    if (read.skipped.size() > limits.maxSkippedNamed) farm::fuzz::Broken("few reasons kept");
    if (read.skipped.size() > read.skippedCount) farm::fuzz::Broken("reasons are counted");
  } else if (error.empty()) {
    farm::fuzz::Broken("a refused list says why");
  }
  (void)farm::AdData::TypeOf(body);
  return 0;
}
