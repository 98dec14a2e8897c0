// Rect transforms: the rectangle of a UI object inside its parent's rectangle.
//
// Logical canvas coordinates, y grows downward: (0, 0) is the top-left of the 1080x1920 canvas.
// Anchors and pivots are fractions of a rectangle with (0, 0) at its top-left and (1, 1) at its
// bottom-right. The object's engine::Transform stays the one source of position (the pivot's
// place relative to the parent's pivot), rotation (degrees, counter-clockwise on screen) and
// scale; this component adds the rectangle and converts between the ways of placing it:
//
//   auto& rt = object.add_component<ui::RectTransform>();
//   rt.set_anchors({0, 1}, {0, 1});      // bottom-left corner of the parent
//   rt.pivot = {0, 1};
//   rt.set_size({200, 80});
//   rt.set_anchored_position({40, -40}); // 40 right of, 40 above the anchor
//
// The anchored position is derived from the transform and the parent's current rectangle, so a
// parent that is resized later does not move its children (set their positions again).
// A root canvas (a Canvas with no canvas above it) always covers the whole logical canvas.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/geometry.h"

namespace engine::ui {

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};

  void set_anchors(Vec2 min, Vec2 max) {
    anchor_min = min;
    anchor_max = max;
  }
  void set_anchor(Vec2 both) { set_anchors(both, both); }

  // The rectangle's size: the anchors' span of the parent plus size_delta.
  Vec2 size() const;
  void set_size(Vec2 size);
  Vec2 size_delta() const { return size_delta_; }
  void set_size_delta(Vec2 delta) { size_delta_ = delta; }

  // The pivot relative to the anchors' reference point in the parent.
  Vec2 anchored_position() const;
  void set_anchored_position(Vec2 position);

  // The pivot relative to the parent's pivot (the transform's x, y).
  Vec2 local_position() const;
  void set_local_position(Vec2 position);
  // The pivot in canvas coordinates.
  Vec2 world_position() const;
  void set_world_position(Vec2 position);

  float rotation() const;
  void set_rotation(float degrees);
  Vec2 scale() const;
  void set_scale(Vec2 scale);

  // The rectangle in the object's own axes, relative to the pivot (unscaled).
  Rect local_rect() const;
  // Corners in canvas coordinates (top-left, top-right, bottom-right, bottom-left).
  Quad world_corners() const;
  // Axis-aligned bounds of the corners, canvas coordinates.
  Rect world_bounds() const;
  bool contains(Vec2 canvas_point) const;

 private:
  Vec2 size_delta_{100, 100};
};

// Geometry of any object, with or without a RectTransform (then a point: size 0).
Vec2 rect_size(const Object& object);
Vec2 rect_pivot(const Object& object);
Rect local_rect(const Object& object);
// Local space (pivot at the origin) -> canvas coordinates.
Affine2 local_to_world(const Object& object);
// True for a Canvas with no canvas above it: it covers the logical canvas.
bool is_root_canvas(const Object& object);

}  // namespace engine::ui
