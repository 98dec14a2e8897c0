#include "engine/ui/draw.h"

#include <algorithm>
#include <array>

#include "engine/scene/camera.h"
#include "engine/ui/input.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"

namespace engine::ui {
namespace {

void collect_canvases(const World& world, std::vector<Canvas*>& out) {
  for (auto& scene : world.scenes()) {
    if (!scene->activated()) continue;
    scene->visit(
        [&](const Object& o) {
          // Nested canvases are collected here too, because the walk carries on below a canvas;
          // collect_subtree() relies on that when it stops at them.
          for (Canvas* c : o.get_components<Canvas>())
            if (c->enabled()) out.push_back(c);
          return true;
        },
        /*include_inactive=*/false);
  }
  // The sort must be stable: the order of collection is the tie-break between canvases with equal
  // sorting_order.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
}

struct GroupState {
  float alpha = 1;
  bool blocks = true;
  Rgba dim{255, 255, 255, 255};  // a control above that cannot be used: its label dims with it
  std::optional<Rect> clip;
};

GroupState apply_group(const Object& o, GroupState s) {
  for (CanvasGroup* g : o.get_components<CanvasGroup>()) {
    if (!g->enabled()) continue;
    s.alpha *= g->alpha;
    s.blocks = s.blocks && g->blocks_raycasts;
  }
  for (Selectable* control : o.get_components<Selectable>())
    if (!control->is_interactable()) s.dim = control->disabled_color;
  if (const RectMask* mask = o.get_component<RectMask>(); mask && mask->enabled()) {
    const auto* rect = o.get_component<RectTransform>();
    const Rect bounds = rect ? rect->world_bounds() : Rect{};
    s.clip = s.clip ? intersect(*s.clip, bounds) : bounds;
  }
  return s;
}

void collect_subtree(const Object& o, Canvas* canvas, GroupState s, bool is_canvas_root,
                     std::vector<DrawItem>& out) {
  if (!o.active_self()) return;
  if (!is_canvas_root && o.get_component<Canvas>()) return;  // drawn as its own canvas
  s = apply_group(o, s);
  const WindowFill* fill = o.get_component<WindowFill>();
  if (fill && !fill->enabled()) fill = nullptr;
  for (Graphic* g : o.get_components<Graphic>())
    if (g->enabled()) out.push_back({g, canvas, s.alpha, s.blocks, s.dim, s.clip, fill});
  for (size_t i = 0; i < o.child_count(); ++i) collect_subtree(o.child(i), canvas, s, false, out);
}

// Canvas groups above the canvas object itself still count (a group around a nested canvas).
GroupState inherited_groups(const Object& o) {
  GroupState s;
  // Starts at the parent because collect_subtree() applies the object's own groups; starting at
  // the object would count them twice.
  for (const Object* p = o.parent(); p; p = p->parent()) s = apply_group(*p, s);
  return s;
}

// A control's look for its state: its target graphic dimmed when it cannot be used and
// highlighted under the mouse; anything else below a control that cannot be used dims with it.
Rgba state_tint(const DrawItem& item, const Selectable* hovered) {
  const Graphic& g = *item.graphic;
  for (Selectable* s : g.object().get_components<Selectable>()) {
    // Only the control's target graphic takes the state colours. Being unusable is tested before
    // hovering, so a disabled control never highlights.
    if (s->graphic() != &g) continue;
    if (!s->is_interactable()) return s->disabled_color;
    if (s == hovered) return s->highlighted_color;
    return {255, 255, 255, 255};
  }
  return item.dim;
}

void add_shadow(DrawList& out, const DrawList& shape, const DropShadow& shadow) {
  DrawList moved = shape;
  for (auto& batch : moved.batches()) {
    for (Vertex& v : batch.vertices) {
      v.position = {v.position.x + shadow.offset.x, v.position.y + shadow.offset.y};
      // The shadow keeps only the vertex's alpha, so a faded graphic fades its shadow: 128 over
      // 128 gives (16384 + 127) / 255 = 64.
      v.color = {shadow.color.r, shadow.color.g, shadow.color.b,
                 uint8_t((int(shadow.color.a) * int(v.color.a) + 127) / 255)};
    }
  }
  out.append(moved);
}

void build_item(const DrawItem& item, const Viewport& vp, const Selectable* hovered,
                DrawList& out) {
  DrawContext context{item.alpha, state_tint(item, hovered), vp.scale, {vp.x, vp.y}};
  out.set_clip(item.clip);
  DropShadow* shadow = item.graphic->object().get_component<DropShadow>();
  if (!shadow || !shadow->enabled()) {
    item.graphic->build(out, context);
    return;
  }
  DrawList shape;
  item.graphic->build(shape, context);
  add_shadow(out, shape, *shadow);
  out.append(shape);
}

// `shape` with every vertex moved by x' = x * sx + dx, y' = y * sy + dy, drawn within `clip`.
void draw_mapped(const DrawList& shape, float sx, float dx, float sy, float dy,
                 const std::array<float, 4>& clip, Renderer& renderer) {
  DrawList moved = shape;
  for (auto& batch : moved.batches())
    for (Vertex& v : batch.vertices) v.position = {v.position.x * sx + dx, v.position.y * sy + dy};
  renderer.set_clip(clip.data());
  moved.flush(renderer);
}

struct Bounds {
  float x0, y0, x1, y1;
};

Bounds bounds_of(const DrawList& shape) {
  Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& batch : shape.batches())
    for (const Vertex& v : batch.vertices) {
      b.x0 = std::min(b.x0, v.position.x), b.x1 = std::max(b.x1, v.position.x);
      b.y0 = std::min(b.y0, v.position.y), b.y1 = std::max(b.y1, v.position.y);
    }
  return b;
}

// Which bars beside the canvas a shape reaches: those along the canvas edges it covers.
struct Sides {
  bool left, right, top, bottom;
};

Sides sides_covered(const DrawList& shape, const std::array<float, 4>& window) {
  const Bounds b = bounds_of(shape);
  const float w = float(kLogicalWidth), h = float(kLogicalHeight);
  constexpr float kSlack = 0.5f;  // a rectangle on the edge, give or take rounding
  return {window[0] < 0 && b.x0 <= kSlack, window[0] + window[2] > w && b.x1 >= w - kSlack,
          window[1] < 0 && b.y0 <= kSlack, window[1] + window[3] > h && b.y1 >= h - kSlack};
}

// Each bar a picture reaches takes the smoothed colors along that edge of it (WindowFill's
// edge textures), stretched across the bar.
void draw_edge_colors(const WindowFill& fill, const Sides& sides, Rgba color,
                      const std::array<float, 4>& window, Renderer& renderer) {
  const float w = float(kLogicalWidth), h = float(kLogicalHeight);
  const float left = window[0], top = window[1];
  const float right = window[0] + window[2], bottom = window[1] + window[3];
  DrawList bars;
  auto bar = [&](const Texture* t, float x0, float y0, float x1, float y1,
                 std::array<float, 4> uv) {
    bars.add_quad(t, Quad{Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}, uv, color);
  };
  // The bars reach a unit under the picture: the pixel column the canvas's edge falls on
  // belongs to neither side's rounding otherwise.
  constexpr float kSeam = 1;
  // Over each bar the far smoothed colors fade in, from the picture out to the window's edge.
  auto fade = [&](const Texture* t, float x0, float y0, float x1, float y1, std::array<float, 4> uv,
                  bool along_x, bool solid_at_end) {
    if (!t) return;
    Rgba solid = color, clear = color;
    clear.a = 0;
    const Rgba at0 = solid_at_end ? clear : solid, at1 = solid_at_end ? solid : clear;
    // Corners top-left, top-right, bottom-right, bottom-left; the fade runs along x or y.
    const Rgba tr = along_x ? at1 : at0, bl = along_x ? at0 : at1;
    const Vertex a{{x0, y0}, at0, {uv[0], uv[1]}}, b{{x1, y0}, tr, {uv[2], uv[1]}},
        c{{x1, y1}, at1, {uv[2], uv[3]}}, d{{x0, y1}, bl, {uv[0], uv[3]}};
    bars.add_triangle(t, a, b, c);
    bars.add_triangle(t, a, c, d);
  };
  // Texel centres: column 0 of the side texture is the left edge, 1 the right; row 0 of the
  // other the top edge, 1 the bottom.
  const Texture* s = fill.side_edges();
  const Texture* e = fill.top_bottom_edges();
  const Texture* fs = fill.far_side_edges();
  const Texture* fe = fill.far_top_bottom_edges();
  if (s && sides.left) {
    bar(s, left, top, kSeam, bottom, {0.25f, 0, 0.25f, 1});
    fade(fs, left, top, 0, bottom, {0.25f, 0, 0.25f, 1}, true, false);
  }
  if (s && sides.right) {
    bar(s, w - kSeam, top, right, bottom, {0.75f, 0, 0.75f, 1});
    fade(fs, w, top, right, bottom, {0.75f, 0, 0.75f, 1}, true, true);
  }
  if (e && sides.top) {
    bar(e, left, top, right, kSeam, {0, 0.25f, 1, 0.25f});
    fade(fe, left, top, right, 0, {0, 0.25f, 1, 0.25f}, false, false);
  }
  if (e && sides.bottom) {
    bar(e, left, h - kSeam, right, bottom, {0, 0.75f, 1, 0.75f});
    fade(fe, left, h, right, bottom, {0, 0.75f, 1, 0.75f}, false, true);
  }
  renderer.set_clip(window.data());
  bars.flush(renderer);
}

void draw_window_fill(const DrawList& shape, const DrawItem& item,
                      const std::array<float, 4>& window, Renderer& renderer) {
  if (item.fill->mode == WindowFill::Mode::Stretch) {
    // The canvas's rectangle onto the window's: whatever lies on the canvas's edges reaches
    // the window's.
    const float sx = window[2] / float(kLogicalWidth), sy = window[3] / float(kLogicalHeight);
    draw_mapped(shape, sx, window[0], sy, window[1], window, renderer);
  } else {
    const Rgba color = with_alpha_scaled(item.graphic->color, item.alpha);
    draw_edge_colors(*item.fill, sides_covered(shape, window), color, window, renderer);
    renderer.set_clip(nullptr);
    shape.flush(renderer);
  }
  renderer.set_clip(nullptr);
}

}  // namespace

