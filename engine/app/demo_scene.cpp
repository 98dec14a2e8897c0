#include "engine/app/demo_scene.h"

#include "engine/app/app.h"
#include "engine/scene/camera.h"

namespace engine {

void register_demo_scene(App& app) {
  app.scenes().register_scene(kDemoSceneName, [](Scene& scene) {
    Object& camera = scene.create_object("Main Camera");
    camera.add_component<Camera>().clear_color = {46, 52, 64, 255};
  });
}

}  // namespace engine
