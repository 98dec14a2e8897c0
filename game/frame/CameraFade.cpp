/*
 * Blends one full-screen image from color to color through routines run by the scene manager. The
 * StartFade overloads all end in the list form, which makes sure the fader exists and starts
 * Fades; that sets the shared target and duration for each step and awaits one Fade. currentColor
 * stays at the start of the blend until a Fade ends, so each step begins where the last one
 * finished.
 */
#include "game/frame/CameraFade.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/frame/ScenesTransitionsManager.h"

namespace Tintwise::Utils {

float FadeData::Duration() const {
  float total = 0;
  // The list of colors plays no part, and a missing wait counts as 0, as it does in Fades.
  for (size_t i = 0; i < durations.size(); ++i)
    total += durations[i] + (i < waits.size() ? waits[i] : 0.0f);
  return total;
}

CameraFade& CameraFade::Instance() {
  static CameraFade* instance = new CameraFade;  // one for the run
  instance->EnsureFader();
  return *instance;
}

bool CameraFade::EnsureFader() {
  // The flag belongs to the canvas, so the raw pointers are trusted only while it still reads
  // true; otherwise a new fader is built and they are replaced.
  auto alive = faderAlive.lock();
  if (alive && *alive) return true;
  auto* manager = ScenesTransitionsManager::Instance();
  // Without a manager there is no world to build in; the next call tries again.
  if (!manager) return false;
  engine::World& world = manager->world();
  engine::Object& fader = world.instantiate([&]() -> engine::Object& {
    engine::Object& object = world.create_object("UI_CameraFader");
    overlayCanvas = &object.add_component<engine::ui::Canvas>();
    overlayCanvas->sorting_order = 99;
    auto& rect = object.add_component<engine::ui::RectTransform>();
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    auto& image = object.add_component<engine::ui::Image>();
    image.raycast_target = false;
    return object;
  });
  world.keep_alive(fader);
  faderAlive = overlayCanvas->lifetime();
  currentColor = Color::Clear();
  SetCurrentCanvas(overlayCanvas);
  // Nothing to show until a fade starts toward a visible color.
  overlayCanvas->set_enabled(false);
  return true;
}

void CameraFade::SetCurrentCanvas(engine::ui::Canvas* canvas) {
  currentCanvas = canvas;
  currentImg = canvas ? canvas->get_component<engine::ui::Image>() : nullptr;
  // Only the image is reset here; currentColor keeps its value, and the next blend starts from
  // that.
  if (currentImg) currentImg->color = Color{1, 1, 1, 0}.ToRgba();
}

void CameraFade::StartFade(Color newColor, float duration, int canvasSortingOrder,
                           std::function<void()> onComplete) {
  std::vector<std::function<void()>> actions;
  if (onComplete) actions.push_back(std::move(onComplete));
  StartFade({newColor}, {duration}, {0.0f}, canvasSortingOrder, std::move(actions));
}

void CameraFade::StartFade(const FadeData& data) {
  StartFade(data.colors, data.durations, data.waits, 99, {});
}

void CameraFade::StartFade(std::vector<Color> colors, std::vector<float> durations,
                           std::vector<float> waits, int canvasSortingOrder,
                           std::vector<std::function<void()>> actions) {
  if (!EnsureFader()) return;
  if (currentCanvas) currentCanvas->sorting_order = canvasSortingOrder;
  auto* manager = ScenesTransitionsManager::Instance();
  if (!manager) return;
  manager->start_routine(
      Fades(std::move(colors), std::move(durations), std::move(waits), std::move(actions)));
}

engine::Routine CameraFade::Fades(std::vector<Color> colors, std::vector<float> durations,
                                  std::vector<float> waits,
                                  std::vector<std::function<void()>> actions) {
  for (size_t i = 0; i < colors.size(); ++i) {
    // A step without a duration gets 0, so Fade skips its loop and sets the color at once.
    currentDuration = i < durations.size() ? durations[i] : 0.0f;
    targetColor = colors[i];
    if (auto* manager = ScenesTransitionsManager::Instance()) {
      auto fade = manager->start_routine(Fade());
      co_await fade;
    } else {
      co_await engine::next_frame();
    }
    co_await engine::wait_real_seconds(i < waits.size() ? waits[i] : 0.0f);
    // Actions pair with colors by index and run after that step's wait, so an action given to the
    // first color runs before the second fade starts.
    if (i < actions.size() && actions[i]) actions[i]();
  }
}

engine::Routine CameraFade::Fade(std::function<void()> onComplete) {
  // The canvas is off while the fader is clear, so it must be on before the first blended frame.
  if (currentColor.a == 0 && targetColor.a != 0 && currentCanvas) currentCanvas->set_enabled(true);
  if (currentDuration > 0) {
    const engine::Time& time = co_await engine::routine_time();
    float t = 0;
    for (;;) {
      // Duration and target are read every frame: a second fade can retarget this one.
      t += currentDuration > 0 ? static_cast<float>(time.unscaled_delta_time()) / currentDuration
                               : 1;
      // t is a share of the whole blend: with 0.4 s and frames of 0.1 s it goes 0.25, 0.5, 0.75,
      // 1. The end test comes after the wait, so the full target color gets a frame before the
      // routine goes on.
      if (currentImg) currentImg->color = Color::Lerp(currentColor, targetColor, t).ToRgba();
      co_await engine::next_frame();
      if (t >= 1 - 1e-5f) break;  // fixed steps add up with rounding
    }
  }
  if (currentImg) currentImg->color = targetColor.ToRgba();
  currentColor = targetColor;
  // A clear result turns the canvas off again, so the next visible target has to pass the check at
  // the top.
  if (targetColor.a == 0 && currentCanvas) currentCanvas->set_enabled(false);
  if (onComplete) onComplete();
}

}  // namespace Tintwise::Utils
