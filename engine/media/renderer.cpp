#include "engine/media/renderer.h"

#include <algorithm>

namespace engine {

Viewport Renderer::viewport() const {
  const float w = float(output_width()), h = float(output_height());
  const float scale = std::min(w / kLogicalWidth, h / kLogicalHeight);
  return {(w - kLogicalWidth * scale) * 0.5f, (h - kLogicalHeight * scale) * 0.5f, scale};
}

Vec2 Renderer::to_logical(float output_x, float output_y) const {
  Viewport v = viewport();
  return {(output_x - v.x) / v.scale, (output_y - v.y) / v.scale};
}

}  // namespace engine
