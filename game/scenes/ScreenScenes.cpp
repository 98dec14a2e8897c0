// The main menu and shop scenes, until their screens are built: each has its camera and a
// canvas with its screen, which opens when the scene manager announces the scene. The main menu
// already has its play button. The game scene is GameScene.cpp.
#include "engine/core/world.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/ScreenAnnouncer.h"
#include "game/screens/StoryPlayButton.h"

namespace Tintwise::Scenes {
namespace {

struct ScreenLook {
  const char* scene;
  const char* logPrefix;
  const char* title;
  engine::ClearColor clear;
};

engine::Object& BuildScreen(engine::Scene& scene, const ScreenLook& look) {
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
  return screen;
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
  engine::Object& screen =
      BuildScreen(scene, {"MainMenu", "Tintwise [Menu]: ", "Main menu", {250, 170, 120, 255}});
  auto& play =
      AddWideButton(screen, "PlayButton", "green", "PLAY", {0.5f, 0.5f}, {0, 260}, {520, 190});
  screen.add_component<Monos::StoryPlayButton>().button = &play;
}
void BuildShopScene(engine::Scene& scene) {
  BuildScreen(scene, {"Shop", "Tintwise [Tienda]: ", "Shop", {170, 120, 250, 255}});
}

}  // namespace Tintwise::Scenes
