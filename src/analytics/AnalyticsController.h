#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "shell/LevelEnd.h"
#include "shell/SharedTypes.h"
#include "shell/Singleton.h"

namespace farm {

// A parameter value; sinks send it as text (a bool as "true"/"false").
using AnalyticsValue = std::variant<int, double, std::string, bool>;
// Event parameters by name.
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

// The text an SDK receives for a value.
std::string AnalyticsValueText(const AnalyticsValue& value);

// An analytics service the controller forwards events to.
class AnalyticsEvents : public Component {
 public:
  // Whether the sink can log now; a sink that is not ready misses the event.
  virtual bool Ready() const = 0;
  virtual void Initialize() = 0;
  // `parameters` is null for an event without parameters.
  virtual void LogEvent(const std::string& eventName, const AnalyticsParameters* parameters) = 0;

  static void Describe(Schema<AnalyticsEvents>&) {}
};

// The game's one event logger: relays named events to every ready sink, reports how long the
// session has run, and sends the level-end events.
class AnalyticsController : public Singleton<AnalyticsController>, public ILevelEndAnalytics {
 public:
  // The sinks, in order.
  std::vector<Handle<AnalyticsEvents>> analyticsEvents;

  void LogEvent(const std::string& eventName);
  void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters);

  // The level-end events for the scene holder's current mini-game.
  void LogEventSelectContent() override;
  // The level-end events for a finished mini-game of `contentType` whose hub character's
  // animation object is named `itemId`.
  void LogEventSelectContent(ShopItemType contentType, const std::string& itemId);

  // Finished levels since the last "select_content_five"; not kept between runs.
  int SelectedCount() const { return selected_count; }

  void Awake() override;

  static void Describe(Schema<AnalyticsController>& s);

 private:
  void LogToSinks(const std::string& eventName, const AnalyticsParameters* parameters);
  Routine SessionDuration();

  int selected_count = 0;
};

}  // namespace farm
