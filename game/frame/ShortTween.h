// A value run from a start to an end over some seconds of game time, handed to a callback
// every frame; the menus use it as a 0.3-second button delay:
//
//   start_routine(ShortTween::Play(0.3, [this](float v) { if (v >= 1) DoTheAction(); }));
#pragma once

#include <functional>

#include "engine/core/routine.h"

namespace Tintwise::Utils {

struct ShortTween {
  // Called at the end of every tween, right before the callback gets the end value.
  static inline std::function<void()> OnTweenFinished = [] {};

  // The caller starts the routine, hosted by itself. The callback gets the start value on the
  // first frame, intermediate values each frame, and exactly the end value last. A temporary
  // callback may capture only references and plain values (engine::kSafeRoutineCallable); pass
  // one that owns memory as a named std::function.
  template <class F>
  static engine::Routine Play(double duration, float startValue, float endValue, F&& callback) {
    static_assert(engine::kSafeRoutineCallable<F>,
                  "ShortTween::Play: a temporary callback may only capture references and plain "
                  "values (g++ 12 destroys it twice); pass a named std::function");
    return PlayFunction(duration, startValue, endValue,
                        std::function<void(float)>(std::forward<F>(callback)));
  }
  template <class F>
  static engine::Routine Play(double duration, F&& callback) {
    return Play(duration, 0, 1, std::forward<F>(callback));
  }

 private:
  static engine::Routine PlayFunction(double duration, float startValue, float endValue,
                                      std::function<void(float)> callback);
};

}  // namespace Tintwise::Utils
