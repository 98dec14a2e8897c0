/*
 * Works out where a UI object's rectangle lies from its Transform, its anchors and its ancestors.
 * The free functions accept any object and supply defaults for a root canvas or a missing
 * RectTransform; the methods build on them. Position lives in the Transform and size in
 * size_delta_, and everything else is recomputed on each call, so a parent's new size shows at the
 * next read.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace engine::ui {

bool is_root_canvas(const Object& object) {
  if (!object.get_component<Canvas>()) return false;
  for (Object* p = object.parent(); p; p = p->parent())
    if (p->get_component<Canvas>()) return false;
  return true;
}

// Recurses through RectTransform::size, which asks for the parent's size in turn. The climb ends
// at a root canvas, an object without a RectTransform or one without a parent.
Vec2 rect_size(const Object& object) {
  if (is_root_canvas(object)) return {float(kLogicalWidth), float(kLogicalHeight)};
  if (auto* rt = object.get_component<RectTransform>()) return rt->size();
  return {0, 0};
}

Vec2 rect_pivot(const Object& object) {
  if (is_root_canvas(object)) return {0.5f, 0.5f};
  if (auto* rt = object.get_component<RectTransform>()) return rt->pivot;
  return {0.5f, 0.5f};
}

Rect local_rect(const Object& object) {
  Vec2 s = rect_size(object), p = rect_pivot(object);
  return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Affine2 local_to_world(const Object& object) {
  // A root canvas ignores its own Transform. Its origin is the canvas centre, (540, 960), which
  // must match the 0.5 pivot in rect_pivot for its top-left corner to land on (0, 0).
  if (is_root_canvas(object))
    return Affine2::translation(kLogicalWidth * 0.5f, kLogicalHeight * 0.5f);
  const Transform& t = object.transform();
  Affine2 local = Affine2::trs(t.x, t.y, t.rotation, t.scale_x, t.scale_y);
  // The object's own matrix applies first, then the parent's; swapping the factors would misplace
  // children of rotated or scaled parents.
  return object.parent() ? local_to_world(*object.parent()) * local : local;
}

namespace {

// The point of the parent's rectangle at fraction f, relative to the parent's pivot.
Vec2 parent_point(const Object& object, Vec2 f) {
  // Without a parent the Transform is already in canvas coordinates, so the point is measured from
  // the canvas's top-left.
  if (!object.parent()) return {f.x * kLogicalWidth, f.y * kLogicalHeight};
  Rect r = local_rect(*object.parent());
  return {r.x + f.x * r.width, r.y + f.y * r.height};
}

Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

namespace {

// The part of the size the anchors take from the parent.
Vec2 anchored_span(const RectTransform& rect) {
  const Object& object = rect.object();
  Vec2 parent = object.parent() ? rect_size(*object.parent())
                                : Vec2{float(kLogicalWidth), float(kLogicalHeight)};
  return {parent.x * (rect.anchor_max.x - rect.anchor_min.x),
          parent.y * (rect.anchor_max.y - rect.anchor_min.y)};
}

}  // namespace

// With a parent 400 wide, anchors at 0.25 and 0.75 span 200, and a delta of -20 gives 180. Equal
// anchors span nothing, so the delta is the whole size.
Vec2 RectTransform::size() const {
  Vec2 span = anchored_span(*this);
  return {span.x + size_delta_.x, span.y + size_delta_.y};
}

void RectTransform::set_size(Vec2 size) {
  // Straight from the span, so a size set is read back exactly (animations ease in tiny steps).
  Vec2 span = anchored_span(*this);
  size_delta_ = {size.x - span.x, size.y - span.y};
}

Vec2 RectTransform::anchored_position() const {
  // The pivot picks the reference point between the anchors. In a 400x200 parent with a centred
  // pivot, anchors (0, 0) to (1, 1) and pivot (0, 1) give (-200, 100); a local position of (-190,
  // 90) then reads as (10, -10).
  Vec2 ref = parent_point(object(), lerp(anchor_min, anchor_max, pivot));
  Vec2 local = local_position();
  return {local.x - ref.x, local.y - ref.y};
}

void RectTransform::set_anchored_position(Vec2 position) {
  Vec2 ref = parent_point(object(), lerp(anchor_min, anchor_max, pivot));
  set_local_position({ref.x + position.x, ref.y + position.y});
}

Vec2 RectTransform::local_position() const {
  return {object().transform().x, object().transform().y};
}

void RectTransform::set_local_position(Vec2 position) {
  object().transform().x = position.x;
  object().transform().y = position.y;
}

Vec2 RectTransform::world_position() const {
  return local_to_world(object()).apply({0, 0});
}

void RectTransform::set_world_position(Vec2 position) {
  Vec2 local = position;
  // Only the parent's matrix is undone: the pivot is the object's origin, so its own rotation and
  // scale do not move it.
  if (object().parent()) local = local_to_world(*object().parent()).inverse().apply(position);
  set_local_position(local);
}

float RectTransform::rotation() const {
  return object().transform().rotation;
}
void RectTransform::set_rotation(float degrees) {
  object().transform().rotation = degrees;
}
Vec2 RectTransform::scale() const {
  return {object().transform().scale_x, object().transform().scale_y};
}

void RectTransform::set_scale(Vec2 scale) {
  object().transform().scale_x = scale.x;
  object().transform().scale_y = scale.y;
}

Rect RectTransform::local_rect() const {
  // The qualifier is needed because this member hides the free function of the same name.
  return ui::local_rect(object());
}

Quad RectTransform::world_corners() const {
  Affine2 m = local_to_world(object());
  Rect r = local_rect();
  return {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}),
          m.apply({r.x + r.width, r.y + r.height}), m.apply({r.x, r.y + r.height})};
}

Rect RectTransform::world_bounds() const {
  Quad q = world_corners();
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const Vec2& p : q) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::contains(Vec2 canvas_point) const {
  // Testing in local space follows rotation and scale exactly, where world_bounds would also
  // accept the empty corners around a turned rectangle.
  Vec2 p = local_to_world(object()).inverse().apply(canvas_point);
  return local_rect().contains(p);
}

}  // namespace engine::ui
