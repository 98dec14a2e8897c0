// A color with float channels 0..1, as fades and tweens blend them.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/media/image.h"

namespace Tintwise::Utils {

// Blends in float and rounds to bytes only in ToRgba, so repeated steps of a fade do not pile up
// rounding.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  static Color Lerp(const Color& from, const Color& to, float t) {
    // The last frame of a fade can push t past 1; the clamp holds the result at the target.
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
  }
  engine::Rgba ToRgba() const {
    auto byte = [](float v) {
      // Rounds to the nearest byte: 0.5 gives 127.5 and so 128.
      return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(r), byte(g), byte(b), byte(a)};
  }
  bool operator==(const Color&) const = default;

  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
};

}  // namespace Tintwise::Utils
