// Per-frame easing, the one smoothing rule of the widgets: each frame a value moves toward its
// target by the fraction min(1, dt * rate) of what is left. It never overshoots, whatever the
// frame time (a long frame lands on the target), and a step that leaves less than kEaseSnap
// lands on it too, so a value at rest equals its target exactly (floats would otherwise stop one
// rounding step short and a settled button would never be quite its base size).
//
//   size = EaseToward(size, baseSize * 0.8f, 10, dt);
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/media/renderer.h"

inline constexpr float kEaseSnap = 1e-4f;

inline float EaseFraction(float rate, float dt) {
  return std::clamp(dt * rate, 0.0f, 1.0f);
}

inline float EaseToward(float current, float target, float rate, float dt) {
  float next = current + (target - current) * EaseFraction(rate, dt);
  return std::abs(target - next) < kEaseSnap ? target : next;
}

inline engine::Vec2 EaseToward(engine::Vec2 current, engine::Vec2 target, float rate, float dt) {
  return {EaseToward(current.x, target.x, rate, dt), EaseToward(current.y, target.y, rate, dt)};
}

inline engine::Vec2 Scaled(engine::Vec2 v, float factor) {
  return {v.x * factor, v.y * factor};
}
