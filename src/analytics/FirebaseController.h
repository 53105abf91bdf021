#pragma once
#include <atomic>
#include <memory>

#include "analytics/AnalyticsController.h"

namespace farm {

// The sink over the events SDK. It is ready once the SDK's dependency check, started on its first
// frame, has succeeded; events before that are not sent.
class FirebaseController : public AnalyticsEvents {
 public:
  bool Ready() const override { return init_->load(); }
  void Initialize() override {}
  // Parameter values go to the SDK as text; then "Analytics event {0}" is logged.
  void LogEvent(const std::string& eventName, const AnalyticsParameters* parameters) override;

  void Start() override;

  static void Describe(Schema<FirebaseController>& s);

 private:
  // Set by the check's completion, which may run on another thread and after this component is
  // gone: hence shared and atomic.
  std::shared_ptr<std::atomic<bool>> init_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace farm
