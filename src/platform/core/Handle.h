#pragma once
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"

namespace platform {

// A call through a handle that reaches no object: the engine boundary reports it like any other
// fault of the callback or routine that made the call.
struct HandleFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace detail {
[[noreturn]] void ThrowHandleFault(const std::type_info& pointee, bool wasSet);
}

// A weak reference that knows when its object is gone: `if (h)` is a real existence test, and
// `Get()` gives null. `->` and `*` require the object: on an empty handle, or one whose object is
// gone, they throw a HandleFault naming the pointee type instead of reaching through null.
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
  T* operator->() const { return Required(); }
  T& operator*() const { return *Required(); }
  explicit operator bool() const { return Object::Find(id_) != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }
  bool IsSet() const { return static_cast<bool>(id_); }

  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  T* Required() const {
    Object* o = Object::Find(id_);
    if (!o) detail::ThrowHandleFault(typeid(T), IsSet());
    return static_cast<T*>(o);
  }

  ObjectId id_{};
};

}  // namespace platform
