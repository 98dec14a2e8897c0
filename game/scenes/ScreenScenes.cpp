// The three screen scenes. Each has its camera and a canvas with its screen; the screen opens
// when the scene manager announces the scene.
#include "engine/core/world.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/ScreenAnnouncer.h"

namespace Tintwise::Scenes {
namespace {

struct ScreenLook {
  const char* scene;
  const char* logPrefix;
  const char* title;
  engine::ClearColor clear;
};

void BuildScreen(engine::Scene& scene, const ScreenLook& look) {
  engine::World& world = scene.world();
  engine::Object& camera = scene.create_object("Camera");
  camera.add_component<engine::Camera>().clear_color = look.clear;

  engine::Object& canvas = scene.create_object(std::string(look.scene) + "Canvas");
  AddCanvas(canvas, 0);
  engine::Object& screen = canvas.create_child("Screen");
  Stretch(screen);
  auto& background = screen.add_component<engine::ui::Image>();
  background.sprite = UiSprite(world, "backgrounds/gradient");
  background.raycast_target = false;
  AddImage(screen, "Logo", UiSprite(world, "screens/logo"), {0.5f, 0}, {0, 260}, {760, 380})
      .preserve_aspect = true;
  AddLabel(screen, "Title", look.title, 72, {0.5f, 0.5f}, {0, 0}, {1000, 200});

  auto& announcer = canvas.add_component<Monos::ScreenAnnouncer>();
  announcer.sceneName = look.scene;
  announcer.logPrefix = look.logPrefix;
  announcer.screen = &screen;
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
  BuildScreen(scene, {"MainMenu", "Tintwise [Menu]: ", "Main menu", {250, 170, 120, 255}});
}
void BuildGameScene(engine::Scene& scene) {
  BuildScreen(scene, {"Game", "Tintwise [Game]: ", "Game", {120, 170, 250, 255}});
}
void BuildShopScene(engine::Scene& scene) {
  BuildScreen(scene, {"Shop", "Tintwise [Tienda]: ", "Shop", {170, 120, 250, 255}});
}

}  // namespace Tintwise::Scenes
