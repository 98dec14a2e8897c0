/*
 * Runs scene loads and unloads as small state machines that step() advances from the world's
 * PreUpdate hook. A request only checks the name and queues an operation in running_; later steps
 * move its stage_ forward until it completes or fails. Completing or failing can run handlers that
 * call back into the manager, so loops walk copies, and operations keep a scene's id rather than a
 * pointer and look it up again after handlers may have run. Start-up loading skips the queue and
 * does everything in one call.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/io/data_arrival.h"
#include "engine/io/data_folder.h"

namespace engine {
namespace {
// Loads and unloads both stop at this progress until their activation is allowed.
constexpr float kHeldProgress = 0.9f;
}

SceneManager::SceneManager(World& world) : world_(world) {
  world_.set_service<SceneManager>(this);
  // The hook captures this, so the destructor has to remove it before the manager is gone.
  hook_ = world_.add_hook(FramePhase::PreUpdate, [this] { step(); });
}

SceneManager::~SceneManager() {
  world_.remove_hook(hook_);
  // Another manager may have registered itself since; its entry must stay.
  if (world_.service<SceneManager>() == this) world_.set_service<SceneManager>(nullptr);
}

void SceneManager::register_scene(std::string name, Builder builder,
                                  std::vector<std::string> pictures) {
  // Registering a name again replaces its builder and pictures. A queued load looks the name up
  // when it builds, so it gets the newer builder.
  builders_[std::move(name)] = {std::move(builder), std::move(pictures)};
}

void SceneManager::decode_pictures_with(Resources& resources, Worker& worker, bool hold_frames) {
  // Kept as plain pointers: both objects must outlive the loads that use them.
  resources_ = &resources;
  picture_worker_ = &worker;
  hold_frames_ = hold_frames;
}

const std::vector<std::string>& SceneManager::pictures_of(const std::string& name) const {
  // Static, so the reference returned for an unknown name stays valid.
  static const std::vector<std::string> kNone;
  auto it = builders_.find(name);
  return it == builders_.end() ? kNone : it->second.pictures;
}

bool SceneManager::is_registered(const std::string& name) const {
  return builders_.count(name);
}

std::vector<std::string> SceneManager::registered_names() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

Scene* SceneManager::load_startup(const std::string& name) {
  if (!builders_.count(name)) {
    log::error("No scene named '" + name + "' is registered; register it before loading it.");
    return nullptr;
  }
  // Persistent scenes are refused by unload_async() and skipped by single-mode loads.
  Scene& scene = world_.add_scene(name, /*persistent=*/true);
  std::string why;
  // On failure build() has already removed the scene, so the reference must not be used after
  // this.
  if (!build(scene, why)) {
    log::error(why);
    return nullptr;
  }
  world_.activate_scene(scene);
  world_.set_active_scene(&scene);
  return &scene;
}

// Returns false with the full message in `why`, which first holds just the exception's text. The
// scene is removed by then, so callers must drop their reference to it.
bool SceneManager::build(Scene& scene, std::string& why) {
  try {
    builders_.at(scene.name()).builder(scene);
    return true;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "an unknown exception";
  }
  why = "Scene '" + scene.name() + "' could not be built: its builder threw (" + why +
        "). It is not loaded; the scenes already loaded stay as they were. Fix the builder.";
  world_.remove_scene(scene);  // nothing of it came alive: it was never activated
  return false;
}

void SceneManager::fail(SceneOperation& op, std::string why) {
  log::error(why);
  op.fail(std::move(why));
}

