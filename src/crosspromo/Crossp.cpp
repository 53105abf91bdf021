/*
 * Fetches the project's ad list, downloads the media its ads name, then hands out random ads and
 * turns their media into textures or a clip file. Awake starts the Initialize routine, which
 * awaits FetchList, then DownloadFile at most once per distinct file, and ends in OnInitialized or
 * OnFailed. Only OnInitialized fills availableAds_, so IsReady stays false during start-up and
 * after a failure. The list is parsed on a separate thread when one can be started, and FetchList
 * resumes once the job's flag is set. Shows and clicks go out through Report routines that no
 * caller waits for.
 */
#include "crosspromo/Crossp.h"

#include <atomic>
#include <map>
#include <stdexcept>
#include <system_error>
#include <thread>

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

// At most this many left-out list entries are named in the log.
constexpr size_t kSkippedNamed = 5;

// A list body read on a thread of its own, so that a huge list never stalls a frame.
struct ListJob {
  // Stored last with release order and loaded with acquire order in FetchList, so once it reads
  // true there, the thread's writes to `ok`, `read` and `error` are visible without a lock. Those
  // fields must not be touched from outside while it is still false.
  std::atomic<bool> done{false};
  std::string body;
  AdListLimits limits;
  AdListRead read;
  bool ok = false;
  std::string error;

  void Run() {
    // An exception that left a thread's function would terminate the whole program, so it is
    // turned into an ordinary failed read with a message.
    try {
      ok = AdDtosWrapper::ReadListBody(body, limits, read, &error);
    } catch (const std::exception& e) {
      ok = false;
      error = std::string("it cannot be read: ") + e.what();
    }
    // Swapping with an empty string gives the body's buffer back at once, where clear() would
    // usually keep the capacity. The job itself lives on until FetchList has logged and moved the
    // results.
    std::string().swap(body);
    done.store(true, std::memory_order_release);
  }
};

std::shared_ptr<ListJob> StartListJob(std::string body, AdListLimits limits) {
  auto job = std::make_shared<ListJob>();
  job->body = std::move(body);
  job->limits = limits;
  try {
    // The lambda owns a share of the job, so the detached thread can finish its work even if the
    // waiting routine has already gone.
    std::thread([job] { job->Run(); }).detach();
  } catch (const std::system_error&) {
    // `done` is already true when this returns, so the caller's wait needs no special case.
    job->Run();  // no thread to be had: read it here
  }
  return job;
}

// Links a child's tap may open.
bool IsOpenableLink(const std::string& url) {
  std::string scheme = Url::Scheme(url);
  return scheme == "http" || scheme == "https" || scheme == "market";
}

}  // namespace

void Crossp::Describe(Schema<Crossp>& s) { (void)s; }

// Must come before Awake to replace the loaded settings. The assignment also destroys the render
// texture owned by the previous settings, so a pointer taken from their RenderTexture() must no
// longer be in use.
void Crossp::SetSettings(CrosspSettings settings) {
  settings_ = std::move(settings);
  settingsGiven_ = true;
}

