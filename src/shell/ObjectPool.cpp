/*
 * Keeps copies of a template for reuse instead of remaking them. A template's GetPooledInstance or
 * Create first makes its pool through CheckPoolInstance. CreateNew then copies the template under
 * the pool and writes the pool into the copy's Pool handle, which ReturnToPool follows to come
 * back through AddObject. Templates and instances are thus the same component with different
 * handles set. Handles are resolved at each use, since the objects behind them can be destroyed
 * from elsewhere.
 */
#include "shell/ObjectPool.h"

#include "platform/core/TypeRegistry.h"
#include "shell/PooledObject.h"

namespace farm {

FARM_REGISTER_COMPONENT(ObjectPool);
FARM_REGISTER_COMPONENT(PooledObject);

void ObjectPool::Describe(Schema<ObjectPool>& s) { s.Field("_template", &ObjectPool::_template); }

void ObjectPool::Update() {
  PooledObject* original = _template.Get();
  if (!original || original->Owner().IsDestroyed()) platform::Destroy(&Owner());
}

PooledObject* ObjectPool::GetObject() {
  if (_availableObjects.empty()) return CreateNew();
  Handle<PooledObject> last = _availableObjects.back();
  // The entry leaves the list before it is checked, so one whose object is gone is dropped for
  // good.
  _availableObjects.pop_back();
  PooledObject* obj = last.Get();
  // Destroyed from outside (or about to be, at the end of this frame): make a fresh one.
  if (!obj || obj->Owner().IsDestroyed()) {
    PooledObject* fresh = CreateNew();
    if (fresh) fresh->Owner().SetActive(true);
    return fresh;
  }
  obj->Owner().SetActive(true);
  return obj;
}

void ObjectPool::AddObject(PooledObject* obj) {
  if (!obj) return;
  obj->Owner().SetActive(false);
  _availableObjects.emplace_back(obj);
}

PooledObject* ObjectPool::CreateNew() {
  PooledObject* original = _template.Get();
  Scene* scene = Owner().GetScene();
  if (!original || !scene) {
    LogWarning("ObjectPool '{0}': no template to copy", Owner().Name);
    return nullptr;
  }
  GameObject* copy = scene->Instantiate(original->Owner());
  copy->SetParent(&Owner(), false);
  PooledObject* obj = copy->GetComponent<PooledObject>();
  obj->Pool = Handle<ObjectPool>(this);
  return obj;
}

ObjectPool* ObjectPool::GetPool(PooledObject* poolTemplate) {
  Scene* scene = poolTemplate ? poolTemplate->Owner().GetScene() : nullptr;
  if (!scene) return nullptr;
  // A pool lives as long as its template.
  GameObject* go = scene->CreateObject(poolTemplate->Owner().Name + " Pool");
  auto* pool = go->AddComponent<ObjectPool>();
  pool->_template = Handle<PooledObject>(poolTemplate);
  return pool;
}

void PooledObject::Describe(Schema<PooledObject>& s) {
  s.Field("Pool", &PooledObject::Pool)
      .Method("ReturnToPool", &PooledObject::ReturnToPool)
      .Method("Create", &PooledObject::Create);
}

void PooledObject::CheckPoolInstance() {
  // GetPool makes a new pool at each call; this check is what keeps a template to one.
  if (!_poolInstanceForTemplate) {
    _poolInstanceForTemplate = Handle<ObjectPool>(ObjectPool::GetPool(this));
  }
}

void PooledObject::Create(int count) {
  CheckPoolInstance();
  ObjectPool* pool = _poolInstanceForTemplate.Get();
  if (!pool) return;
  // Each pass adds one idle entry: with 1 idle and a count of 3 it makes two copies, with 3 or
  // more idle none.
  while (pool->AvailableObjectsCount() < count) {
    PooledObject* obj = pool->CreateNew();
    if (!obj) return;
    pool->AddObject(obj);
  }
}

void PooledObject::ReturnToPool() {
  if (ObjectPool* pool = Pool.Get()) {
    pool->AddObject(this);
  } else {
    platform::Destroy(&Owner());
  }
}

void PooledObject::SetParent(platform::Transform* parent) {
  if (parent) {
    GetTransform().SetParent(parent);
  } else if (ObjectPool* pool = Pool.Get()) {
    GetTransform().SetParent(&pool->GetTransform());
  } else {
    GetTransform().SetParent(nullptr);
  }
}

}  // namespace farm
