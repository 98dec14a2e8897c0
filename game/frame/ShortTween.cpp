#include "game/frame/ShortTween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace Tintwise::Utils {

engine::Routine ShortTween::PlayFunction(double duration, float startValue, float endValue,
                                         std::function<void(float)> callback) {
  const engine::Time& time = co_await engine::routine_time();
  const double start = time.time();
  const double end = start + duration;
  while (time.time() < end) {
    const float t = static_cast<float>(std::clamp((time.time() - start) / duration, 0.0, 1.0));
    float value = startValue + (endValue - startValue) * t;
    // Just before the end the value can round to it: only the last call carries the end, so an
    // action taken there runs once.
    if (value == endValue) value = std::nextafter(endValue, startValue);
    if (callback) callback(value);
    co_await engine::next_frame();
  }
  if (OnTweenFinished) OnTweenFinished();
  if (callback) callback(endValue);
}

}  // namespace Tintwise::Utils
