/*
 * Simulates a banner SDK and a mediation SDK with ads drawn as objects of the current scene.
 * Requests don't answer at once: After queues an action with a due time, and Tick, hung on a clock
 * component of the root object, runs what is due and then advances the full-screen ad on show.
 * Root therefore has to exist before queued work can run, which is why the entry points that start
 * things call it. Callbacks held by scene objects carry a weak token besides the raw pointer, so
 * they do nothing once their owner is gone. Banner views belong to the caller, and the network
 * keeps plain pointers to them until they unregister.
 */
#include "platform/sdk/ads/TestAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/sdk/ads/TestAdViews.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace platform {
namespace {

BannerAdsSdk* installedBanners = nullptr;
MediationAdsSdk* installedMediation = nullptr;

// The values index loads_, so every kind counts its load attempts separately.
enum Kind { BannerKind = 0, InterstitialKind = 1, RewardedKind = 2 };

// Full-screen ads must be closable within this many seconds.
constexpr double MaxInterstitialCloseSeconds = 5;

// Due times in the queue and the countdown of an ad are measured on this one clock and can be
// compared directly.
double Now() { return Time::RealtimeSinceStartup(); }

// Unlike Number, a present value of another type doesn't keep the fallback: a null in the settings
// switches the feature off even if the default has a value.
std::optional<double> OptionalNumber(const char* key, std::optional<double> fallback) {
  const nlohmann::json* v = Settings::Instance().Find(key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<double>();
  return std::nullopt;  // null (or anything else): none
}

double Number(const char* key, double fallback) {
  const nlohmann::json* v = Settings::Instance().Find(key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// The child of the TestAds object that draws a full-screen ad of this kind.
const char* ViewName(TestAdNetwork::FullScreen kind) {
  return kind == TestAdNetwork::FullScreen::Rewarded ? "Rewarded" : "Interstitial";
}

// A name usable as one path segment.
std::string Segment(const std::string& id) {
  std::string out = id.empty() ? std::string("banner") : id;
  for (char& c : out) {
    // These characters would split or alter an object path: "app/7#a" becomes "app_7_a".
    if (c == '/' || c == '#' || c == '*') c = '_';
  }
  return out;
}

const Color kBannerColours[] = {
    {0.20f, 0.45f, 0.75f, 1}, {0.85f, 0.55f, 0.15f, 1}, {0.25f, 0.60f, 0.30f, 1},
    {0.60f, 0.30f, 0.65f, 1}, {0.75f, 0.25f, 0.30f, 1},
};

UiRect* Place(GameObject& g, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
              Vector2 size) {
  UiRect* r = g.GetComponent<UiRect>();
  // An object that has a rect already is repositioned, not given a second one.
  if (!r) r = g.AddComponent<UiRect>();
  r->AnchorMin = anchorMin;
  r->AnchorMax = anchorMax;
  r->Pivot = pivot;
  r->AnchoredPosition = position;
  r->Size = size;
  return r;
}

TestAdText* Label(GameObject& parent, const std::string& name, const std::string& text,
                  float fontSize, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                  Vector2 size, const Color& colour) {
  GameObject* g = parent.GetScene()->CreateObject(name, &parent);
  Place(*g, anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
  auto* t = g->AddComponent<TestAdText>();
  t->Text = text;
  t->FontSize = fontSize;
  t->Color = colour;
  return t;
}

}  // namespace

// --- the SDK instances ---

BannerAdsSdk& BannerAdsSdk::Instance() {
  return installedBanners ? *installedBanners : TestAdNetwork::Default();
}
void BannerAdsSdk::SetInstance(BannerAdsSdk* sdk) { installedBanners = sdk; }

MediationAdsSdk& MediationAdsSdk::Instance() {
  return installedMediation ? *installedMediation : TestAdNetwork::Default();
}
void MediationAdsSdk::SetInstance(MediationAdsSdk* sdk) { installedMediation = sdk; }

TestAdNetwork& TestAdNetwork::Default() {
  // Built on first use and shared by both SDK interfaces, so banners and full-screen ads work on
  // the same queue, root object and load counters.
  static TestAdNetwork network;
  return network;
}

// --- configuration ---

TestAdNetwork::Config TestAdNetwork::Config::FromSettings() {
  Config c;
  // ads.fill is the common value and the three specific keys override it. With ads.fill 0.5 and
  // ads.bannerFill 1, banners fill at 1 and the other two at 0.5. With none of them set, all three
  // use the built-in bannerFill.
  double fill = Number("ads.fill", c.bannerFill);
  c.bannerFill = Number("ads.bannerFill", fill);
  c.interstitialFill = Number("ads.interstitialFill", fill);
  c.rewardedFill = Number("ads.rewardedFill", fill);
  c.latency = std::max(0.0, Number("ads.latency", c.latency));
  c.failLoads = std::max(0, Settings::Instance().GetInt("ads.failLoads", c.failLoads));
  c.revenue = OptionalNumber("ads.revenue", c.revenue);
  c.rewardThread = Settings::Instance().GetBool("ads.rewardThread", c.rewardThread);
  c.interstitialCloseSeconds = Number("ads.interstitialCloseSeconds", c.interstitialCloseSeconds);
  c.rewardedSeconds = std::max(0.0, Number("ads.rewardedSeconds", c.rewardedSeconds));
  c.reward = Settings::Instance().GetBool("ads.reward", c.reward);
  c.autoCloseSeconds = OptionalNumber("ads.autoCloseSeconds", c.autoCloseSeconds);
  c.rewardedRetrySeconds =
      std::max(0.0, Number("ads.rewardedRetrySeconds", c.rewardedRetrySeconds));
  return c;
}

TestAdNetwork::Config TestAdNetwork::CurrentConfig() const {
  // Without a fixed config the settings are read anew on each call, so a changed setting affects
  // the next load or tick. The clamp applies to both sources: an interstitial delay of 12 seconds
  // becomes 5. The length of a rewarded video isn't capped.
  Config c = fixedConfig_ ? *fixedConfig_ : Config::FromSettings();
  c.interstitialCloseSeconds =
      std::clamp(c.interstitialCloseSeconds, 0.0, MaxInterstitialCloseSeconds);
  return c;
}

// --- a banner view ---

class TestBannerAdView : public BannerAdSdkView {
 public:
  TestBannerAdView(TestAdNetwork* network, std::string id, BannerAdSize size)
      : network_(network), id_(std::move(id)), size_(size) {}
  // Deleting a view without calling Destroy first must still remove its pointer from the network's
  // list.
  ~TestBannerAdView() override { Destroy(); }

  void LoadAd() override {
    if (destroyed_) return;
    // Numbers the request so that a newer LoadAd cancels the older one: after two calls in a row
    // the first answer sees 1 against 2 and is dropped. Clearing loaded_ hides the current banner
    // until the new answer arrives.
    ++request_;
    loaded_ = false;
    Refresh();
    int request = request_;
    std::weak_ptr<bool> alive = token_;
    network_->After(network_->CurrentConfig().latency, [this, alive, request] {
      // The token has to be tested first, since the other two conditions read members of a view
      // that may be freed by then.
      if (alive.expired() || request != request_ || destroyed_) return;
      Answer();
    });
  }
  void Show() override {
    hidden_ = false;
    Refresh();
  }
  void Hide() override {
    hidden_ = true;
    Refresh();
  }
  void Destroy() override {
    // Runs once, as both the owner and the destructor may call it. Resetting the token disables
    // queued answers and the button's click handler.
    if (destroyed_) return;
    destroyed_ = true;
    token_.reset();
    // Qualified because the member function Destroy hides the free one.
    if (GameObject* g = object_.Get()) platform::Destroy(g);
    object_.Reset();
    network_->Unregister(this);
  }
  float GetWidthInPixels() const override { return static_cast<float>(size_.Width); }
  float GetHeightInPixels() const override { return static_cast<float>(size_.Height); }

  const std::string& Id() const { return id_; }
  bool Visible() const { return loaded_ && !hidden_ && !destroyed_; }

 private:
  void Answer() {
    // Asking Fills counts as a load attempt, so it's called once per answer.
    if (!network_->Fills(BannerKind, network_->CurrentConfig().bannerFill)) {
      LogInfo("TestAds: banner {0} failed to load", id_);
      // A copy: the listener may destroy this view.
      auto failed = OnAdFailedToLoad;
      if (failed) failed("No fill");
      return;
    }
    loaded_ = true;
    hidden_ = false;  // a loaded banner shows unless hidden afterwards
    Refresh();
    LogInfo("TestAds: banner {0} loaded", id_);
    // Copied for the same reason as the failure callback, and called last because the view may no
    // longer exist afterwards.
    auto loaded = OnAdLoaded;
    if (loaded) loaded();
  }

  void Tapped() {
    if (!Visible()) return;
    LogInfo("TestAds: banner {0} tapped", id_);
    std::weak_ptr<bool> alive = token_;
    // The close event is queued before the open callback runs, because that callback may destroy
    // the view and no member could be used after it. It still arrives later than the open event,
    // at a following Tick, and is dropped if the view was destroyed.
    network_->After(0, [this, alive] {
      if (alive.expired() || destroyed_) return;
      auto closed = OnAdFullScreenContentClosed;
      if (closed) closed();
    });
    auto opened = OnAdFullScreenContentOpened;
    if (opened) opened();
  }

  // Makes the drawn banner follow the state.
  void Refresh() {
    if (destroyed_) return;
    GameObject* g = object_.Get();
    // The object is created when the banner first becomes visible. If Build finds no scene it
    // returns null, and the next Refresh that finds the banner visible tries again.
    if (!g && Visible()) g = Build();
    if (g) g->SetActive(Visible());
  }

  GameObject* Build() {
    GameObject* parent = network_->BannersRoot();
    if (!parent) return nullptr;
    GameObject* g = parent->GetScene()->CreateObject(Segment(id_), parent);
    // The size is in window pixels but the rect is in canvas units: 90 pixels at a scale of 1.5
    // make 60 units. A scale of zero or less counts as 1 to avoid a bad division.
    float scale = Canvas::Scale() > 0 ? Canvas::Scale() : 1;
    float height = static_cast<float>(size_.Height) / scale;
    Place(*g, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, height});
    auto* image = g->AddComponent<TestAdImage>();
    // An ad unit gets the next index the first time it is drawn and keeps it for later views with
    // the same id. The sixth id has index 5 and wraps round to the first of the five colours.
    int index =
        network_->bannerColours_.try_emplace(id_, static_cast<int>(network_->bannerColours_.size()))
            .first->second;
    image->Color = kBannerColours[index % std::size(kBannerColours)];
    auto* button = g->AddComponent<Button>();
    button->PressedScale = 1;
    std::weak_ptr<bool> alive = token_;
    button->OnClick.AddListener([this, alive] {
      if (!alive.expired()) Tapped();
    });
    Label(*g, "Label", "Test ad  -  banner " + id_, height * 0.4f, {0, 0}, {1, 1}, {0, 0}, {0, 0},
          {1, 1, 1, 1});
    object_ = Handle<GameObject>(g);
    return g;
  }

  TestAdNetwork* network_;
  std::string id_;
  BannerAdSize size_;
  Handle<GameObject> object_;
  std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
  int request_ = 0;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
};

// --- the network ---

TestAdNetwork::TestAdNetwork() = default;

TestAdNetwork::~TestAdNetwork() {
  // Expires the weak tokens before anything is torn down, so callbacks still held by the clock or
  // the buttons don't reach a half-destroyed network.
  alive_.reset();
  // Iterates over a copy, since Destroy erases the view from banners_ through Unregister.
  for (TestBannerAdView* view : std::vector<TestBannerAdView*>(banners_)) view->Destroy();
  // The scene may be gone already: no resume notice.
  SetGamePaused(false, false);
  if (GameObject* g = root_.Get()) platform::Destroy(g);
}

void TestAdNetwork::After(double seconds, std::function<void()> action) {
  // Nothing runs from here, even with a delay of zero; the action waits for a Tick. The sequence
  // number keeps actions with equal due times in the order they were queued.
  pending_.push_back({Now() + std::max(0.0, seconds), pendingSeq_++, std::move(action)});
}

bool TestAdNetwork::Fills(int kind, double fill) {
  if (!Network::IsReachable()) return false;  // offline, as a real network would
  // The first failLoads attempts of each kind fail whatever the fill rate: with failLoads 2,
  // attempts 1 and 2 fail and the third is decided by `fill`. Attempts made offline return earlier
  // and aren't counted.
  int n = ++loads_[kind];
  if (n <= CurrentConfig().failLoads) return false;
  // Rates of 1 and above or 0 and below are settled without a random draw, so they don't advance
  // the generator.
  if (fill >= 1) return true;
  if (fill <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(rng_) < fill;
}

void TestAdNetwork::Tick() {
  double now = Now();
  // Answers due now, in the order they were asked for; answers may ask for more.
  std::vector<Pending> due;
  // Moves the due entries out of pending_ before running them, because actions call After and
  // would otherwise change the vector under the loop. What they add waits for the next Tick, even
  // with no delay.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [now](const Pending& p) { return p.due > now; });
  std::move(split, pending_.end(), std::back_inserter(due));
  pending_.erase(split, pending_.end());
  // Due time decides, and the sequence number breaks ties. An action queued at 10.0 with a delay
  // of 0.5 runs after one queued at 10.2 with none.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  std::weak_ptr<bool> alive = alive_;
  for (Pending& p : due) {
    // An action may run listeners that destroy the network, so the token is checked before each
    // action.
    if (alive.expired()) return;
    p.action();
  }
  if (showing_ != FullScreen::None) UpdateCountdown(now);
}

GameObject* TestAdNetwork::Root() {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  // The root belongs to one scene. After a scene change, or once it has been destroyed, a new one
  // with its own clock is created, and the banner and full-screen objects are built again below it
  // on demand.
  if (GameObject* g = root_.Get(); g && g->GetScene() == scene && !g->IsDestroyed()) return g;
  GameObject* g = scene->CreateObject(RootName);
  auto* clock = g->AddComponent<TestAdClock>();
  // The token goes along with the callback, which captures a raw `this`.
  clock->Alive = alive_;
  clock->Tick = [this] { Tick(); };
  root_ = Handle<GameObject>(g);
  return g;
}

GameObject* TestAdNetwork::BannersRoot() {
  GameObject* root = Root();
  if (!root) return nullptr;
  if (GameObject* g = root->Find("Banners")) return g;
  GameObject* g = root->GetScene()->CreateObject("Banners", root);
  // Before the full-screen views, so those cover it.
  g->SetSiblingIndex(0);
  return g;
}

GameObject* TestAdNetwork::FullScreenView(FullScreen kind) {
  GameObject* root = Root();
  if (!root) return nullptr;
  const bool rewarded = kind == FullScreen::Rewarded;
  const char* name = ViewName(kind);
  // A view is built once per root and kind, then shown and hidden again. ShowFullScreen therefore
  // has to reset what the last showing left behind.
  if (GameObject* g = root->Find(name)) return g;
  Scene* scene = root->GetScene();
  GameObject* view = scene->CreateObject(name, root);
  Place(*view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* back = view->AddComponent<TestAdImage>();  // also stops every touch on the game
  back->Color = rewarded ? Color{0.32f, 0.18f, 0.45f, 1} : Color{0.12f, 0.30f, 0.42f, 1};
  const Color white{1, 1, 1, 1};
  Label(*view, "Label", "Test ad", 150, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {1400, 200}, white);
  Label(*view, "Kind", rewarded ? "Rewarded video" : "Interstitial", 72, {0.5f, 0.5f}, {0.5f, 0.5f},
        {0, -20}, {1400, 100}, {1, 1, 1, 0.85f});
  if (rewarded) {
    Label(*view, "Countdown", "", 110, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -190}, {400, 160},
          {1, 0.9f, 0.3f, 1});
  }
  GameObject* close = scene->CreateObject("Close", view);
  Place(*close, {1, 1}, {1, 1}, {1, 1}, {-30, -30}, {150, 150});
  auto* face = close->AddComponent<TestAdImage>();
  face->Color = {0.95f, 0.95f, 0.95f, 1};
  auto* button = close->AddComponent<Button>();
  std::weak_ptr<bool> alive = alive_;
  button->OnClick.AddListener([this, alive] {
    if (!alive.expired()) CloseFullScreen();
  });
  Label(*close, "X", "X", 96, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.15f, 0.15f, 0.2f, 1});
  // Starts hidden; UpdateCountdown reveals it once the ad may be closed.
  close->SetActive(false);
  view->SetActive(false);
  return view;
}

// A full-screen ad covers the app as on a device: the game stands still and its components hear
// the pause; the save is written then. On resume they hear it again, and what other threads
// queued for the main thread meanwhile runs at the next frame.
void TestAdNetwork::SetGamePaused(bool paused, bool notify) {
  // A repeated call with the same state does nothing, so components get one notice per change.
  if (pausedGame_ == paused) return;
  pausedGame_ = paused;
  Time::SetPaused(paused);
  AudioSystem::Instance().SetPaused(paused);
  // The hold on queued main-thread work is set before components hear of the pause and lifted
  // after they have heard of the resume, so the notices come first both times.
  if (paused) MainThread::SetHeld(true);
  if (notify) {
    LogInfo(paused ? "TestAds: the app is paused" : "TestAds: the app resumes");
    Trace::Write("app", {{"paused", paused}, {"by", "ad"}});
    if (Scene* scene = Scene::Current()) scene->SendApplicationPause(paused);
    // Follows the pause notice so that values the components store in their handlers are part of
    // the flush.
    if (paused) PrefStore::Instance().Flush();
  }
  if (!paused) MainThread::SetHeld(false);
}

// --- banner SDK ---

void TestAdNetwork::SetRequestConfiguration(const Audience& audience) {
  bannerAudience_ = audience;
  LogInfo("TestAds: banner network audience: {0}", audience.Describe());
  nlohmann::json fields = audience.ToJson();
  // Both networks write the same trace event, and this field tells them apart.
  fields["sdk"] = "banner";
  Trace::Write("audience", std::move(fields));
}

void TestAdNetwork::Initialize(std::function<void()> onComplete) {
  // Creates the clock; without it the queued completion would have no Tick to run it. `onComplete`
  // is thus called from a later Tick, not from inside Initialize.
  Root();
  std::weak_ptr<bool> alive = alive_;
  After(0, [alive, onComplete = std::move(onComplete)] {
    if (!alive.expired() && onComplete) onComplete();
  });
}

BannerAdSize TestAdNetwork::AnchoredAdaptiveBannerSize() {
  // A height of 1080 gives 90 pixels; 480 gives 40, which is raised to 50.
  int width = Camera::ScreenWidth();
  int height = Camera::ScreenHeight();
  // Full width; a twelfth of the screen height, never below 50 pixels.
  return {width, std::max(50, static_cast<int>(std::lround(height / 12.0)))};
}

std::unique_ptr<BannerAdSdkView> TestAdNetwork::CreateBottomBanner(const std::string& adUnitId,
                                                                   BannerAdSize size) {
  Root();
  auto view = std::make_unique<TestBannerAdView>(this, adUnitId, size);
  // A non-owning pointer: the caller owns the view, and the view's Destroy takes the entry out
  // again.
  banners_.push_back(view.get());
  return view;
}

void TestAdNetwork::Unregister(TestBannerAdView* view) { std::erase(banners_, view); }

std::vector<std::string> TestAdNetwork::VisibleBanners() const {
  std::vector<std::string> out;
  for (const TestBannerAdView* v : banners_) {
    if (v->Visible()) out.push_back(v->Id());
  }
  return out;
}

// --- mediation SDK: listeners ---

int TestAdNetwork::AddInitializationCompletedListener(std::function<void()> listener) {
  // All five listener lists draw ids from the same counter, so an id stands for one listener and
  // RemoveListener needs no hint about its event.
  initListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

int TestAdNetwork::AddInterstitialLoadFailedListener(
    std::function<void(int, const std::string&)> listener) {
  loadFailedListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

int TestAdNetwork::AddInterstitialClosedListener(std::function<void()> listener) {
  closedListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

int TestAdNetwork::AddImpressionSuccessListener(
    std::function<void(const ImpressionData*)> listener) {
  impressionListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

int TestAdNetwork::AddRewardedVideoRewardedListener(
    std::function<void(const std::string&)> listener) {
  // This list has a lock because rewarded listeners may be called on another thread.
  std::lock_guard lock(rewardedMutex_);
  rewardedListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void TestAdNetwork::RemoveListener(int id) {
  // Goes through every list, as the id doesn't say which one holds it. An unknown id removes
  // nothing.
  auto drop = [id](auto& list) { std::erase_if(list, [id](auto& p) { return p.first == id; }); };
  drop(initListeners_);
  drop(loadFailedListeners_);
  drop(closedListeners_);
  drop(impressionListeners_);
  std::lock_guard lock(rewardedMutex_);
  drop(rewardedListeners_);
}

// Runs a snapshot of `list`, so listeners may add or remove listeners.
template <typename List, typename... Args>
static void Notify(const List& list, const std::weak_ptr<bool>& alive, Args&&... args) {
  // A listener removed while the event is being sent is still called this time, and one added
  // meanwhile waits for the next event.
  auto snapshot = list;
  for (auto& [id, fn] : snapshot) {
    if (alive.expired()) return;
    if (fn) fn(args...);
  }
}

// --- mediation SDK: ads ---

void TestAdNetwork::SetAudienceMetaData(const Audience& audience) {
  mediationAudience_ = audience;
  LogInfo("TestAds: mediation network audience: {0}", audience.Describe());
  nlohmann::json fields = audience.ToJson();
  fields["sdk"] = "mediation";
  Trace::Write("audience", std::move(fields));
}

void TestAdNetwork::Init(const std::string& appKey, const std::vector<MediationAdUnit>& adUnits) {
  // An empty key returns before mediationStarted_ is set, so a later Init with a key can still
  // succeed; after that, further calls are ignored.
  if (mediationStarted_) {
    LogWarning("TestAds: the mediation network is initialized already");
    return;
  }
  if (appKey.empty()) {
    LogError(
        "TestAds: no app key (setting ads.appKey); interstitials and rewarded videos stay off");
    return;
  }
  mediationStarted_ = true;
  Root();
  LogInfo("TestAds: mediation network starting with {0} ad unit(s)", adUnits.size());
  After(0, [this] {
    // Has to be set before RequestRewarded, which returns at once while the network isn't ready.
    // The first rewarded video is thus requested without the app asking, and can't be available
    // yet when the init listeners run.
    mediationReady_ = true;
    LogInfo("TestAds: mediation network ready");
    RequestRewarded();
    Notify(initListeners_, alive_);
  });
}

void TestAdNetwork::LoadInterstitial() {
  // Ignored without an event when an interstitial is loading or ready, so a caller can't count on
  // one callback per call.
  if (!mediationReady_ || interstitialLoading_ || interstitialReady_) return;
  interstitialLoading_ = true;
  After(CurrentConfig().latency, [this] {
    // Cleared before the failure listeners run, so one of them may call LoadInterstitial again
    // straight away.
    interstitialLoading_ = false;
    if (Fills(InterstitialKind, CurrentConfig().interstitialFill)) {
      interstitialReady_ = true;
      LogInfo("TestAds: interstitial loaded");
      return;
    }
    LogInfo("TestAds: interstitial failed to load");
    Notify(loadFailedListeners_, alive_, NoFillCode, std::string("No ads to show"));
  });
}

void TestAdNetwork::RequestRewarded() {
  // Keeps one rewarded video in stock. It's called when the network gets ready, after a rewarded
  // video closes and after a failed load. The guard also absorbs a retry that comes due when
  // another request is already running or has succeeded.
  if (!mediationReady_ || rewardedLoading_ || rewardedAvailable_) return;
  rewardedLoading_ = true;
  After(CurrentConfig().latency, [this] {
    rewardedLoading_ = false;
    if (Fills(RewardedKind, CurrentConfig().rewardedFill)) {
      rewardedAvailable_ = true;
      LogInfo("TestAds: rewarded video available");
      return;
    }
    LogInfo("TestAds: rewarded video failed to load");
    After(CurrentConfig().rewardedRetrySeconds, [this] { RequestRewarded(); });
  });
}

void TestAdNetwork::ShowInterstitial() {
  if (!interstitialReady_ || showing_ != FullScreen::None) {
    LogWarning("TestAds: no interstitial to show");
    return;
  }
  // Showing uses up the loaded ad. Closing an interstitial loads no new one, so the app has to
  // call LoadInterstitial again.
  interstitialReady_ = false;
  ShowFullScreen(FullScreen::Interstitial);
}

void TestAdNetwork::ShowRewardedVideo() {
  if (!rewardedAvailable_ || showing_ != FullScreen::None) {
    LogWarning("TestAds: no rewarded video to show");
    return;
  }
  rewardedAvailable_ = false;
  ShowFullScreen(FullScreen::Rewarded);
}

void TestAdNetwork::ShowFullScreen(FullScreen kind) {
  // Null without a current scene; the state, the pause and the events below go ahead even then.
  GameObject* view = FullScreenView(kind);
  showing_ = kind;
  closable_ = false;
  rewardSent_ = false;
  shownAt_ = Now();
  SetGamePaused(true);
  if (view) {
    // The last showing left the button active in the reused view.
    if (GameObject* close = view->Find("Close")) close->SetActive(false);
    view->SetActive(true);
  }
  // Taken from `kind` and not from showing_, since UpdateCountdown below can already close the ad
  // and reset showing_ when the configured times are zero.
  const bool rewarded = kind == FullScreen::Rewarded;
  LogInfo(rewarded ? "TestAds: rewarded video shown" : "TestAds: interstitial shown");
  Trace::Write("ad", {{"show", rewarded ? "rewarded" : "interstitial"}});
  // Draws the first countdown number now instead of at the next Tick. With rewardedSeconds 0 it
  // also sends the reward here, before the impression.
  UpdateCountdown(shownAt_);
  SendImpression(rewarded ? "rewarded_video" : "interstitial");
}

void TestAdNetwork::UpdateCountdown(double now) {
  // The steps below run in a fixed order: reward, close button, automatic close. A rewarded video
  // whose time is up has therefore paid out before it can close.
  Config c = CurrentConfig();
  GameObject* view = root_ ? root_->Find(ViewName(showing_)) : nullptr;
  const double elapsed = now - shownAt_;
  if (showing_ == FullScreen::Rewarded) {
    double left = c.rewardedSeconds - elapsed;
    if (view) {
      if (GameObject* g = view->Find("Countdown")) {
        if (auto* t = g->GetComponent<TestAdText>()) {
          // Rounds up: 3.8 seconds left shows 4. The 1e-9 absorbs floating-point error, so
          // 3.0000000001 shows 3 and not 4; the comparisons below allow the same margin.
          t->SetText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left - 1e-9))) : "");
        }
      }
    }
    if (left <= 1e-9 && !rewardSent_) {
      // Set before the listeners run and even when c.reward is off, so the decision is made once
      // per showing.
      rewardSent_ = true;
      if (c.reward) SendReward();
    }
  }
  const double closeAfter =
      showing_ == FullScreen::Rewarded ? c.rewardedSeconds : c.interstitialCloseSeconds;
  if (!closable_ && elapsed >= closeAfter - 1e-9) {
    closable_ = true;
    if (view) {
      if (GameObject* close = view->Find("Close")) close->SetActive(true);
    }
    LogInfo("TestAds: the ad can be closed");
  }
  // Counted from the moment the ad was shown, not from when it became closable. With
  // autoCloseSeconds 2 and a close delay of 5, the ad closes at 5.
  if (closable_ && c.autoCloseSeconds && elapsed >= *c.autoCloseSeconds - 1e-9) {
    CloseFullScreen();
  }
}

void TestAdNetwork::CloseFullScreen() {
  // Covers a click that comes after an automatic close as well as one before the ad is closable.
  if (showing_ == FullScreen::None || !closable_) return;
  FullScreen was = showing_;
  // Reset before the resume notice and the closed listeners, so that code they run finds no ad on
  // show and may start another.
  showing_ = FullScreen::None;
  closable_ = false;
  if (root_) {
    if (GameObject* view = root_->Find(ViewName(was))) view->SetActive(false);
  }
  SetGamePaused(false);
  Trace::Write("ad", {{"close", was == FullScreen::Rewarded ? "rewarded" : "interstitial"}});
  if (was == FullScreen::Rewarded) {
    LogInfo("TestAds: rewarded video closed");
    // A rewarded video sends no closed event; the next one is requested instead.
    RequestRewarded();
  } else {
    LogInfo("TestAds: interstitial closed");
    Notify(closedListeners_, alive_);
  }
}

void TestAdNetwork::SendImpression(const char* adUnit) {
  Config c = CurrentConfig();
  if (!c.revenue) {
    // The cast gives the template a typed null pointer, which a bare nullptr argument would not.
    Notify(impressionListeners_, alive_, static_cast<const ImpressionData*>(nullptr));
    return;
  }
  ImpressionData data{"TestNetwork", std::string("test-") + adUnit, adUnit, *c.revenue};
  // Points to a local, so listeners must copy what they want to keep after the call.
  const ImpressionData* ptr = &data;
  Notify(impressionListeners_, alive_, ptr);
}

void TestAdNetwork::SendReward() {
  std::vector<std::pair<int, std::function<void(const std::string&)>>> snapshot;
  {
    // The lock is released before the listeners run. Held longer, it would block a listener that
    // adds or removes rewarded listeners, and with the worker thread the join would then wait
    // forever.
    std::lock_guard lock(rewardedMutex_);
    snapshot = rewardedListeners_;
  }
  LogInfo("TestAds: reward earned");
  const std::string placement = RewardedPlacement;
  auto run = [snapshot, placement] {
    for (auto& [id, fn] : snapshot) {
      if (fn) fn(placement);
    }
  };
  if (CurrentConfig().rewardThread) {
    // Joined at once: the callback runs off the main thread, the run stays reproducible.
    std::thread worker(run);
    // The calling thread waits here, so a listener must not wait for work on that thread.
    // Main-thread work it queues is held until the ad closes.
    worker.join();
  } else {
    run();
  }
}

}  // namespace platform
