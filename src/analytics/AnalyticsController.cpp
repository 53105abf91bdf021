/*
 * Relays named events to the configured sinks, passing over those that are gone or not ready, and
 * produces session and level-end events of its own. Awake initializes the sinks and then starts
 * the coroutine that reports session length. At a level end, the scene holder's current mini-game
 * supplies the content type and item id for the main event. Two counters add further events: one
 * in memory for every fifth level, one in Save for the first five ever.
 */
#include "analytics/AnalyticsController.h"

#include <array>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/sdk/analytics/EventsSdk.h"
#include "shell/Character.h"
#include "shell/Save.h"
#include "shell/SceneHolder.h"

namespace farm {

FARM_REGISTER_COMPONENT(AnalyticsEvents);
FARM_REGISTER_COMPONENT(AnalyticsController);

namespace {

// Minutes of real time after which the session-duration events go out, in order.
constexpr std::array<int, 5> kSessionMinutes = {5, 10, 15, 20, 30};

// Sent by the first five level ends ever, one each.
constexpr std::array<const char*, 5> kUniqueEvents = {
    "select_content_unique_one", "select_content_unique_two", "select_content_unique_three",
    "select_content_unique_four", "select_content_unique_five"};

}  // namespace

std::string AnalyticsValueText(const AnalyticsValue& value) {
  struct Visitor {
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buffer[32];
      // Fifteen significant digits without trailing zeros: 0.1 gives "0.1" and 2.0 gives "2".
      std::snprintf(buffer, sizeof buffer, "%.15g", v);
      return buffer;
    }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
  };
  return std::visit(Visitor{}, value);
}

void AnalyticsController::Describe(Schema<AnalyticsController>& s) {
  s.Field("analyticsEvents", &AnalyticsController::analyticsEvents).Required();
  // The cast picks the overload without parameters, since the name alone is ambiguous.
  s.Method("LogEventSelectContent", static_cast<void (AnalyticsController::*)()>(
                                        &AnalyticsController::LogEventSelectContent));
}

void AnalyticsController::Awake() {
  Singleton<AnalyticsController>::Awake();
  // A duplicate controller stops here, so the sinks are not initialized twice and the duration
  // events are not doubled.
  if (!IsTheInstance()) return;
  for (auto& sink : analyticsEvents) sink->Initialize();
  StartRoutine(SessionDuration());
}

void AnalyticsController::LogEvent(const std::string& eventName) { LogToSinks(eventName, nullptr); }

void AnalyticsController::LogEvent(const std::string& eventName,
                                   const AnalyticsParameters& parameters) {
  LogToSinks(eventName, &parameters);
}

void AnalyticsController::LogToSinks(const std::string& eventName,
                                     const AnalyticsParameters* parameters) {
  for (auto& handle : analyticsEvents) {
    // A sink may be gone meanwhile (its object destroyed).
    AnalyticsEvents* sink = handle.Get();
    if (sink && sink->Ready()) sink->LogEvent(eventName, parameters);
  }
}

void AnalyticsController::LogEventSelectContent() {
  SceneHolder* holder = SceneHolder::Instance();
  if (!holder || !holder->CurrentScene().IsSet()) {
    LogWarning("Analytics: no current mini-game for the level-end events");
    return;
  }
  const SceneHolderItem& item = holder->CurrentScene();
  // The character's animation object, or the character itself when it has no animator.
  std::string itemId;
  if (farm::Character* character = item.Character()) {
    platform::Animator* animator = character->CharacterAnimator.Get();
    itemId = animator ? animator->Owner().Name : character->Owner().Name;
  }
  // Without a character the item id is empty, and the events still go out.
  LogEventSelectContent(item.Type(), itemId);
}

void AnalyticsController::LogEventSelectContent(ShopItemType contentType,
                                                const std::string& itemId) {
  AnalyticsParameters parameters{{EventsSdk::ParameterContentType, ShopItemName(contentType)},
                                 {EventsSdk::ParameterItemId, itemId}};
  LogEvent(EventsSdk::EventSelectContent, parameters);

  // The fifth call raises the count from 4 to 5, sends the event and starts again from 0, so the
  // next one comes with the tenth level.
  if (++selected_count >= 5) {
    LogEvent("select_content_five", parameters);
    selected_count = 0;
  }

  Save& save = Save::Instance();
  int unique = save.SelectContentUniqueCount();
  // A saved count of 0 sends the first name and 4 the last; from 5 on nothing is sent and the
  // count is left alone.
  if (unique >= 0 && unique < static_cast<int>(kUniqueEvents.size())) {
    LogEvent(kUniqueEvents[static_cast<size_t>(unique)]);
    save.SelectedContentUnique();
  }
}

Routine AnalyticsController::SessionDuration() {
  for (int minutes : kSessionMinutes) {
    double seconds = minutes * 60.0;
    // Time counts from application start, not from Awake. If the coroutine starts at minute 12,
    // the events for 5 and 10 go out at once and the wait is for 15.
    if (Time::RealtimeSinceStartup() < seconds) {
      Until reached([seconds] { return Time::RealtimeSinceStartup() >= seconds; });
      co_await reached;
    }
    LogEvent("game_session_duration_" + std::to_string(minutes));
  }
}

}  // namespace farm
