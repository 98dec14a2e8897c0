/*
 * Builds the JSON document that describes the running game at the moment of the call.
 * StateDump::build combines the world's clock and scenes, the objects of the activated scenes, the
 * stored preferences and the logged errors with sections registered by name. The sections are
 * callbacks kept in the StateDump and run anew on each build, so whatever they refer to must stay
 * alive until they are removed or replaced.
 */
#include "engine/app/state_dump.h"

#include "engine/app/object_view.h"
#include "engine/core/log.h"
#include "engine/io/prefs_store.h"

namespace engine {
namespace {

nlohmann::json dump_object(const Object& object, const Scene& scene) {
  ObjectView view = view_object(object);
  nlohmann::json out = {{"path", object.path()},
                        {"scene", scene.name()},
                        {"name", object.name()},
                        {"visible", view.visible}};
  // The optional parts are left out rather than written as null, so a reader must test for a key
  // before using it.
  if (view.rect) out["rect"] = {view.rect->x, view.rect->y, view.rect->width, view.rect->height};
  if (view.drawn)
    out["drawn"] = {view.drawn->x, view.drawn->y, view.drawn->width, view.drawn->height};
  if (view.text) out["text"] = *view.text;
  if (view.sprite) out["sprite"] = *view.sprite;
  if (view.interactable) out["interactable"] = *view.interactable;
  if (view.particles) out["particles"] = *view.particles;
  return out;
}

// Without a store the result is an empty object, so "store" is present in the dump either way.
nlohmann::json dump_store(const PrefsStore* store) {
  nlohmann::json out = nlohmann::json::object();
  if (!store) return out;
  // The visit writes the value with its own JSON type, whichever alternative the entry holds.
  for (const PrefsStore::Entry& entry : store->entries())
    std::visit([&](const auto& value) { out[entry.key] = value; }, entry.value);
  return out;
}

nlohmann::json dump_sections(const std::map<std::string, StateDump::Section>& sections) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, section] : sections) {
    // A section that throws appears as null, and the ones after it still run. An empty
    // std::function ends up here too, because calling it throws bad_function_call.
    try {
      out[name] = section();
    } catch (const std::exception& e) {
      // A broken section must not take the whole dump down with it.
      log::error("state dump: section '" + name + "' failed: " + e.what());
      out[name] = nullptr;
    }
  }
  return out;
}

}  // namespace

void StateDump::add_section(std::string name, Section section) {
  sections_[std::move(name)] = std::move(section);
}

void StateDump::remove_section(const std::string& name) {
  // Erasing a name that was never added does nothing.
  sections_.erase(name);
}

nlohmann::json dump_objects(const World& world) {
  nlohmann::json objects = nlohmann::json::array();
  for (const auto& scene : world.scenes()) {
    // Scenes still loading are named under "loading" by build, but their objects are not listed.
    if (!scene->activated()) continue;
    scene->visit(
        [&](const Object& object) {
          objects.push_back(dump_object(object, *scene));
          return true;
        },
        /*include_inactive=*/false);
  }
  return objects;
}

nlohmann::json StateDump::build(const World& world) const {
  nlohmann::json scenes = nlohmann::json::array(), loading = nlohmann::json::array();
  for (const auto& scene : world.scenes())
    (scene->activated() ? scenes : loading).push_back(scene->name());
  const Scene* active = world.active_scene();
  nlohmann::json sections = dump_sections(sections_);  // first: a failing section logs an error
  // A braced list is evaluated from left to right, so "errors" is read after the objects and the
  // store, and includes what building those may have logged.
  nlohmann::json out = {
      {"frame", world.time().frame_count()},
      {"time", world.time().time()},
      {"real_time", world.time().unscaled_time()},
      {"scenes", scenes},
      {"loading", loading},
      {"active_scene", active ? nlohmann::json(active->name()) : nlohmann::json(nullptr)},
      {"objects", dump_objects(world)},
      {"store", dump_store(world.service<PrefsStore>())},
      {"errors", log::recent_errors()},
  };
  out["sections"] = std::move(sections);
  return out;
}

}  // namespace engine
