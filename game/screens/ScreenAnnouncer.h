// Stands in for a screen controller until the real one exists: subscribes to the scene
// manager's announcements at creation (the connection goes with it), and opens its canvas when
// the loaded scene is its own.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/configs/SceneLoadingConfig.h"

namespace Tintwise::Monos {

class ScreenAnnouncer : public engine::Component {
 public:
  std::string sceneName;             // the scene this screen belongs to
  std::string logPrefix;             // "Tintwise [Menu]: "
  engine::Object* screen = nullptr;  // shown when the scene opens

  void ActivateUI(const Configs::SceneLoadingConfig& sceneConfig);
  int Opened() const { return opened; }

 protected:
  void awake() override;

 private:
  int opened = 0;
  engine::Connection sceneLoaded;
};

}  // namespace Tintwise::Monos
