#include "crosspromo/Crossp.h"

#include <stdexcept>

#include "platform/app/Network.h"
#include "platform/app/Url.h"
#include "platform/core/TypeRegistry.h"
#include "platform/image/ImageDecoder.h"
#include "platform/net/Http.h"
#include "platform/store/DataFolder.h"
#include "platform/store/Printable.h"

namespace farm {

FARM_REGISTER_COMPONENT(Crossp);

namespace {

const char* kWrongType = "Incorrect AvailableAd FileType.";

bool Failed(const HttpRequest& request) {
  return request.IsNetworkError() || request.IsHttpError();
}

// Links a child's tap may open.
bool IsOpenableLink(const std::string& url) {
  std::string scheme = Url::Scheme(url);
  return scheme == "http" || scheme == "https" || scheme == "market";
}

}  // namespace

void Crossp::Describe(Schema<Crossp>& s) { (void)s; }

void Crossp::SetSettings(CrosspSettings settings) {
  settings_ = std::move(settings);
  settingsGiven_ = true;
}

void Crossp::Awake() {
  if (!settingsGiven_) settings_ = CrosspSettings::FromSettings();
  if (!settings_.IsConfigured()) {
    state_ = State::Failed;
    LogInfo(
        "Crossp is not configured (crossp.serverURL and crossp.externalId name no server and "
        "project): no cross-promotion in this run.");
    return;
  }
  StartRoutine(Initialize());
}

std::string Crossp::ListUrl() const {
  return Http::BuildUrl(settings_.ServerURL(),
                        {"ads-management", "projects", settings_.ExternalId(), "ads"},
                        {{"api-version", settings_.ApiVersion()}});
}

std::string Crossp::FileUrl(const AdDto& ad) const {
  return Http::BuildUrl(settings_.ServerURL(),
                        {"files-management", "files", ad.fileExternalId, "raw"},
                        {{"api-version", settings_.ApiVersion()}});
}

std::string Crossp::ReportUrl(const AdDto& ad, ReportKind kind) const {
  return Http::BuildUrl(settings_.ServerURL(),
                        {"ads-management", "projects", ad.projectExternalId, "ads", ad.externalId,
                         kind == ReportKind::Show ? "show" : "clicks"},
                        {{"api-version", settings_.ApiVersion()}});
}

Routine Crossp::Initialize() {
  if (!Network::IsReachable()) {
    OnFailed("No internet connection.");
    co_return;
  }
  std::optional<std::vector<AdDto>> list;
  Routine fetch = FetchList(list);
  co_await std::move(fetch);
  if (!list || list->empty()) {
    OnFailed("Available ads are null or empty.");
    co_return;
  }
  std::vector<std::shared_ptr<const AdData>> ready;
  for (const AdDto& ad : *list) {
    std::optional<std::string> data;
    Routine download = DownloadFile(ad, data);
    co_await std::move(download);
    if (!data) continue;
    std::optional<AdData::FileType> type = AdData::TypeOf(*data);
    if (!type) {
      LogWarning("Crossp: ad {0} is left out: its file ({1} bytes) is not a PNG, JPEG or MP4 file",
                 Printable(ad.externalId), data->size());
      continue;
    }
    ready.push_back(std::make_shared<const AdData>(ad, std::move(*data), *type));
  }
  if (ready.empty()) {
    OnFailed("Available ads exist but ad data cannot be loaded.");
    co_return;
  }
  OnInitialized(std::move(ready));
}

Routine Crossp::FetchList(std::optional<std::vector<AdDto>>& ads) {
  std::string url = ListUrl();
  HttpRequest request = Http::Get(url);
  co_await request.Wait();
  if (Failed(request)) {
    OnFailed(Format("Request error when trying to get ads from {0}. Response code: {1}. Error: {2}",
                    Printable(url), request.Status(), Printable(request.Error())));
    co_return;
  }
  AdDtosWrapper wrapper;
  std::string error;
  std::vector<std::string> skipped;
  if (!AdDtosWrapper::FromListBody(request.Text(), wrapper, &error, &skipped)) {
    OnFailed(Format("The ad list from {0} is not a JSON array of ads: {1}", Printable(url), error));
    co_return;
  }
  for (const std::string& why : skipped) {
    LogWarning("Crossp: an entry of the ad list from {0} is left out: {1}", Printable(url), why);
  }
  ads = std::move(wrapper.ads);
}

Routine Crossp::DownloadFile(const AdDto& ad, std::optional<std::string>& data) {
  if (!Network::IsReachable()) co_return;
  std::string url = FileUrl(ad);
  HttpRequest request = Http::Get(url);
  co_await request.Wait();
  if (Failed(request)) {
    LogError(
        "Request error when trying to download file data from {0}. File external id: {1}. "
        "Response code: {2}. Error: {3}",
        Printable(url), Printable(ad.fileExternalId), request.Status(), Printable(request.Error()));
    co_return;
  }
  data = request.TakeBody();
}

Routine Crossp::Report(AdDto ad, ReportKind kind) {
  if (!Network::IsReachable()) co_return;
  std::string url = ReportUrl(ad, kind);
  HttpRequest request = Http::Post(url);
  co_await request.Wait();
  const char* what = kind == ReportKind::Show ? "show" : "click";
  if (Failed(request)) {
    LogError(
        "Request error when trying to report an ad {0}. Url: {1}. Ad external id: {2}. Response "
        "code: {3}. Error: {4}",
        what, Printable(url), Printable(ad.externalId), request.Status(),
        Printable(request.Error()));
    co_return;
  }
  LogInfo("Ad {0} report completed with response code: {1}", what, request.Status());
}

void Crossp::OnInitialized(std::vector<std::shared_ptr<const AdData>> ads) {
  size_t count = ads.size();
  availableAds_ = std::move(ads);
  state_ = State::Ready;
  LogInfo("Crossp initialized. Project external id: {0}. Available ads count: {1}.",
          Printable(settings_.ExternalId()), count);
}

void Crossp::OnFailed(const std::string& message) {
  state_ = State::Failed;
  LogError("Crossp initialization failed. Error: {0}", message);
}

std::shared_ptr<const AdData> Crossp::GetRandomAvailableAd() {
  if (!IsReady()) throw std::logic_error("No ads available");
  const auto& ads = *availableAds_;
  std::shared_ptr<const AdData> ad = ads[Random::Range(0, static_cast<int>(ads.size()))];
  StartRoutine(Report(ad->Ad(), ReportKind::Show));
  return ad;
}

void Crossp::OpenAdUrl(const AdData* availableAd) {
  if (!availableAd) return;
  const AdDto& ad = availableAd->Ad();
  if (!IsOpenableLink(ad.url)) {
    LogWarning(
        "Crossp: the link of ad {0} is not opened (only http, https and market links are): "
        "\"{1}\"",
        Printable(ad.externalId), Printable(ad.url));
    return;
  }
  if (!Url::Open(ad.url)) return;  // refused and logged
  StartRoutine(Report(ad, ReportKind::Click));
}

std::unique_ptr<RenderTexture> Crossp::GetTexture2DFrom(const AdData& availableAd) {
  if (availableAd.Type() != AdData::FileType::Image) throw std::invalid_argument(kWrongType);
  std::string error;
  SurfacePtr surface = ImageDecoder::Decode(availableAd.FileData(), &error);
  if (!surface) {
    LogError("Crossp: the picture of ad {0} cannot be decoded: {1}",
             Printable(availableAd.Ad().externalId), error);
    return nullptr;
  }
  auto texture = std::make_unique<RenderTexture>();
  if (!texture->Create(surface->w, surface->h) ||
      !texture->UploadRgba(surface->pixels, surface->pitch)) {
    LogError("Crossp: no texture for the picture of ad {0}",
             Printable(availableAd.Ad().externalId));
    return nullptr;
  }
  return texture;
}

AdSprite Crossp::GetSpriteFrom(const AdData& availableAd) {
  AdSprite sprite;
  std::unique_ptr<RenderTexture> texture = GetTexture2DFrom(availableAd);
  if (!texture) return sprite;
  sprite.size = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  sprite.texture = std::move(texture);
  return sprite;
}

std::string Crossp::GetVideoFilePathFrom(const AdData& availableAd) {
  if (availableAd.Type() != AdData::FileType::Video) throw std::invalid_argument(kWrongType);
  if (!DataFolder::WriteFileAtomic(VideoFileName, availableAd.FileData())) return {};  // logged
  return DataFolder::FilePath(VideoFileName);
}

}  // namespace farm
