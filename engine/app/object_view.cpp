#include "engine/app/object_view.h"

#include <vector>

namespace engine {
namespace {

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
    if (ancestor->name() == parts[count - 1]) --count;
    ancestor = ancestor->parent();
  }
  return count == 0;
}

}  // namespace

// Until the UI components exist, objects show when active and have no rect.
ObjectView view_object(const Object& object) {
  ObjectView view;
  view.visible = object.active_in_hierarchy();
  return view;
}

const Object* find_visible_object(const World& world, std::string_view path) {
  std::vector<std::string_view> parts = split_path(path);
  const Object* found = nullptr;
  for (const auto& scene : world.scenes()) {
    if (!scene->activated()) continue;
    scene->visit([&](const Object& object) {
      if (object.name() == parts.back() && ancestors_match(object, parts, parts.size() - 1) &&
          view_object(object).visible)
        found = &object;
      return found == nullptr;
    }, /*include_inactive=*/false);
    if (found) break;
  }
  return found;
}

}  // namespace engine
