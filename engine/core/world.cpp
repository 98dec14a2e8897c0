#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <ctime>
#include <utility>

#include "engine/core/log.h"

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace engine {

World::World(std::unique_ptr<Clock> clock) : time_(std::move(clock)), routines_(time_) {
  set_main_thread();
  // libc sets its time zone up lazily, at the first local-time call of any thread; the zip
  // reader on a worker and a log stamp on the main thread would race to do it. Every engine
  // thread needs a world, so doing it here comes first.
  ::tzset();
}

World::~World() {
  shutdown();
  // Tear down the newest scene first, as an unload would.
  while (!scenes_.empty()) remove_scene(*scenes_.back());
}

void World::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  run_hooks(FramePhase::Shutdown);
}

// ---- Scenes ------------------------------------------------------------------------------------

Scene& World::add_scene(std::string name, bool persistent) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, ++last_scene_id_, std::move(name))));
  scenes_.back()->persistent_ = persistent;
  return *scenes_.back();
}

void World::activate_scene(Scene& scene) {
  if (scene.activated_) return;
  scene.activated_ = true;
  if (!active_scene_) active_scene_ = &scene;
  if (holding_) return;  // delivered when the outermost hold ends
  for (size_t i = 0; i < scene.roots_.size(); ++i) {
    Object& root = *scene.roots_[i];
    if (root.active_self()) hierarchy_activated(root);
  }
}

void World::remove_scene(Scene& scene) {
  // Teardown calls may create objects in the scene or move objects into it (moves out leave
  // the scene for good but stay destroyed): pass over the roots until one finds nothing alive.
  for (bool busy = true; busy;) {
    busy = false;
    for (size_t i = 0; i < scene.roots_.size(); ++i) {
      Object& root = *scene.roots_[i];
      root.destroy();
      busy |= tear_down(root);
    }
  }
  if (active_scene_ == &scene) active_scene_ = nullptr;
  auto it =
      std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  owned.reset();
  if (!active_scene_) {
    for (auto& s : scenes_) {
      if (s->activated_) {
        active_scene_ = s.get();
        break;
      }
    }
  }
}

Scene* World::find_scene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* World::find_scene(SceneId id) const {
  for (auto& s : scenes_)
    if (s->id() == id) return s.get();
  return nullptr;
}

void World::keep_alive(Object& root) {
  if (walking()) {
    defer_move([this, &root, memory = std::weak_ptr<const bool>(root.memory_)] {
      if (!memory.expired()) keep_alive(root);
    });
    return;
  }
  if (root.parent()) {
    log::error("keep_alive() takes a root object; '" + root.path() + "' has a parent.");
    return;
  }
  for (auto& s : scenes_) {
    if (!s->persistent_) continue;
    if (&root.scene() == s.get()) return;
    std::unique_ptr<Object> owned;
    root.detach_from_parent(owned);
    owned->set_scene(s.get());
    s->roots_.push_back(std::move(owned));
    return;
  }
  log::error("keep_alive(): there is no persistent scene to keep '" + root.path() + "' in.");
}

Object& World::create_object(std::string name) {
  Scene* scene = active_scene_;
  if (!scene) scene = scenes_.empty() ? &add_scene("Untitled") : scenes_.front().get();
  Object& object = scene->create_object(std::move(name));
  return object;
}

Object& World::instantiate(const std::function<Object&()>& build) {
  const size_t first = made_while_holding_.size();
  ++holding_;
  try {
    Object& result = build();
    end_hold();
    return result;
  } catch (...) {
    discard_made_since(first);
    end_hold();
    throw;
  }
}

void World::end_hold() {
  if (--holding_ > 0) return;
  made_while_holding_.clear();
  deliver_creation();
}

void World::discard_made_since(size_t first) {
  // A half-built template must not come alive with half its fields: it goes, unawoken.
  for (size_t i = first; i < made_while_holding_.size(); ++i) {
    const Made& made = made_while_holding_[i];
    if (made.memory.expired()) continue;
    if (made.object)
      made.object->destroy();
    else if (!made.component->object().destroyed())
      made.component->destroy();
  }
  made_while_holding_.resize(first);
}

