#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr float kHeldProgress = 0.9f;
}

SceneManager::SceneManager(World& world) : world_(world) {
  world_.set_service<SceneManager>(this);
  hook_ = world_.add_hook(FramePhase::PreUpdate, [this] { step(); });
}

SceneManager::~SceneManager() {
  world_.remove_hook(hook_);
  if (world_.service<SceneManager>() == this) world_.set_service<SceneManager>(nullptr);
}

void SceneManager::register_scene(std::string name, Builder builder) {
  builders_[std::move(name)] = std::move(builder);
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
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    log::error("No scene named '" + name + "' is registered; register it before loading it.");
    return nullptr;
  }
  Scene& scene = world_.add_scene(name, /*persistent=*/true);
  it->second(scene);
  world_.activate_scene(scene);
  world_.set_active_scene(&scene);
  return &scene;
}

std::shared_ptr<SceneOperation> SceneManager::failed(const std::string& name, bool unload,
                                                     std::string why) {
  log::error(why);
  auto op = std::make_shared<SceneOperation>();
  op->scene_name_ = name;
  op->unload_ = unload;
  op->fail(std::move(why));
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
  op->scene_ = scene;
  running_.push_back(op);
  return op;
}

void SceneManager::step() {
  // Handlers may start new operations; those advance from the next frame.
  auto batch = running_;
  for (auto& op : batch) {
    if (op->unload_)
      step_unload(*op);
    else
      step_load(*op);
  }
  std::erase_if(running_, [](auto& op) { return op->is_done(); });
}

void SceneManager::step_load(SceneOperation& op) {
  switch (op.stage_) {
    case 0:  // requested: the builder runs on the next step
      op.set_progress(0.1f);
      op.stage_ = 1;
      return;
    case 1: {
      op.scene_ = &world_.add_scene(op.scene_name_);
      builders_[op.scene_name_](*op.scene_);
      op.set_progress(kHeldProgress);
      op.stage_ = 2;
      [[fallthrough]];
    }
    case 2:
      if (!op.allow_activation_) return;
      if (op.mode_ == LoadMode::Single) {
        std::vector<Scene*> others;
        for (auto& s : world_.scenes())
          if (s.get() != op.scene_ && !s->persistent()) others.push_back(s.get());
        for (Scene* s : others) world_.remove_scene(*s);
        world_.set_active_scene(op.scene_);
      }
      world_.activate_scene(*op.scene_);
      op.stage_ = 3;
      op.complete();
      return;
    default:
      return;
  }
}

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
      if (!op.allow_activation_) return;
      // The scene may have gone meanwhile (a single-mode load); then there is nothing to do.
      bool present = std::any_of(world_.scenes().begin(), world_.scenes().end(),
                                 [&](auto& s) { return s.get() == op.scene_; });
      if (present) world_.remove_scene(*op.scene_);
      op.scene_ = nullptr;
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

Camera* SceneManager::find_active_camera() const {
  for (auto& s : world_.scenes()) {
    if (!s->activated()) continue;
    Camera* found = nullptr;
    s->visit(
        [&](const Object& o) {
          for (Camera* c : o.get_components<Camera>()) {
            if (c->enabled()) {
              found = c;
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
