// The configuration record of one scene. The records are shared, read-only scene data.
#pragma once

#include <string>

#include "engine/scene/scene_manager.h"

namespace Tintwise::Configs {

struct SceneLoadingConfig {
  std::string sceneName;
  const SceneLoadingConfig* previousScene = nullptr;  // carried, never consulted
  const SceneLoadingConfig* nextScene = nullptr;      // carried, never consulted
  engine::LoadMode loadMode = engine::LoadMode::Single;
  bool toBeInitLoaded = false;
  bool transitionCorrect = false;  // carried, never consulted
};

}  // namespace Tintwise::Configs
