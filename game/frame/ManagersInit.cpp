/*
 * Turns multi-touch off, gathers the managers if none were listed, and brings them up in two full
 * passes from the creation hook.
 */
#include "game/frame/ManagersInit.h"

#include "engine/core/world.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/input.h"

namespace Tintwise::Utils {

void ManagersInit::awake() {
  if (auto* input = world().service<engine::ui::Input>()) input->set_multi_touch_enabled(false);
  if (Managers.empty()) Managers = object().get_components_in_children<InitializableBehaviour>();
  InitManagers();
  AfterInitManagers();
}

void ManagersInit::InitManagers() {
  for (InitializableBehaviour* manager : Managers)
    if (manager) manager->Init();
}

void ManagersInit::AfterInitManagers() {
  // Starts after the first loop has ended, so even the first manager can find the last one through
  // Instance.
  for (InitializableBehaviour* manager : Managers)
    if (manager) manager->AfterManagersInit();
}

void ManagersInit::RemovePreferences() {
  if (auto* store = world().service<engine::PrefsStore>()) store->delete_all();
}

}  // namespace Tintwise::Utils
