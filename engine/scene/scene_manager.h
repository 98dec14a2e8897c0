// Scenes by name: a registry of builders and asynchronous loads and unloads.
//
//   scenes.register_scene("Game", [](Scene& s) { build_game(s); });
//   auto op = scenes.load_async("Game", LoadMode::Additive, /*allow_activation=*/false);
//   // op->progress() rises to 0.9 and holds there until:
//   op->allow_activation();
//   op->on_completed([](AsyncOperation&) { ... });   // before or after completion
//
// A load builds the scene on the frame after it is requested, or once the pictures registered
// with it are decoded (its objects exist but are not alive), reaches 0.9, and on the first frame
// its activation is allowed it activates the scene (creation calls in hierarchy order), completes
// and runs its handlers. A single-mode load first unloads every scene that is not persistent.
// Unloads follow the same protocol and destroy the scene's objects when they complete. Operations
// advance once per frame, before updates.
//
// Operations hold their scene by id. When a scene goes (a single-mode load or another unload
// took it) every operation still pointing at it fails at once, with the reason in error(); one
// whose scene went some other way fails on the next frame. A builder that throws fails its load
// and its half-built scene is removed; the scenes already loaded stay as they were.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/world.h"
#include "engine/scene/camera.h"

namespace engine {

class Resources;
class Worker;

enum class LoadMode { Single = 0, Additive = 1 };

class SceneOperation : public AsyncOperation {
 public:
  const std::string& scene_name() const { return scene_name_; }
  bool is_unload() const { return unload_; }
  bool activation_allowed() const { return allow_activation_; }
  void allow_activation(bool allow = true) { allow_activation_ = allow; }

 private:
  friend class SceneManager;
  std::string scene_name_;
  LoadMode mode_ = LoadMode::Additive;
  bool unload_ = false;
  bool allow_activation_ = true;
  int stage_ = 0;
  SceneId scene_id_ = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // Registers itself as the world's SceneManager service and steps its operations each frame.
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // `pictures`: the built-in pictures the builder loads (Resources::load_sprite). A load has
  // them decoded off the main thread before the builder runs (see decode_pictures_with), so
  // building a scene never stalls a frame on a decoder.
  void register_scene(std::string name, Builder builder, std::vector<std::string> pictures = {});
  // Where loads decode their scenes' pictures ahead. Without it, builders decode in place.
  // `hold_frames`: a load waits for its pictures over frames, which go on meanwhile (the real
  // clock); false: the build itself waits for them, so a run on the fixed-step clock builds each
  // scene on the same frame whatever the threads' speed.
  void decode_pictures_with(Resources& resources, Worker& worker, bool hold_frames = true);
  // The pictures registered with a scene (empty for an unknown name).
  const std::vector<std::string>& pictures_of(const std::string& name) const;
  bool is_registered(const std::string& name) const;
  // Every registered name, sorted.
  std::vector<std::string> registered_names() const;

  // Builds and activates a persistent scene at once (the start-up scene lives for the whole run).
  // Null, with an error line, when the name is unknown or the builder throws.
  Scene* load_startup(const std::string& name);

  // Unknown names log an error and return an operation that has already failed.
  std::shared_ptr<SceneOperation> load_async(const std::string& name, LoadMode mode,
                                             bool allow_activation = true);
  std::shared_ptr<SceneOperation> unload_async(const std::string& name,
                                               bool allow_activation = true);

  Scene* get(const std::string& name) const { return world_.find_scene(name); }
  bool is_loaded(const std::string& name) const;
  std::vector<std::string> loaded_names() const;
  bool set_active(const std::string& name);
  Scene* active() const { return world_.active_scene(); }

  // The first enabled camera on an active object of the activated scenes, in load and
  // hierarchy order; null when there is none.
  Camera* find_active_camera() const;

  // Called once per frame by the world (PreUpdate).
  void step();

 private:
  void step_load(SceneOperation& op);
  void step_unload(SceneOperation& op);
  bool build(Scene& scene, std::string& why);
  Scene* scene_of(SceneOperation& op);
  void unload_others(const SceneOperation& single_load);
  void remove(Scene& scene, const std::string& by, const SceneOperation& remover);
  static void fail(SceneOperation& op, std::string why);
  std::shared_ptr<SceneOperation> failed(const std::string& name, bool unload, std::string why);

  World& world_;
  struct Registered {
    Builder builder;
    std::vector<std::string> pictures;
  };
  std::map<std::string, Registered> builders_;
  Resources* resources_ = nullptr;
  Worker* picture_worker_ = nullptr;
  bool hold_frames_ = true;
  std::vector<std::shared_ptr<SceneOperation>> running_;
  World::HookToken hook_ = 0;
};

}  // namespace engine
