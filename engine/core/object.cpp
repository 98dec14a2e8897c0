/*
 * Changes the scene graph and tells the World about each change that affects it. Ownership runs
 * downwards through unique_ptr lists, from a scene's roots to children and components, while
 * parent_ and scene_ point back up. Whether an object is active or destroyed is worked out by
 * climbing those pointers, so a flag set on one object covers its whole subtree at once.
 * Destruction here only marks, stops routines and queues; moves asked for during a walk are handed
 * to the World as closures that call the same method again.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

// ---- Component ---------------------------------------------------------------------------------

Component::~Component() {
  *alive_ = false;
  // A component that was never attached has no object, and so no world whose routines could be
  // stopped.
  if (object_) object_->world().routines().stop_all(this);
}

// Needs object_, which is null until Object::attach() sets it, so a component's constructor cannot
// call this.
World& Component::world() const {
  return object_->world();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled)
    world().component_enabled(*this);
  else
    world().component_disabled(*this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed() && object_->active_in_hierarchy() && !object_->destroyed();
}

RoutineHandle Component::start_routine(Routine routine) {
  if (destroyed() || !object_->active_in_hierarchy() || object_->destroyed()) {
    log::error("Cannot start a routine on '" + object_->path() +
               "': its object is inactive or the component is destroyed. Activate it first.");
    return {};
  }
  return world().routines().start(std::move(routine), this);
}

void Component::stop_routine(const RoutineHandle& handle) {
  world().routines().stop(handle);
}

void Component::stop_all_routines() {
  world().routines().stop_all(this);
}

void Component::destroy() {
  // Tests pending_removal_ and not alive_, because Object::destroy() clears alive_ too without
  // queuing a removal.
  if (pending_removal_) return;
  pending_removal_ = true;
  *alive_ = false;
  stop_all_routines();
  world().queue_removal(*this);
}

// ---- Object ------------------------------------------------------------------------------------

Object::Object(std::string name, Scene* scene, Object* parent)
    : name_(std::move(name)), scene_(scene), parent_(parent) {}

Object::~Object() {
  *memory_ = false;
  // Children first, then components, in reverse order of creation.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

World& Object::world() const {
  return scene_->world();
}

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool Object::active_in_hierarchy() const {
  if (!scene_->activated()) return false;
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::set_active(bool active) {
  if (active_ == active) return;
  // The effective state is compared before and after the change. Switching a child on below an
  // inactive parent gives false both times, so the World hears nothing until the parent itself is
  // activated.
  const bool was = active_in_hierarchy();
  active_ = active;
  const bool now = active_in_hierarchy();
  if (was == now) return;
  if (now)
    world().hierarchy_activated(*this);
  else
    world().hierarchy_deactivated(*this);
}

Object& Object::create_child(std::string name) {
  // The constructor is private, so std::make_unique could not call it.
  children_.push_back(std::unique_ptr<Object>(new Object(std::move(name), scene_, this)));
  world().object_created(*children_.back());
  return *children_.back();
}

std::vector<std::unique_ptr<Object>>& Object::siblings() {
  return parent_ ? parent_->children_ : scene_->roots_;
}

// Hands ownership to `out` so that erasing the list entry does not delete the object. parent_ is
// left as it was; the caller must put the object back into a list.
void Object::detach_from_parent(std::unique_ptr<Object>& out) {
  auto& list = siblings();
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  assert(it != list.end());
  out = std::move(*it);
  list.erase(it);
}

void Object::set_scene(Scene* scene) {
  scene_ = scene;
  // The whole subtree must follow, since world() and active_in_hierarchy() read each object's own
  // scene_.
  for (auto& child : children_) child->set_scene(scene);
}

Object::WalkScope::WalkScope(World& world) : world_(world) {
  world_.begin_walk();
}

Object::WalkScope::~WalkScope() {
  world_.end_walk();
}

void Object::end_of_walk(World& world) {
  world.apply_deferred_moves();
}

void Object::set_parent(Object* parent, int index) {
  if (world().walking()) {
    // Either object may be deleted before the move is made, so weak pointers to their memory_
    // guard the raw ones. The raw `parent` also tells a null target, meaning the scene's root,
    // from one that has expired.
    world().defer_move(
        [self = std::weak_ptr<const bool>(memory_), this,
         to = parent ? std::weak_ptr<const bool>(parent->memory_) : std::weak_ptr<const bool>(),
         parent, index] {
          if (!self.expired() && (!parent || !to.expired())) set_parent(parent, index);
        });
    return;
  }
  // Climbs from the new parent to its root; meeting this object on the way means the move would
  // close a loop.
  for (Object* p = parent; p; p = p->parent_) {
    if (p == this) {
      log::error("Cannot move '" + path() +
                 "' below itself or its own child; it stays where it is.");
      return;
    }
  }
  // Both answers depend on the old ancestors, so they are taken before parent_ changes.
  const bool was = active_in_hierarchy();
  const bool doomed = destroyed();
  std::unique_ptr<Object> self;
  // Must come before parent_ is set: siblings() picks the list from parent_, so it finds the old
  // list here and the new one below.
  detach_from_parent(self);
  parent_ = parent;
  if (parent) set_scene(parent->scene_);
  auto& list = siblings();
  // The index counts the list without this object: in A, B, C, moving A to index 1 gives B, A, C.
  // A negative or too large index means last.
  if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
  list.insert(list.begin() + index, std::move(self));
  // Its components may already be marked dead, and the subtree it joins is freed at the end of
  // the frame: either way it goes with the frame's destruction, torn down before anything is freed.
  if (doomed || destroyed()) {
    destroy();
    return;
  }
  const bool now = active_in_hierarchy();
  if (was != now) {
    if (now)
      world().hierarchy_activated(*this);
    else
      world().hierarchy_deactivated(*this);
  }
}

int Object::sibling_index() const {
  auto& list = const_cast<Object*>(this)->siblings();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Object::set_sibling_index(int index) {
  if (world().walking()) {
    world().defer_move([self = std::weak_ptr<const bool>(memory_), this, index] {
      if (!self.expired()) set_sibling_index(index);
    });
    return;
  }
  auto& list = siblings();
  std::unique_ptr<Object> self;
  detach_from_parent(self);
  if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
  list.insert(list.begin() + index, std::move(self));
}

// Takes one name per pass: "A/B" looks for A, then for B below it. An empty path gives this
// object. The first child with a matching name is followed, with no return to a later one of the
// same name.
Object* Object::find(std::string_view path) const {
  const Object* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& child : current->children_) {
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(current);
}

void Object::attach(std::unique_ptr<Component> component) {
  // Set before component_added(), since the component reaches its world through object_.
  component->object_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  world().component_added(c);
}

void Object::destroy() {
  if (destroy_requested_) return;
  // Set before the walk, so a clean-up that calls destroy() on this object again returns at once.
  destroy_requested_ = true;
  // Stopping a routine runs its clean-up guards, which may add components: walk by index.
  visit([](const Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      *c.alive_ = false;
      c.stop_all_routines();
    }
    return true;
  });
  world().queue_destroy(*this);
}

bool Object::destroyed() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->destroy_requested_) return true;
  return false;
}

// ---- Scene -------------------------------------------------------------------------------------

Scene::~Scene() {
  while (!roots_.empty()) roots_.pop_back();
}

Object& Scene::create_object(std::string name) {
  roots_.push_back(std::unique_ptr<Object>(new Object(std::move(name), this, nullptr)));
  world_.object_created(*roots_.back());
  return *roots_.back();
}

Object* Scene::find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& root : roots_) {
    if (root->name() != head) continue;
    if (slash == std::string::npos) return root.get();
    // Unlike Object::find(), a failed search goes on to the next root of the same name.
    if (Object* found = root->find(std::string_view(path).substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace engine