// ---- Lifecycle ---------------------------------------------------------------------------------

namespace {

std::string TypeName(const Component& c) {
  const char* mangled = typeid(c).name();
#if defined(__GNUG__)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && readable) return readable.get();
#endif
  return mangled;
}

// A component whose own code throws is switched off with one error line naming it; the frame,
// and every other component, go on.
template <class Call>
void Guarded(Component& c, const char* step, Call&& call) {
  std::string why;
  try {
    call();
    return;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "an unknown exception";
  }
  log::error(TypeName(c) + " on '" + c.object().path() + "' threw in " + step + " (" + why +
             "); it is switched off.");
  try {
    c.set_enabled(false);
  } catch (...) {
    log::error(TypeName(c) + " threw again while being switched off.");
  }
}

}  // namespace

void World::bring_alive(Component& c) {
  // Nothing comes alive below an object that is being destroyed: it would never be torn down.
  if (c.destroyed() || c.object().destroyed() || !c.object().active_in_hierarchy()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    Guarded(c, "awake", [&] { c.awake(); });
    // awake() may have deactivated the object or disabled the component.
    if (c.destroyed() || !c.object().active_in_hierarchy()) return;
  }
  if (c.enabled_ && !c.enable_called_) {
    c.enable_called_ = true;
    Guarded(c, "on_enable", [&] { c.on_enable(); });
    if (!c.started_) pending_start_.push_back({&c, c.alive_});
  }
}

void World::object_created(Object& object) {
  if (holding_) made_while_holding_.push_back({&object, nullptr, object.memory_});
}

void World::component_added(Component& component) {
  if (holding_)
    made_while_holding_.push_back({nullptr, &component, component.alive_});
  else
    bring_alive(component);
}

void World::hierarchy_activated(Object& object) {
  if (holding_) return;
  // Components added or objects created by these calls are brought alive by their own paths,
  // so index loops (not iterators) keep this safe against growth.
  std::vector<Object*> stack{&object};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!o->active_self() || o->destroyed()) continue;
    auto memory = std::weak_ptr<const bool>(o->memory_);
    for (size_t i = 0; i < o->components_.size(); ++i) {
      bring_alive(*o->components_[i]);
      if (memory.expired() || !o->active_in_hierarchy()) break;
    }
    if (memory.expired() || !o->active_in_hierarchy()) continue;
    for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
  }
}

void World::hierarchy_deactivated(Object& object) {
  object.visit([&](const Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      // A disable call may have switched the hierarchy back on: what is active stays enabled.
      if (o.active_in_hierarchy()) break;
      Component& c = *o.components_[i];
      // Deactivating an object stops its routines, as a player would expect of a closed screen.
      routines_.stop_all(&c);
      if (c.enable_called_) {
        c.enable_called_ = false;
        c.on_disable();
      }
    }
    return true;
  });
}

void World::component_enabled(Component& component) {
  if (!holding_) bring_alive(component);
}

void World::component_disabled(Component& c) {
  if (c.enable_called_) {
    c.enable_called_ = false;
    c.on_disable();
  }
}

void World::deliver_creation() {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    Scene& scene = *scenes_[i];
    if (!scene.activated_) continue;
    for (size_t r = 0; r < scene.roots_.size(); ++r) {
      Object& root = *scene.roots_[r];
      if (root.active_self()) hierarchy_activated(root);
    }
  }
}

// ---- Frame -------------------------------------------------------------------------------------

World::HookToken World::add_hook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back({++last_hook_, phase, std::move(hook)});
  return last_hook_;
}

void World::remove_hook(HookToken token) {
  std::erase_if(hooks_, [token](const Hook& h) { return h.token == token; });
}

size_t World::hook_count(FramePhase phase) const {
  return std::count_if(hooks_.begin(), hooks_.end(),
                       [phase](const Hook& h) { return h.phase == phase; });
}

void World::run_hooks(FramePhase phase) {
  std::vector<std::function<void()>> due;
  for (auto& h : hooks_)
    if (h.phase == phase) due.push_back(h.fn);
  for (auto& fn : due) fn();
}

