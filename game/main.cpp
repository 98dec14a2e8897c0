// Tintwise: the game's entry point. The command line and the frame loop live in engine/app.
#include "engine/app/app.h"
#include "engine/app/demo_scene.h"

int main(int argc, char** argv) {
  engine::AppOptions defaults;
  defaults.app_data = TINTWISE_DATA_DIR;
  return engine::app_main(argc, argv, defaults, [](engine::App& app) {
    engine::register_demo_scene(app);
    app.scenes().load_startup(engine::kDemoSceneName);
  });
}
