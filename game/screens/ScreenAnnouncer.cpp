/*
 * Hides its canvas on creation, then shows it, counts the opening and logs it when its scene is
 * announced.
 */
#include "game/screens/ScreenAnnouncer.h"

#include "engine/core/log.h"
#include "game/frame/ScenesTransitionsManager.h"

namespace Tintwise::Monos {

using Utils::ScenesTransitionsManager;

void ScreenAnnouncer::awake() {
  if (screen) screen->set_active(false);
  if (auto* scenes = ScenesTransitionsManager::Instance())
    sceneLoaded = scenes->OnSceneLoaded.connect(this, &ScreenAnnouncer::ActivateUI);
}

void ScreenAnnouncer::ActivateUI(const Configs::SceneLoadingConfig& sceneConfig) {
  // Announcements for other scenes arrive here too and must leave the count and canvas alone.
  if (sceneConfig.sceneName != sceneName) return;
  ++opened;
  if (screen) screen->set_active(true);
  engine::log::info(logPrefix + "screen opened");
}

}  // namespace Tintwise::Monos