void World::start_pending() {
  auto batch = std::move(pending_start_);
  pending_start_.clear();
  for (auto& p : batch) {
    auto alive = p.alive.lock();
    if (!alive || !*alive || p.component->started_) continue;
    if (!p.component->is_active_and_enabled()) continue;  // started when enabled again
    p.component->started_ = true;
    Guarded(*p.component, "start", [&] { p.component->start(); });
  }
}

void World::collect_live(std::vector<Component*>& out) const {
  out.clear();
  for (auto& scene : scenes_) {
    if (!scene->activated_) continue;
    scene->visit(
        [&](const Object& o) {
          if (o.destroy_requested_) return true;
          for (auto& c : o.components_)
            if (c->enabled_ && c->started_ && *c->alive_) out.push_back(c.get());
          return true;
        },
        false);
  }
}

void World::update_frame() {
  assert(on_main_thread() && "the frame loop runs on the main thread");
  time_.begin_frame();
  run_hooks(FramePhase::FrameStart);
  main_queue_.run_pending();
  run_hooks(FramePhase::PreUpdate);
  start_pending();

  collect_live(frame_components_);
  frame_alive_.clear();
  for (Component* c : frame_components_) frame_alive_.push_back(c->alive_);
  for_live([](Component& c) { Guarded(c, "update", [&] { c.update(); }); });
  routines_.resume_ready();
  for_live([](Component& c) { Guarded(c, "late_update", [&] { c.late_update(); }); });
}

template <class Call>
void World::for_live(Call call) {
  // The snapshot of this frame: components destroyed or switched off meanwhile are skipped.
  for (size_t i = 0; i < frame_components_.size(); ++i) {
    auto flag = frame_alive_[i].lock();
    if (flag && *flag && frame_components_[i]->is_active_and_enabled()) call(*frame_components_[i]);
  }
}

void World::end_frame() {
  destroy_pending();
  run_hooks(FramePhase::EndOfFrame);
}

void World::queue_destroy(Object& object) {
  pending_destroy_.push_back({&object, object.memory_});
}

void World::queue_removal(Component& component) {
  pending_removal_.push_back({&component, component.alive_});
}

bool World::tear_down(Component& c) {
  const bool was_alive = c.enable_called_ || c.awoken_;
  routines_.stop_all(&c);
  if (c.enable_called_) {
    c.enable_called_ = false;
    c.on_disable();
  }
  if (c.awoken_) {
    c.awoken_ = false;
    c.on_destroy();
  }
  *c.alive_ = false;
  return was_alive;
}

bool World::tear_down(Object& object) {
  // Parents before children, components in order. True if any lifecycle call ran.
  bool called = false;
  object.visit([&](const Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) called |= tear_down(*o.components_[i]);
    return true;
  });
  return called;
}

void World::apply_deferred_moves() {
  // A move may start walks that queue further moves; those are made as their own walk ends.
  while (!walking() && !deferred_moves_.empty()) {
    auto moves = std::exchange(deferred_moves_, {});
    for (auto& move : moves) move();
  }
}

void World::destroy_pending() {
  // Teardown calls may destroy more objects, or move objects below destroyed ones: tear down
  // until nothing is left, and only then free, so nothing is freed without its teardown.
  std::vector<PendingObject> doomed;
  while (!pending_destroy_.empty() || !pending_removal_.empty()) {
    auto removals = std::move(pending_removal_);
    pending_removal_.clear();
    for (auto& p : removals) {
      if (p.alive.expired()) continue;
      Component* c = p.component;
      tear_down(*c);
      auto& list = c->object().components_;
      std::erase_if(list, [c](auto& owned) { return owned.get() == c; });
    }
    auto batch = std::move(pending_destroy_);
    pending_destroy_.clear();
    for (auto& p : batch) {
      if (p.memory.expired()) continue;
      tear_down(*p.object);
      doomed.push_back(std::move(p));
    }
  }
  for (auto& p : doomed) {
    if (p.memory.expired()) continue;  // freed with a destroyed parent
    std::unique_ptr<Object> owned;
    p.object->detach_from_parent(owned);
  }
}

}  // namespace engine
