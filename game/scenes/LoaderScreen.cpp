// The loader screen: a full-screen panel that slides in from the right ("MoveToCenter") to
// cover a scene switch and slides out to the left ("Exit"). It lives with the start-up scene,
// above every screen and below the fader.
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/window_fill.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"

namespace Tintwise::Scenes {
namespace {

constexpr int kLoaderSortingOrder = 90;
constexpr float kSlide = 0.5f;  // matches the half second the scene switch waits for it

engine::fx::Clip Slide(float fromX, float toX, engine::fx::Ease ease) {
  engine::fx::Clip clip;
  clip.track(engine::fx::Property::Position, "Panel")
      .key(0, {fromX, 0})
      .key(kSlide, {toX, 0}, ease);
  clip.track(engine::fx::Property::Active, "Panel").key(0, {1});
  return clip;
}

}  // namespace

engine::Object& BuildLoaderScreen(engine::World& world) {
  engine::Object& loader = world.create_object("LoaderScreen");
  AddCanvas(loader, kLoaderSortingOrder);
  loader.add_component<engine::ui::CanvasGroup>();  // the switch lets presses through on "Exit"

  engine::Object& panel = loader.create_child("Panel");
  Stretch(panel);
  auto& background = panel.add_component<engine::ui::Image>();
  background.sprite = UiSprite(world, "screens/loader");
  background.color =
      background.sprite ? engine::Rgba{255, 255, 255, 255} : engine::Rgba{255, 140, 90, 255};
  panel.add_component<engine::ui::WindowFill>().mode = engine::ui::WindowFill::Mode::Edges;

  auto& animator = loader.add_component<engine::fx::Animator>();
  animator.unscaled_time = true;  // a paused game still switches scenes
  engine::fx::Clip hidden;
  hidden.track(engine::fx::Property::Position, "Panel").key(0, {engine::kLogicalWidth, 0});
  hidden.track(engine::fx::Property::Active, "Panel").key(0, {0});
  animator.add_state("Hidden", hidden);
  animator.add_state("MoveToCenter", Slide(engine::kLogicalWidth, 0, engine::fx::Ease::OutQuad));
  engine::fx::Clip exit = Slide(0, -engine::kLogicalWidth, engine::fx::Ease::InQuad);
  exit.next_state = "Hidden";
  animator.add_state("Exit", exit);
  return loader;
}

}  // namespace Tintwise::Scenes
