// The start-up component: brings every manager up in two passes, Init on all of them, then
// AfterManagersInit on all of them, both in list order, inside its own creation hook.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Utils {

class ManagersInit : public engine::Component {
 public:
  // The managers in start-up order (scene data). Left empty, every active manager on this
  // object and below it is taken, in hierarchy order.
  std::vector<InitializableBehaviour*> Managers;

  void InitManagers();
  void AfterInitManagers();
  // Deletes every saved key (progress and settings). Bound to a control when wanted.
  void RemovePreferences();

 protected:
  void awake() override;
};

}  // namespace Tintwise::Utils
