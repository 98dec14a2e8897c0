/*
 * Runs color fades on a full-screen image from a queue of steps. The StartFade overloads all end
 * in the one that appends to the queue and starts RunSteps unless it is already running. RunSteps
 * takes one step at a time, sets targetColor and waits for Fade to paint the blend. currentColor
 * links the steps: Fade starts from it and stores the reached color there only at its end, so
 * during a blend it still holds the starting color.
 */
#include "game/frame/CameraFade.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/frame/ScenesTransitionsManager.h"

namespace Tintwise::Utils {

// Waits missing from the end of the list count as 0: durations {0.4, 0.6} with waits {0.2} give
// 1.2.
float FadeData::Duration() const {
  float total = 0;
  for (size_t i = 0; i < durations.size(); ++i)
    total += durations[i] + (i < waits.size() ? waits[i] : 0.0f);
  return total;
}

CameraFade* CameraFade::Instance() {
  auto* manager = ScenesTransitionsManager::Instance();
  if (!manager) return nullptr;
  auto* fade = manager->get_component<CameraFade>();
  if (!fade) fade = &manager->object().add_component<CameraFade>();
  return fade->EnsureFader() ? fade : nullptr;
}

bool CameraFade::EnsureFader() {
  auto alive = faderAlive.lock();
  if (alive && *alive) return true;
  engine::World& w = world();
  engine::Object& fader = w.instantiate([&]() -> engine::Object& {
    engine::Object& object = w.create_object("UI_CameraFader");
    overlayCanvas = &object.add_component<engine::ui::Canvas>();
    overlayCanvas->sorting_order = 99;
    auto& rect = object.add_component<engine::ui::RectTransform>();
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    auto& image = object.add_component<engine::ui::Image>();
    image.raycast_target = false;
    return object;
  });
  w.keep_alive(fader);
  faderAlive = overlayCanvas->lifetime();
  // A new fader starts out invisible, so the next blend must begin from clear and not from the
  // color the lost fader had.
  currentColor = Color::Clear();
  SetCurrentCanvas(overlayCanvas);
  // Nothing to show until a fade starts toward a visible color.
  overlayCanvas->set_enabled(false);
  return true;
}

void CameraFade::SetCurrentCanvas(engine::ui::Canvas* canvas) {
  currentCanvas = canvas;
  currentImg = canvas ? canvas->get_component<engine::ui::Image>() : nullptr;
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
  // The colors set the number of steps; shorter lists are filled up with 0 or no action, and
  // surplus entries are ignored.
  for (size_t i = 0; i < colors.size(); ++i)
    steps.push_back({colors[i], i < durations.size() ? durations[i] : 0.0f,
                     i < waits.size() ? waits[i] : 0.0f, canvasSortingOrder,
                     i < actions.size() ? std::move(actions[i]) : nullptr});
  if (!runner) runner = start_routine(RunSteps());
}

// One step after the other, each from the color the one before left.
engine::Routine CameraFade::RunSteps() {
  while (!steps.empty()) {
    // The step leaves the queue before the waits, so steps added meanwhile, even by this step's
    // own action, line up behind it and are met by the loop's next test.
    Step step = std::move(steps.front());
    steps.pop_front();
    targetColor = step.color;
    if (currentCanvas) currentCanvas->sorting_order = step.sortingOrder;
    auto fade = start_routine(Fade(step.duration));
    co_await fade;
    co_await engine::wait_real_seconds(step.wait);
    if (step.action) step.action();
  }
}

engine::Routine CameraFade::Fade(float duration) {
  if (currentColor.a == 0 && targetColor.a != 0 && currentCanvas) currentCanvas->set_enabled(true);
  if (duration > 0) {
    const engine::Time& time = co_await engine::routine_time();
    const Color from = currentColor;
    float t = 0;
    for (;;) {
      // With a duration of 0.4 and frames of 0.1 s, t goes 0.25, 0.5, 0.75, 1, and each value is
      // painted and given a frame before the end test.
      t += static_cast<float>(time.unscaled_delta_time()) / duration;
      if (currentImg) currentImg->color = Color::Lerp(from, targetColor, t).ToRgba();
      co_await engine::next_frame();
      if (t >= 1 - 1e-5f) break;  // fixed steps add up with rounding
    }
  }
  // The last t can stop just short of 1 or pass it, so the exact target is written here; a
  // duration of 0 comes straight to this line.
  if (currentImg) currentImg->color = targetColor.ToRgba();
  currentColor = targetColor;
  if (targetColor.a == 0 && currentCanvas) currentCanvas->set_enabled(false);
}

}  // namespace Tintwise::Utils
