// The World runs the frame loop: it owns the clock, the scenes in load order, the routine
// scheduler, the main-thread queue, the random generator, and a registry of services (renderer,
// input, store, scene manager, ...) that components reach through world().service<T>().
//
// One frame, in order (update_frame() then end_frame(); tick() does both):
//   1. the clock advances              5. update() of every live component, hierarchy order
//   2. FrameStart hooks (input)        6. routines whose wait is over, in start order
//   3. queued main-thread actions      7. late_update()
//   4. PreUpdate hooks (scene loads),  -- the app draws here --
//      then start() of new components  8. destruction of what was destroyed this frame
//                                      9. EndOfFrame hooks (the store's commit)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/main_thread.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class FramePhase { FrameStart, PreUpdate, EndOfFrame, Shutdown };

class World {
 public:
  explicit World(std::unique_ptr<Clock> clock = std::make_unique<RealClock>());
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  MainThreadQueue& main_queue() { return main_queue_; }
  RoutineScheduler& routines() { return routines_; }

  // ---- Services: one instance per type, owned elsewhere (usually by the app) -------------------
  template <class T>
  void set_service(T* service) {
    services_[typeid(T)] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- Scenes ----------------------------------------------------------------------------------
  // Adds an empty, not yet activated scene after the loaded ones.
  Scene& add_scene(std::string name, bool persistent = false);
  // Brings a scene's objects alive: creation calls and enables in hierarchy order.
  void activate_scene(Scene& scene);
  // Destroys every object of the scene at once (creation order) and removes it.
  void remove_scene(Scene& scene);
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* find_scene(const std::string& name) const;
  Scene* find_scene(SceneId id) const;  // null once that scene is removed
  Scene* active_scene() const { return active_scene_; }
  void set_active_scene(Scene* scene) { active_scene_ = scene; }
  // Moves a root object into the first persistent scene, so it survives scene switches. During a
  // walk over the hierarchy the move is made when the walk ends, as Object::set_parent().
  void keep_alive(Object& root);

  // Creates a root object in the active scene (the first scene when none is active).
  Object& create_object(std::string name);

  // Builds objects from a template with creation calls held back, then delivers them in
  // hierarchy order, so awake() sees every field the template set. If `build` throws, nothing
  // it made comes alive: its objects, and components it added elsewhere, are destroyed at the
  // end of the frame; the hold ends all the same and the exception goes on to the caller.
  Object& instantiate(const std::function<Object&()>& build);

  // ---- Frame -----------------------------------------------------------------------------------
  using HookToken = uint64_t;
  HookToken add_hook(FramePhase phase, std::function<void()> hook);
  void remove_hook(HookToken token);
  // Hooks registered for `phase`: lets a test see that an owner removed its own.
  size_t hook_count(FramePhase phase) const;

  void update_frame();
  void end_frame();
  void tick() {
    update_frame();
    end_frame();
  }
  // Runs the Shutdown hooks (final commits) once; also called by the destructor.
  void shutdown();

  // ---- Called by Object and Component ----------------------------------------------------------
  void object_created(Object& object);
  void component_added(Component& component);
  void hierarchy_activated(Object& object);
  void hierarchy_deactivated(Object& object);
  void component_enabled(Component& component);
  void component_disabled(Component& component);
  void queue_destroy(Object& object);
  void queue_removal(Component& component);
  // Walks over the hierarchy (Object::visit) nest; moves made meanwhile wait for the last to end.
  bool walking() const { return walks_ > 0; }
  void begin_walk() { ++walks_; }
  void end_walk() { --walks_; }
  void defer_move(std::function<void()> move) { deferred_moves_.push_back(std::move(move)); }
  void apply_deferred_moves();

 private:
  void run_hooks(FramePhase phase);
  void end_hold();
  void discard_made_since(size_t first);
  void deliver_creation();
  void bring_alive(Component& component);
  void start_pending();
  void collect_live(std::vector<Component*>& out) const;
  template <class Call>
  void for_live(Call call);
  void destroy_pending();
  bool tear_down(Object& object);
  bool tear_down(Component& component);

  Time time_;
  Random random_;
  MainThreadQueue main_queue_;
  RoutineScheduler routines_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  SceneId last_scene_id_ = 0;
  Scene* active_scene_ = nullptr;
  int holding_ = 0;
  struct Made {  // an object created or a component added while holding; one of the two is set
    Object* object;
    Component* component;
    std::weak_ptr<const bool> memory;
  };
  std::vector<Made> made_while_holding_;
  int walks_ = 0;
  std::vector<std::function<void()>> deferred_moves_;
  bool shut_down_ = false;

  struct Hook {
    HookToken token;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  HookToken last_hook_ = 0;

  struct Pending {
    Component* component;
    std::weak_ptr<const bool> alive;
  };
  std::vector<Pending> pending_start_;
  struct PendingObject {
    Object* object;
    std::weak_ptr<const bool> memory;
  };
  std::vector<PendingObject> pending_destroy_;
  std::vector<Pending> pending_removal_;
  std::vector<Component*> frame_components_;  // this frame's live components, reused
  std::vector<std::weak_ptr<const bool>> frame_alive_;
};

}  // namespace engine
