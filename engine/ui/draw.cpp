#include "engine/ui/draw.h"

#include <algorithm>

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
          for (Canvas* c : o.get_components<Canvas>())
            if (c->enabled()) out.push_back(c);
          return true;
        },
        /*include_inactive=*/false);
  }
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
  for (Graphic* g : o.get_components<Graphic>())
    if (g->enabled()) out.push_back({g, canvas, s.alpha, s.blocks, s.dim, s.clip});
  for (size_t i = 0; i < o.child_count(); ++i) collect_subtree(o.child(i), canvas, s, false, out);
}

// Canvas groups above the canvas object itself still count (a group around a nested canvas).
GroupState inherited_groups(const Object& o) {
  GroupState s;
  for (const Object* p = o.parent(); p; p = p->parent()) s = apply_group(*p, s);
  return s;
}

// A control's look for its state: its target graphic dimmed when it cannot be used and
// highlighted under the mouse; anything else below a control that cannot be used dims with it.
Rgba state_tint(const DrawItem& item, const Selectable* hovered) {
  const Graphic& g = *item.graphic;
  for (Selectable* s : g.object().get_components<Selectable>()) {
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
  DrawList list;
  for (const DrawItem& item : collect_graphics(world)) build_item(item, vp, hovered, list);
  list.flush(renderer);
}

void draw_world(const World& world, Renderer& renderer) {
  renderer.begin_frame(clear_color(world));
  draw_canvases(world, renderer);
  renderer.end_frame();
}

}  // namespace engine::ui
