// A scene: an ordered set of root objects that is loaded and unloaded as a whole. Objects of a
// scene only come alive (creation calls, updates, drawing) once the scene is activated. The
// SceneManager (engine/scene) loads scenes by name; the World keeps them in load order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;
class World;

// Names a scene for the whole run: a scene loaded again gets a new id, so whatever holds an id
// can tell that its scene has gone (World::find_scene(id) is null) even when a new one takes its
// memory. 0 is no scene.
using SceneId = uint64_t;

class Scene {
 public:
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  SceneId id() const { return id_; }
  World& world() const { return world_; }
  bool activated() const { return activated_; }
  // Persistent scenes (the start-up scene) are never unloaded by a single-mode load.
  bool persistent() const { return persistent_; }

  Object& create_object(std::string name);
  size_t root_count() const { return roots_.size(); }
  Object& root(size_t index) const { return *roots_[index]; }

  // The first object named by a "A/B/C" path from the roots (active or not), or null.
  Object* find(const std::string& path) const;

  template <class Fn>
  bool visit(Fn&& fn, bool include_inactive = true) const;

 private:
  friend class World;
  friend class Object;
  Scene(World& world, SceneId id, std::string name)
      : world_(world), id_(id), name_(std::move(name)) {}

  World& world_;
  SceneId id_;
  std::string name_;
  bool activated_ = false;
  bool persistent_ = false;
  std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace engine

#include "engine/core/object.h"

template <class Fn>
bool engine::Scene::visit(Fn&& fn, bool include_inactive) const {
  // One walk over every root, as Object::visit() over one subtree.
  bool finished = true;
  {
    Object::WalkScope walk(world_);
    for (size_t i = 0; finished && i < roots_.size(); ++i)
      finished = roots_[i]->visit_subtree(fn, include_inactive);
  }
  Object::end_of_walk(world_);
  return finished;
}