std::vector<DrawItem> collect_graphics(const World& world) {
  std::vector<Canvas*> canvases;
  collect_canvases(world, canvases);
  std::vector<DrawItem> out;
  for (Canvas* c : canvases)
    collect_subtree(c->object(), c, inherited_groups(c->object()), true, out);
  return out;
}

Rgba clear_color(const World& world) {
  Rgba color{0, 0, 0, 255};
  for (auto& scene : world.scenes()) {
    if (!scene->activated()) continue;
    // visit() returns false when the callback stopped it, which here means a camera was found.
    bool found = !scene->visit(
        [&](const Object& o) {
          for (Camera* cam : o.get_components<Camera>()) {
            if (!cam->enabled()) continue;
            color = {cam->clear_color.r, cam->clear_color.g, cam->clear_color.b,
                     cam->clear_color.a};
            return false;
          }
          return true;
        },
        /*include_inactive=*/false);
    if (found) break;
  }
  return color;
}

void draw_canvases(const World& world, Renderer& renderer) {
  Viewport vp = renderer.viewport();
  const Input* input = world.service<Input>();
  const Selectable* hovered = input ? input->hovered_control() : nullptr;
  const std::array<float, 4> window = renderer.visible_area();
  // A window fill changes the clip: what is built before it is drawn first.
  const bool bars = window[0] < 0 || window[1] < 0 || window[2] > float(kLogicalWidth) ||
                    window[3] > float(kLogicalHeight);
  DrawList list;
  for (const DrawItem& item : collect_graphics(world)) {
    if (!item.fill || !bars) {
      build_item(item, vp, hovered, list);
      continue;
    }
    list.flush(renderer);
    list.clear();
    DrawList shape;
    build_item(item, vp, hovered, shape);
    draw_window_fill(shape, item, window, renderer);
  }
  list.flush(renderer);
}

void draw_world(const World& world, Renderer& renderer) {
  renderer.begin_frame(clear_color(world));
  draw_canvases(world, renderer);
  renderer.end_frame();
}

}  // namespace engine::ui
