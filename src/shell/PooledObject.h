#pragma once
#include <stdexcept>
#include <string>

#include "shell/ObjectPool.h"

namespace farm {

// On a template: the pool made for it (on first use). On an instance: the pool it returns to.
class PooledObject : public Component {
 public:
  // Optional: set by the pool on its instances; an instance without one is destroyed on return.
  Handle<ObjectPool> Pool;

  // An instance from this template's pool, as component T of the instance.
  template <typename T = PooledObject>
  T* GetPooledInstance() {
    CheckPoolInstance();
    ObjectPool* pool = _poolInstanceForTemplate.Get();
    PooledObject* obj = pool ? pool->GetObject() : nullptr;
    if (!obj) return nullptr;
    if constexpr (std::is_same_v<T, PooledObject>) {
      return obj;
    } else {
      T* wanted = dynamic_cast<T*>(obj);
      if (!wanted) wanted = obj->Owner().template GetComponent<T>();
      if (!wanted) {
        throw std::logic_error("pooled instance '" + obj->Owner().Name +
                               "' has no component of the requested type");
      }
      return wanted;
    }
  }
  // Tops the idle instances up to `count`.
  void Create(int count);
  // Back to its pool; destroyed when it has none.
  void ReturnToPool();
  // Under `parent`, or under its pool when `parent` is null.
  void SetParent(platform::Transform* parent);
  void CheckPoolInstance();
  ObjectPool* PoolForTemplate() const { return _poolInstanceForTemplate.Get(); }

  static void Describe(Schema<PooledObject>& s);

 private:
  Handle<ObjectPool> _poolInstanceForTemplate;
};

}  // namespace farm
