// Full-screen fades: one color over everything, blended in real time (so a paused game still
// fades), in one step or a sequence of steps. The fade is a component of the start-up object
// (the scene transitions manager's), made on first use; its fader ("UI_CameraFader", a canvas
// with one full-screen image) is kept across scene switches, and the fades run as its routines,
// so they go on while scenes change underneath. Fades started while one runs wait their turn:
// every step blends from where the one before ended and every action runs, once, in order.
//
//   if (auto* fade = CameraFade::Instance()) fade->StartFade(Color::Black(), 0.4f, 99, covered);
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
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

class CameraFade : public engine::Component {
 public:
  // The running world's fade (on the scene transitions manager's object), or null without one.
  static CameraFade* Instance();

  void StartFade(Color newColor, float duration, int canvasSortingOrder = 99,
                 std::function<void()> onComplete = nullptr);
  void StartFade(std::vector<Color> colors, std::vector<float> durations, std::vector<float> waits,
                 int canvasSortingOrder = 99, std::vector<std::function<void()>> actions = {});
  void StartFade(const FadeData& data);
  void SetCurrentCanvas(engine::ui::Canvas* canvas);

  engine::ui::Canvas* currentCanvas = nullptr;
  engine::ui::Canvas* overlayCanvas = nullptr;
  const Color& CurrentColor() const { return currentColor; }
  const Color& TargetColor() const { return targetColor; }
  bool Fading() const { return static_cast<bool>(runner); }

 private:
  struct Step {
    Color color;
    float duration = 0, wait = 0;
    int sortingOrder = 99;
    std::function<void()> action;
  };

  bool EnsureFader();  // (re)makes the fader when it does not exist in the running world
  engine::Routine RunSteps();
  engine::Routine Fade(float duration);

  std::deque<Step> steps;
  engine::RoutineHandle runner;
  Color currentColor = Color::Clear();
  Color targetColor = Color::Clear();
  engine::ui::Image* currentImg = nullptr;
  std::weak_ptr<const bool> faderAlive;
};

}  // namespace Tintwise::Utils
