/*
 * Turns an object's UI and particle components into a plain ObjectView, and finds objects by a
 * slash-separated path. A search walks the activated scenes, tests the object's own name, then its
 * ancestors, and only then builds a view for the caller's predicate to judge. Nothing is cached:
 * each view reads the components as they are at that moment.
 */
#include "engine/app/object_view.h"

#include <algorithm>
#include <vector>

#include "engine/fx/particle_effect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Shown: active, and no disabled canvas or fully transparent canvas group on it or above.
bool shown(const Object& object) {
  if (!object.active_in_hierarchy()) return false;
  for (const Object* o = &object; o; o = o->parent()) {
    for (const ui::Canvas* canvas : o->get_components<ui::Canvas>())
      if (!canvas->enabled()) return false;
    // A disabled group is ignored, while a disabled canvas hides. Testing each group alone is
    // enough: nested alphas of 0.5 and 0.5 still show.
    for (const ui::CanvasGroup* group : o->get_components<ui::CanvasGroup>())
      if (group->enabled() && group->alpha <= 0) return false;
  }
  return true;
}

// Always yields at least one part, so the caller may use back(): an empty path gives one empty
// part, and "A/" gives "A" and "".
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Whether the ancestors of `object`, nearest first, hold parts[0..count) in order.
bool ancestors_match(const Object& object, const std::vector<std::string_view>& parts,
                     size_t count) {
  const Object* ancestor = object.parent();
  while (count > 0 && ancestor) {
    // Ancestors that don't match are skipped. For "A/B/C", a C under A/X/B/Y passes Y, takes B,
    // passes X and takes A. Taking the nearest match leaves the most ancestors for the remaining
    // parts.
    if (ancestor->name() == parts[count - 1]) --count;
    ancestor = ancestor->parent();
  }
  return count == 0;
}

LogicalRect world_bounds_of(const Object& object, const ui::Rect& local) {
  const ui::Affine2 m = ui::local_to_world(object);
  const Vec2 corners[] = {m.apply({local.x, local.y}), m.apply({local.x + local.width, local.y}),
                          m.apply({local.x + local.width, local.y + local.height}),
                          m.apply({local.x, local.y + local.height})};
  // All four corners count because the transform may rotate: a 4 by 2 rect at the origin turned to
  // corners (0,0), (0,4), (-2,4), (-2,0) gives x -2, y 0, width 2, height 4.
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

ObjectView view_object(const Object& object) {
  ObjectView view;
  view.visible = shown(object);
  if (const auto* rect = object.get_component<ui::RectTransform>()) {
    ui::Rect bounds = rect->world_bounds();
    view.rect = LogicalRect{bounds.x, bounds.y, bounds.width, bounds.height};
  }
  if (const auto* image = object.get_component<ui::Image>(); image && image->sprite) {
    view.sprite = image->sprite->name;
    if (image->preserve_aspect) view.drawn = world_bounds_of(object, image->drawn_rect());
  }
  if (const auto* label = object.get_component<ui::Text>()) {
    view.text = label->text();
    // A label with no drawn width leaves `drawn` as it was; otherwise it replaces an image's on
    // the same object.
    if (label->drawn_rect().width > 0) view.drawn = world_bounds_of(object, label->drawn_rect());
  }
  if (const auto* selectable = object.get_component<ui::Selectable>())
    view.interactable = selectable->is_interactable();
  if (const auto* effect = object.get_component<fx::ParticleEffect>())
    view.particles = effect->live_particles();
  return view;
}

const Object* find_object(const World& world, std::string_view path,
                          const std::function<bool(const ObjectView&)>& accept,
                          bool include_inactive) {
  std::vector<std::string_view> parts = split_path(path);
  const Object* found = nullptr;
  for (const auto& scene : world.scenes()) {
    if (!scene->activated()) continue;
    scene->visit(
        [&](const Object& object) {
          // Cheapest test first: `accept` sees a view only when the whole path matches.
          if (object.name() == parts.back() && ancestors_match(object, parts, parts.size() - 1) &&
              accept(view_object(object)))
            found = &object;
          return found == nullptr;
        },
        include_inactive);
    if (found) break;
  }
  return found;
}

const Object* find_visible_object(const World& world, std::string_view path) {
  return find_object(world, path, [](const ObjectView& view) { return view.visible; });
}

}  // namespace engine