std::shared_ptr<SceneOperation> SceneManager::failed(const std::string& name, bool unload,
                                                     std::string why) {
  // This operation never enters running_, so step() does not see it; the caller gets it already
  // done.
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = name;
  op->unload_ = unload;
  fail(*op, std::move(why));
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::load_async(const std::string& name, LoadMode mode,
                                                         bool allow_activation) {
  if (!builders_.count(name))
    return failed(name, false,
                  "No scene named '" + name + "' is registered; register it before loading it.");
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = name;
  op->mode_ = mode;
  op->allow_activation_ = allow_activation;
  running_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::unload_async(const std::string& name,
                                                           bool allow_activation) {
  Scene* scene = world_.find_scene(name);
  if (!scene) return failed(name, true, "Cannot unload scene '" + name + "': it is not loaded.");
  if (scene->persistent())
    return failed(name, true, "Scene '" + name + "' is persistent and is never unloaded.");
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = name;
  op->unload_ = true;
  op->allow_activation_ = allow_activation;
  // The id pins the unload to this very scene, even if another of the same name is loaded before
  // it runs.
  op->scene_id_ = scene->id();
  running_.push_back(op);
  return op;
}

void SceneManager::step() {
  // Handlers may start new operations; those advance from the next frame.
  auto batch = running_;
  for (auto& op : batch) {
    if (op->is_done()) continue;  // failed meanwhile: its scene went
    if (op->unload_)
      step_unload(*op);
    else
      step_load(*op);
  }
  // Done operations leave the list here, but callers holding the shared pointer can still read the
  // result.
  std::erase_if(running_, [](auto& op) { return op->is_done(); });
}

// Returns the operation's scene, or null after failing the operation, so a caller that gets null
// only has to return. Call it only once scene_id_ has been set.
Scene* SceneManager::scene_of(SceneOperation& op) {
  if (Scene* scene = world_.find_scene(op.scene_id_)) return scene;
  // Removed behind the manager's back (World::remove_scene): the operation finds out here.
  fail(op, op.unload_ ? "Cannot unload scene '" + op.scene_name_ +
                            "': it went away before the unload ended."
                      : "Loading scene '" + op.scene_name_ +
                            "' failed: the scene went away before it was activated.");
  return nullptr;
}

void SceneManager::remove(Scene& scene, const std::string& by, const SceneOperation& remover) {
  // Copied first, because the scene is gone when the messages below need its id and name.
  const SceneId id = scene.id();
  const std::string name = scene.name();
  world_.remove_scene(scene);
  // Failing runs handlers, which may start operations: walk a copy.
  for (auto& op : std::vector(running_)) {
    // The remover is skipped because it completes by itself. A load that has not built its scene
    // yet still has id 0 and is left alone.
    if (op.get() == &remover || op->is_done() || op->scene_id_ != id) continue;
    fail(*op, op->unload_
                  ? "Cannot unload scene '" + name + "': it was unloaded already, " + by + "."
                  : "Loading scene '" + name + "' failed: it was unloaded " + by +
                        " before it was activated.");
  }
}

void SceneManager::unload_others(const SceneOperation& single_load) {
  // Collected before removing anything, since each removal changes the list being walked. Scenes
  // built by other loads but not yet activated are included.
  std::vector<SceneId> others;
  for (auto& s : world_.scenes())
    if (s->id() != single_load.scene_id_ && !s->persistent()) others.push_back(s->id());
  const std::string by = "by the single-mode load of '" + single_load.scene_name_ + "'";
  // By id: the handlers of an operation failed by one removal may remove others.
  for (SceneId id : others)
    if (Scene* s = world_.find_scene(id)) remove(*s, by, single_load);
}

// With data and pictures ready, the first step sets progress to 0.1 and the second builds, reaches
// 0.9 and, if allowed, activates. While something is still awaited the stage stays the same, so
// the next frame checks again.
void SceneManager::step_load(SceneOperation& op) {
  switch (op.stage_) {
    case 0:  // requested: the builder runs on a later step, once its pictures are in
      op.set_progress(0.1f);
      if (resources_) resources_->decode_ahead(*picture_worker_, pictures_of(op.scene_name_));
      op.stage_ = 1;
      return;
    case 1: {
      // A scene may read any of the data folder: where it is still arriving (the web page),
      // the load waits for it, and its download is the first half of the load's progress.
      if (const float arrived = DataArrival::share(); arrived < 1) {
        // Half the data arrived gives 0.1 + 0.5 * 0.5 = 0.35; the value stays below 0.6 until the
        // build lifts it to 0.9.
        op.set_progress(0.1f + 0.5f * arrived);
        return;
      }
      const std::vector<std::string>& pictures = pictures_of(op.scene_name_);
      if (resources_ && hold_frames_ && !resources_->decoded_ahead(pictures)) return;
      Scene& scene = world_.add_scene(op.scene_name_);
      op.scene_id_ = scene.id();
      std::string why;
      const bool built = build(scene, why);
      // What the builder did not take (a picture it shows only in some states) is not kept.
      if (resources_) resources_->forget_ahead(pictures);
      if (!built) {
        fail(op, std::move(why));
        return;
      }
      op.set_progress(kHeldProgress);
      op.stage_ = 2;
      // Falling through lets an allowed load activate in the same step that built it.
      [[fallthrough]];
    }
    case 2: {
      // The scene is looked up first so that a load held at 0.9 still fails when its scene
      // disappears.
      if (!scene_of(op) || !op.allow_activation_) return;
      if (op.mode_ == LoadMode::Single) unload_others(op);
      Scene* scene = scene_of(op);  // the handlers run by unload_others() may have taken it
      if (!scene) return;
      // Made active before activation, so creation calls already see it as the active scene. An
      // additive load leaves the active scene unchanged.
      if (op.mode_ == LoadMode::Single) world_.set_active_scene(scene);
      world_.activate_scene(*scene);
      op.stage_ = 3;
      op.complete();
      return;
    }
    default:
      return;
  }
}

// The first step only reports 0.5; the second reaches 0.9 and removes the scene if allowed,
// otherwise later steps retry from stage 2.
void SceneManager::step_unload(SceneOperation& op) {
  switch (op.stage_) {
    case 0:
      op.set_progress(0.5f);
      op.stage_ = 1;
      return;
    case 1:
      op.set_progress(kHeldProgress);
      op.stage_ = 2;
      [[fallthrough]];
    case 2: {
      Scene* scene = scene_of(op);
      if (!scene || !op.allow_activation_) return;
      // Passing op as the remover keeps this unload from being failed by its own removal.
      remove(*scene, "by another unload", op);
      op.scene_id_ = 0;
      op.stage_ = 3;
      op.complete();
      return;
    }
    default:
      return;
  }
}

bool SceneManager::is_loaded(const std::string& name) const {
  Scene* s = world_.find_scene(name);
  // A scene built but waiting for activation is found by get(), yet does not count as loaded.
  return s && s->activated();
}

std::vector<std::string> SceneManager::loaded_names() const {
  std::vector<std::string> names;
  for (auto& s : world_.scenes())
    if (s->activated()) names.push_back(s->name());
  return names;
}

bool SceneManager::set_active(const std::string& name) {
  Scene* s = world_.find_scene(name);
  if (!s || !s->activated()) {
    log::error("Cannot make scene '" + name + "' active: it is not loaded.");
    return false;
  }
  world_.set_active_scene(s);
  return true;
}

// The order of scenes and objects decides, not depth: a camera of depth 5 met first wins over a
// later one of depth 0.
Camera* SceneManager::find_active_camera() const {
  for (auto& s : world_.scenes()) {
    if (!s->activated()) continue;
    Camera* found = nullptr;
    s->visit(
        [&](const Object& o) {
          for (Camera* c : o.get_components<Camera>()) {
            if (c->enabled()) {
              found = c;
              // Ends the visit, so a later camera cannot replace this one.
              return false;
            }
          }
          return true;
        },
        false);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace engine
