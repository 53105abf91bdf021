#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider2D;
class Scene;

// How a step finds the pairs worth testing exactly.
enum class BroadPhase {
  Grid,      // a uniform grid sized from the colliders, hashed into buckets
  AllPairs,  // every pair (for comparison)
};

// The 2D trigger world: one step a frame in the physics phase.
//
// A pair of colliders in the simulation is in contact while their outlines overlap, either is a
// trigger, they sit on different objects and their layers collide. Each step:
//  - OnTriggerExit2D for contacts that ended: no longer overlapping, either collider disabled,
//    its object deactivated, or a collider left the simulation and came back since the last step
//    (disabling or deactivating never calls back at once; the end waits for the next step);
//  - OnTriggerEnter2D for contacts that began, including ones renewed that way;
//  - OnTriggerStay2D once for every other contact.
// Each event goes to every component of each side's object, if that object is active in the
// hierarchy when the event is delivered, with the other side's collider. Ends, begins and stays
// are each delivered in the order the pairs' colliders were created (by the earlier collider,
// then the later), the earlier collider's side first.
//
// A collider that is destroyed ends its contacts when its object is freed at the end of the
// frame: the other sides get their end then, while the collider still exists.
class Physics2D {
 public:
  static constexpr int LayerCount = 32;
  static constexpr uint32_t AllLayers = 0xffffffffu;

  // Runs a step in every frame of `scene`.
  static void Install(Scene& scene);
  static void Step();

  // Colliders in the simulation whose outline holds the world point, on layers in `layerMask`,
  // in creation order. Triggers included.
  static std::vector<Collider2D*> OverlapPoint(Vector2 worldPoint, uint32_t layerMask = AllLayers);

  // The collision matrix over GameObject::Layer (0..31); every pair collides by default. Objects
  // on layers outside that range collide with every layer. CollisionLayers sets it from the
  // settings.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void ResetLayerCollisions();

  static void SetBroadPhase(BroadPhase mode);
  static BroadPhase GetBroadPhase();

  static size_t ColliderCount();
  static size_t ContactCount();
  // Pairs the last step's broad phase looked at.
  static size_t LastPairsVisited();

  // Forgets every contact and restores the defaults (the broad phase, the single "Default"
  // layer), without events (tests).
  static void Reset();

 private:
  friend class Collider2D;
  static uint32_t NextSerial();
  static void Enter(Collider2D& c);
  static void Leave(Collider2D& c);
  static void Destroyed(Collider2D& c);
  static void Forget(Collider2D& c);
};

}  // namespace platform
