// Objects and components: the scene graph every screen and manager lives in.
//
// An Object has a name, an active flag, a parent, ordered children, a transform and components.
// Components get the lifecycle calls below, all on the main thread. Structural changes that
// could upset a traversal are deferred: destroy() takes effect at the end of the frame, after
// every per-frame call; the frame's update pass walks a snapshot, so objects created during it
// get their first update on the next frame; moves in the hierarchy made during a walk (visit(),
// and so every on_disable() and on_destroy() call) are made when the walk ends.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Object;
class Scene;
class World;

// Position, rotation about z (degrees, counter-clockwise) and scale, relative to the parent.
struct Transform {
  float x = 0, y = 0;
  float rotation = 0;
  float scale_x = 1, scale_y = 1;
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on an object that is active in its hierarchy, and not destroyed.
  bool is_active_and_enabled() const;
  bool destroyed() const { return !*alive_; }
  // Goes false when the component is destroyed; events use it to skip dead listeners.
  std::weak_ptr<const bool> lifetime() const { return alive_; }

  // Runs the routine up to its first wait and keeps resuming it each frame. Only an active
  // component can host routines: on an inactive one this logs an error and returns an ended
  // handle. Deactivating the object or destroying the component stops them.
  RoutineHandle start_routine(Routine routine);
  void stop_routine(const RoutineHandle& handle);
  void stop_all_routines();

  template <class T>
  T* get_component() const;

  // Removes this component at the end of the frame.
  void destroy();

 protected:
  // Creation: once, when the component first stands in an active hierarchy, after the builder
  // of its scene (or template) has filled every field. Look up siblings here, not peers.
  virtual void awake() {}
  // Each time the component becomes active and enabled; the first time right after awake().
  virtual void on_enable() {}
  // Once, before the component's first update, on the first frame it is active and enabled.
  virtual void start() {}
  // Each frame while active and enabled. Use world().time().delta_time(), never the wall clock,
  // so a time scale of 0 pauses it.
  virtual void update() {}
  // Each frame after every update() and every routine of the frame.
  virtual void late_update() {}
  // When it stops being active and enabled (also right before on_destroy()). Runs inside a walk
  // over the hierarchy: objects may be created at once, but a set_parent() or sibling move made
  // here happens when the walk is over.
  virtual void on_disable() {}
  // Once, at the end of the frame it was destroyed in; only if awake() ran. Inside a walk, as
  // on_disable(). Objects moved out of a destroyed subtree are destroyed all the same.
  virtual void on_destroy() {}

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_called_ = false;  // on_enable() ran and on_disable() has not since
  bool pending_removal_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Object {
 public:
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  // "Root/Child/Leaf", for logs and the state dump.
  std::string path() const;

  bool active_self() const { return active_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);

  Object* parent() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  Object& child(size_t index) const { return *children_[index]; }
  Object& create_child(std::string name);
  // Moves this object under `parent` (null: to the root of its scene), at `index` among the
  // new siblings (-1: last). Keeps the local transform. During a walk (visit(), on_disable(),
  // on_destroy()) the move, like set_sibling_index(), is queued and made when the walk ends.
  // An object that is being destroyed stays destroyed wherever it goes; one moved below a
  // destroyed object is destroyed with it.
  void set_parent(Object* parent, int index = -1);
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_last_sibling() { set_sibling_index(-1); }
  // The first object named by a "A/B/C" path below this one (active or not), or null.
  Object* find(std::string_view path) const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Scene& scene() const { return *scene_; }
  World& world() const;

  template <class T, class... A>
  T& add_component(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>,
                  "add_component<T>: T must derive from Component");
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }

  // This object's components first, then the children's, depth first in hierarchy order.
  // Objects that are not active in their hierarchy are skipped unless include_inactive.
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    visit(
        [&](const Object& o) {
          for (T* t : o.get_components<T>()) out.push_back(t);
          return true;
        },
        include_inactive);
    return out;
  }

  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    visit(
        [&](const Object& o) {
          found = o.get_component<T>();
          return found == nullptr;
        },
        include_inactive);
    return found;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroys the object, its children and their components at the end of the frame.
  void destroy();
  bool destroyed() const;

  // Depth-first walk in hierarchy order; `fn` returns false to stop. Returns false if stopped.
  // `fn` may create objects (those below a part not yet walked are walked too) and move them;
  // the moves are made once the outermost walk is over.
  template <class Fn>
  bool visit(Fn&& fn, bool include_inactive = true) const {
    bool finished;
    {
      WalkScope walk(world());
      finished = visit_subtree(fn, include_inactive);
    }
    end_of_walk(world());
    return finished;
  }

 private:
  friend class Scene;
  friend class World;
  friend class Component;
  Object(std::string name, Scene* scene, Object* parent);

  // Marks a walk as under way for as long as it lives, even when `fn` throws.
  class WalkScope {
   public:
    explicit WalkScope(World& world);
    ~WalkScope();
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    World& world_;
  };
  // Makes the moves queued during the walk, once no walk is under way any more.
  static void end_of_walk(World& world);

  template <class Fn>
  bool visit_subtree(Fn& fn, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) return true;
    if (!fn(*this)) return false;
    // By index: a child created meanwhile is appended (and walked), and moves wait for the end.
    for (size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->visit_subtree(fn, include_inactive)) return false;
    return true;
  }

  void attach(std::unique_ptr<Component> component);
  void detach_from_parent(std::unique_ptr<Object>& out);
  std::vector<std::unique_ptr<Object>>& siblings();
  void set_scene(Scene* scene);

  std::string name_;
  bool active_ = true;
  bool destroy_requested_ = false;
  Scene* scene_;
  Object* parent_;
  Transform transform_;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<bool> memory_ = std::make_shared<bool>(true);  // expires when deleted
};

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace engine
