#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Identity of an engine object: a slot and the generation that slot had when it was taken.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return generation != 0; }
};

// Base of game objects and components. Registered in a slot table so handles can tell when it is
// gone; never copied.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // Null when the object is gone (or never was).
  static Object* Find(ObjectId id);
  static size_t LiveCount();

 private:
  ObjectId id_;
};

}  // namespace platform
