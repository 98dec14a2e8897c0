#include "game/frame/ShortTween.h"

#include <algorithm>

#include "engine/core/time.h"

namespace Tintwise::Utils {

engine::Routine ShortTween::Play(double duration, float startValue, float endValue,
                                 std::function<void(float)> callback) {
  const engine::Time& time = co_await engine::routine_time();
  const double start = time.time();
  const double end = start + duration;
  while (time.time() < end) {
    const float t = static_cast<float>(std::clamp((time.time() - start) / duration, 0.0, 1.0));
    if (callback) callback(startValue + (endValue - startValue) * t);
    co_await engine::next_frame();
  }
  if (OnTweenFinished) OnTweenFinished();
  if (callback) callback(endValue);
}

}  // namespace Tintwise::Utils