void Crossp::Awake() {
  if (!settingsGiven_) settings_ = CrosspSettings::FromSettings();
  if (!settings_.IsConfigured()) {
    // Set directly and not through OnFailed, so a build without cross-promotion logs information
    // and not an error.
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

// The project id comes from the ad and not from the settings, unlike in ListUrl. The last segment
// is singular for a show and plural for clicks.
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
  // FetchList fills `list` only at its very end, so this one test covers a failed request, an
  // unreadable body and an empty array.
  if (!list || list->empty()) {
    OnFailed("Available ads are null or empty.");
    co_return;
  }
  // Each file once, however many ads name it; nothing once the bytes held reach the cap.
  struct File {
    std::shared_ptr<const std::string> bytes;
    AdData::FileType type;
  };
  // An entry without a File records a file that failed, was not recognised or found no room, so
  // later ads naming it do not ask again. If ads A and B name f1 and C names f2, there are two
  // downloads and up to three AdData, with A and B sharing bytes.
  std::map<std::string, std::optional<File>> files;
  int64_t held = 0;
  size_t overBudget = 0;
  std::vector<std::shared_ptr<const AdData>> ready;
  for (const AdDto& ad : *list) {
    auto known = files.find(ad.fileExternalId);
    if (known == files.end()) {
      std::optional<File> file;
      // The room left also caps the download. With a cap of 64 MiB and 60 MiB held, a 5 MiB file
      // is left out, but a later 3 MiB file still fits. Only when nothing is left does the loop
      // stop downloading.
      int64_t room = settings_.MaxHeldBytes() - held;
      if (room <= 0) {
        ++overBudget;
      } else {
        std::optional<std::string> data;
        Routine download = DownloadFile(ad, data, room);
        co_await std::move(download);
        std::optional<AdData::FileType> type;
        if (data) type = AdData::TypeOf(*data);
        if (data && !type) {
          LogWarning(
              "Crossp: ad {0} is left out: its file ({1} bytes) is not a PNG, JPEG or MP4 file",
              Printable(ad.externalId), data->size());
        }
        if (data && type) {
          // The size must be read before the bytes are moved out on the next line. Files of an
          // unknown type never get here and take up no room.
          held += static_cast<int64_t>(data->size());
          file = File{std::make_shared<const std::string>(std::move(*data)), *type};
        }
      }
      known = files.emplace(ad.fileExternalId, std::move(file)).first;
    }
    if (known->second) {
      ready.push_back(
          std::make_shared<const AdData>(ad, known->second->bytes, known->second->type));
    }
  }
  if (overBudget > 0) {
    LogWarning(
        "Crossp: {0} ads are left out: the files before them fill crossp.maxHeldBytes ({1} bytes)",
        overBudget, settings_.MaxHeldBytes());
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
  AdListLimits limits;
  // SetLimits keeps MaxAds at 1 or more, so the cast to an unsigned type cannot wrap.
  limits.maxAds = static_cast<size_t>(settings_.MaxAds());
  limits.maxSkippedNamed = kSkippedNamed;
  std::shared_ptr<ListJob> job = StartListJob(request.TakeBody(), limits);
  ExternalWait parsed{[job] { return job->done.load(std::memory_order_acquire); }};
  co_await parsed;
  if (!job->ok) {
    OnFailed(
        Format("The ad list from {0} is not a JSON array of ads: {1}", Printable(url), job->error));
    co_return;
  }
  AdListRead& read = job->read;
  for (const std::string& why : read.skipped) {
    LogWarning("Crossp: an entry of the ad list from {0} is left out: {1}", Printable(url), why);
  }
  // With 12 entries left out, five are named above and this line reports the other 7.
  if (read.skippedCount > read.skipped.size()) {
    LogWarning("Crossp: {0} more entries of the ad list from {1} are left out",
               read.skippedCount - read.skipped.size(), Printable(url));
  }
  if (read.beyondMaxAds > 0) {
    LogWarning(
        "Crossp: the ad list from {0} holds {1} more ads than crossp.maxAds ({2}); only the "
        "first {2} are taken",
        Printable(url), read.beyondMaxAds, settings_.MaxAds());
  }
  ads = std::move(read.ads);
}

// `data` stays unset when the network is down or the request fails, and Initialize then leaves out
// the ads that name this file. The references stay valid because Initialize awaits this routine
// while holding both objects.
Routine Crossp::DownloadFile(const AdDto& ad, std::optional<std::string>& data, int64_t maxBytes) {
  if (!Network::IsReachable()) co_return;
  std::string url = FileUrl(ad);
  HttpRequest request = Http::Get(url, maxBytes);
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

// Takes the ad by value because the routine is started and not awaited: it may still be running
// after the caller's AdData has been released. A failed report is logged and dropped, and the ad
// stays available.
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
  // Counted before the move, which leaves `ads` without its contents.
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

// Each call starts one show report, so call it once per ad actually put on screen.
std::shared_ptr<const AdData> Crossp::GetRandomAvailableAd() {
  if (!IsReady()) throw std::logic_error("No ads available");
  const auto& ads = *availableAds_;
  // The count is passed as the upper bound, which must be exclusive: with 3 ads the valid indexes
  // are 0 to 2. IsReady has already ruled out an empty list. The returned pointer shares ownership
  // of the ad.
  std::shared_ptr<const AdData> ad = ads[Random::Range(0, static_cast<int>(ads.size()))];
  StartRoutine(Report(ad->Ad(), ReportKind::Show));
  return ad;
}

bool Crossp::CanOpen(const AdData& availableAd) {
  const std::string& url = availableAd.Ad().url;
  return IsOpenableLink(url) && Url::IsAllowed(url);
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
  // The click is reported only after the link has really been opened.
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

// A picture that cannot be turned into a texture gives an empty sprite, which tests false. A Video
// ad still throws, from GetTexture2DFrom.
AdSprite Crossp::GetSpriteFrom(const AdData& availableAd) {
  AdSprite sprite;
  std::unique_ptr<RenderTexture> texture = GetTexture2DFrom(availableAd);
  if (!texture) return sprite;
  // The size is read first, since the next line moves the texture away.
  sprite.size = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  sprite.texture = std::move(texture);
  return sprite;
}

// Every clip goes to the same file name, so a path returned earlier names the newest clip after
// the next call.
std::string Crossp::GetVideoFilePathFrom(const AdData& availableAd) {
  if (availableAd.Type() != AdData::FileType::Video) throw std::invalid_argument(kWrongType);
  if (!DataFolder::WriteFileAtomic(VideoFileName, availableAd.FileData())) return {};  // logged
  return DataFolder::FilePath(VideoFileName);
}

}  // namespace farm
