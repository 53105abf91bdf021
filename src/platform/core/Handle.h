#pragma once
#include <type_traits>

#include "platform/core/Object.h"

namespace platform {

// A weak reference that knows when its object is gone: `if (h)` is a real existence test.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  template <typename U>
  requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : id_(other.Id()) {}

  // Checked downcast; empty when the object is not a T.
  template <typename U>
  static Handle FromOther(const Handle<U>& other) {
    return Handle(dynamic_cast<T*>(static_cast<Object*>(other.Get())));
  }

  T* Get() const {
    Object* o = Object::Find(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Object::Find(id_) != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }
  bool IsSet() const { return static_cast<bool>(id_); }

  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  ObjectId id_{};
};

}  // namespace platform
