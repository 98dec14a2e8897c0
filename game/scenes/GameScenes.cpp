#include "game/scenes/GameScenes.h"

#include "engine/app/app.h"
#include "game/scenes/GameDump.h"

namespace Tintwise::Scenes {

void RegisterGame(engine::App& app) {
  engine::SceneManager& scenes = app.scenes();
  scenes.register_scene(kStartupSceneName, BuildStartupScene);
  scenes.register_scene("MainMenu", BuildMainMenuScene);
  scenes.register_scene("Game", BuildGameScene);
  scenes.register_scene("Shop", BuildShopScene);
  app.add_dump_section("game", GameDumpSection);
  scenes.load_startup(kStartupSceneName);
}

}  // namespace Tintwise::Scenes
