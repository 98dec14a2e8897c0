// Tintwise: the game's entry point. The command line and the frame loop live in engine/app;
// the game's scenes and managers in game/.
#include "engine/app/app.h"
#include "game/scenes/GameScenes.h"

int main(int argc, char** argv) {
  engine::AppOptions defaults;
  defaults.app_data = TINTWISE_DATA_DIR;
  return engine::app_main(argc, argv, defaults, Tintwise::Scenes::RegisterGame);
}
