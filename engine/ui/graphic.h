// Graphic: the base of everything a canvas draws (Image, RawImage, Text, particle effects).
// A graphic builds triangles in canvas coordinates from its object's rectangle; the canvas
// drawing (draw.h) calls build() for every enabled graphic on a visible object, in hierarchy
// order, and hit-testing (input.h) asks raycast targets whether a point falls on them.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/geometry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct DrawContext {
  float alpha = 1;                // product of the canvas groups above
  Rgba tint{255, 255, 255, 255};  // a non-interactable button's dimmed look
  float output_scale = 1;         // output pixels per logical unit (text renders at this size)
  Vec2 output_origin{};           // where logical (0, 0) lands in the output, in output pixels
};

class Graphic : public Component {
 public:
  Rgba color{255, 255, 255, 255};
  // Hit-testing considers only raycast targets.
  bool raycast_target = true;

  virtual void build(DrawList& out, const DrawContext& context) = 0;
  // Whether `canvas_point` falls on the graphic (its rectangle by default).
  virtual bool hit(Vec2 canvas_point) const;

 protected:
  Rgba final_color(const DrawContext& context) const {
    return with_alpha_scaled(multiply(color, context.tint), context.alpha);
  }
};

// Drawn under the graphics of its object: the same shapes moved by `offset` (canvas units,
// y downward) in `color` (multiplied by the graphic's texture and alpha).
class DropShadow : public Component {
 public:
  Vec2 offset{4, 4};
  Rgba color{0, 0, 0, 128};
};

}  // namespace engine::ui
