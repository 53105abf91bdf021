#pragma once
#include "shell/SharedTypes.h"

namespace farm {

// Runs OnExecute WaitTime seconds after activation (with StartOnEnable) or after each
// WaitForSeconds call. Deactivation cancels every pending wait.
class Wait : public Component {
 public:
  bool StartOnEnable = false;
  Event<> OnExecute;
  float WaitTime = 0;

  void OnEnable() override;
  void OnDisable() override;
  // Starts one more wait; several may run at once.
  void WaitForSeconds();

  static void Describe(Schema<Wait>& s);

 private:
  Routine WaitThenExecute();
};

}  // namespace farm
