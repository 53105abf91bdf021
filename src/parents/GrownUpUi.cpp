/*
 * Passes grown-ups' sounds to the game manager; without one, nothing plays.
 */
#include "parents/GrownUpUi.h"

#include "shell/GameManager.h"

namespace farm {

void PlayGrownUpSound(const char* name) {
  if (GameManager* gm = GameManager::InstanceIfAny()) gm->PlayUiSound(name);
}

}  // namespace farm
