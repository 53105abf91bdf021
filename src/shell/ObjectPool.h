#pragma once
#include <string>
#include <vector>

#include "shell/SharedTypes.h"

namespace farm {

class PooledObject;

// Reusable instances of one template. Idle instances are inactive and handed out last in,
// first out.
class ObjectPool : public Component {
 public:
  // An idle instance, activated; a new one when none is idle (left as the template's copy
  // made it), or a new active one when the idle one was destroyed meanwhile.
  PooledObject* GetObject();
  // Deactivates `obj` and keeps it idle.
  void AddObject(PooledObject* obj);
  // A new instance under the pool, returning to it.
  PooledObject* CreateNew();
  // Idle entries, counting any destroyed from outside since.
  int AvailableObjectsCount() const { return static_cast<int>(_availableObjects.size()); }
  PooledObject* Template() const { return _template.Get(); }

  // A new pool for `poolTemplate` on a new object named "<template name> Pool".
  static ObjectPool* GetPool(PooledObject* poolTemplate);

  // A pool whose template is gone (its mini-game was let go) goes too, with its instances.
  void Update() override;

  static void Describe(Schema<ObjectPool>& s);

 private:
  std::vector<Handle<PooledObject>> _availableObjects;
  Handle<PooledObject> _template;
};

}  // namespace farm
