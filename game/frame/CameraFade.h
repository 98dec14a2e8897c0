// Full-screen fades: one color over everything, blended in real time (so a paused game still
// fades), in one step or a sequence of steps. The fader ("UI_CameraFader", a canvas with one
// full-screen image) is made on first use and kept across scene switches; the fades run as
// routines of the scene manager, so they go on while scenes change underneath.
//
//   CameraFade::Instance().StartFade(Color::Black(), 0.4f, 99, [] { /* covered */ });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "game/frame/Color.h"

namespace engine::ui {
class Canvas;
class Image;
}  // namespace engine::ui

namespace Tintwise::Utils {

struct FadeData {
  std::vector<Color> colors;
  std::vector<float> durations;
  std::vector<float> waits;
  float Duration() const;
};

class CameraFade {
 public:
  static CameraFade& Instance();

  void StartFade(Color newColor, float duration, int canvasSortingOrder = 99,
                 std::function<void()> onComplete = nullptr);
  void StartFade(std::vector<Color> colors, std::vector<float> durations, std::vector<float> waits,
                 int canvasSortingOrder = 99, std::vector<std::function<void()>> actions = {});
  void StartFade(const FadeData& data);
  void SetCurrentCanvas(engine::ui::Canvas* canvas);

  engine::Routine Fade(std::function<void()> onComplete = nullptr);
  engine::Routine Fades(std::vector<Color> colors, std::vector<float> durations,
                        std::vector<float> waits, std::vector<std::function<void()>> actions);

  engine::ui::Canvas* currentCanvas = nullptr;
  engine::ui::Canvas* overlayCanvas = nullptr;
  const Color& CurrentColor() const { return currentColor; }
  const Color& TargetColor() const { return targetColor; }

 private:
  CameraFade() = default;
  bool EnsureFader();  // (re)makes the fader when it does not exist in the running world

  float currentDuration = 0;
  Color currentColor = Color::Clear();
  Color targetColor = Color::Clear();
  engine::ui::Image* currentImg = nullptr;
  std::weak_ptr<const bool> faderAlive;
};

}  // namespace Tintwise::Utils
