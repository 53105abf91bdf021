/*
 * Steps a transform towards a point until it is close enough, then reports the arrival.
 * MoveToPosition only wraps the transform in a handle and passes everything on to the file-local
 * coroutine, which does the work.
 */
#include "toolkit/MoveUtils.h"

#include "shell/GameManager.h"

namespace farm {

namespace {
Routine Travel(Handle<platform::Transform> transform, Vector3 destination, float precision,
               float speed, std::function<void()> done, bool blockInput) {
  // A larger precision means a smaller tolerance: 1000 gives a distance of 0.001.
  const float arrival = 1.0f / precision;
  while (true) {
    if (blockInput) GameManager::BlockInput();
    platform::Transform* t = transform.Get();
    if (!t) co_return;  // the object is gone
    Vector3 p = t->Position();
    t->SetPosition(Vector3::MoveTowards(p, destination, speed * Time::DeltaTime()));
    // Tests the position from before this step, so a step that lands on the destination is
    // recognised one pass later.
    if (Vector3::Distance(p, destination) < arrival) {
      if (done) done();
      // Looked up again because the callback may have destroyed the object.
      if (platform::Transform* still = transform.Get()) still->SetPosition(destination);
      if (blockInput) GameManager::UnblockInput();
      co_return;
    }
    const float step = Time::DeltaTime();
    co_await Seconds(step);
  }
}
}  // namespace

Routine MoveUtils::MoveToPosition(platform::Transform& transform, Vector3 destination,
                                  float precision, float speed, std::function<void()> done,
                                  bool blockInput) const {
  return Travel(Handle<platform::Transform>(&transform), destination, precision, speed,
                std::move(done), blockInput);
}

}  // namespace farm
