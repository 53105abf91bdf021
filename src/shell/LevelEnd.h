#pragma once

namespace farm {

// What the level end of a mini-game talks to. Each is implemented by a component built elsewhere
// and reached through a scene reference (the scene holder, the sticker) or looked up in the
// scene (the analytics).

// Told when a level's end sequence is over: fades back to the hub and pays the reward.
class ILevelDone {
 public:
  virtual ~ILevelDone() = default;
  virtual void LevelDone() = 0;
};

// The cross-promotion sticker shown at every level end.
class ILevelEndSticker {
 public:
  virtual ~ILevelEndSticker() = default;
  virtual bool IsReady() const = 0;
  virtual void Show() = 0;
  virtual void Play() = 0;
  virtual void Hide() = 0;
};

// Sends the analytics events of a finished level.
class ILevelEndAnalytics {
 public:
  virtual ~ILevelEndAnalytics() = default;
  virtual void LogEventSelectContent() = 0;
};

}  // namespace farm
