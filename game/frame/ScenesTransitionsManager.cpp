#include "game/frame/ScenesTransitionsManager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"

namespace Tintwise::Utils {

engine::SceneManager* ScenesTransitionsManager::Scenes() {
  return world().service<engine::SceneManager>();
}

void ScenesTransitionsManager::Init() {
  InitializableSingleton::Init();
  if (loaderScreenObject) {
    loaderScreen =
        &world().instantiate([&]() -> engine::Object& { return loaderScreenObject(world()); });
    loaderScreenAnimator = loaderScreen->get_component_in_children<engine::fx::Animator>(true);
  }
  nameScenesDict.clear();
  for (const SceneLoadingConfig* config : scenesLoadingConfig)
    if (config) nameScenesDict[config->sceneName] = config;
  start_routine(LoadScenes());
}

void ScenesTransitionsManager::CallLoadScenes(std::function<void()> afterLoaded) {
  start_routine(LoadScenes(std::move(afterLoaded)));
}

engine::Routine ScenesTransitionsManager::LoadScenes(std::function<void()> afterLoaded) {
  for (const SceneLoadingConfig* config : scenesLoadingConfig) {
    if (!config || !config->toBeInitLoaded) continue;
    auto load = start_routine(LoadScene(config, config->loadMode, nullptr, false, true));
    co_await load;
  }
  if (afterLoaded) afterLoaded();
}

void ScenesTransitionsManager::PlayLoader(const char* state, bool atItsEnd) {
  if (loaderScreenAnimator) loaderScreenAnimator->play(state, atItsEnd ? 1.f : 0.f);
  // The new screen is open when the loader leaves: what its slide uncovers takes presses at
  // once, instead of half a second later when the slide ends.
  if (auto* group = loaderScreen ? loaderScreen->get_component<engine::ui::CanvasGroup>() : nullptr)
    group->blocks_raycasts = std::string_view(state) != "Exit";
}

void ScenesTransitionsManager::SetProgress(float progress) {
  loadingProgress = std::to_string(static_cast<int>(std::floor(progress * 100))) + " %";
}

engine::Camera* ScenesTransitionsManager::NotedCamera() const {
  auto alive = cameraAlive.lock();
  return alive && *alive ? currentCamera : nullptr;
}

void ScenesTransitionsManager::NoteCamera(engine::Camera* camera) {
  currentCamera = camera;
  cameraAlive = camera ? camera->lifetime() : std::weak_ptr<const bool>();
}

engine::Routine ScenesTransitionsManager::LoadSceneRoutine(const SceneLoadingConfig* scene,
                                                           engine::LoadMode loadMode,
                                                           OperationCallback onAfterLoaded,
                                                           bool showLoaderObj, bool autoClearArg,
                                                           std::function<void()> onLoadFailed) {
  (void)showLoaderObj;  // the loader covers every load
  engine::SceneManager* scenes = Scenes();
  if (!scene || !scenes) {
    engine::log::error("A scene load needs a scene record and the engine's scene manager.");
    if (onLoadFailed) onLoadFailed();
    co_return;
  }
  // Before the first scene there is nothing to slide over: the loader starts in place, so the
  // first frame of the run is never half covered, and there is no slide to wait for. The load
  // is then watched every frame, so the main menu stands as soon as it is built; every later
  // switch keeps the loader's pace (its slide, a look every tenth of a second).
  const bool inPlace = !currentScene;
  PlayLoader("MoveToCenter", /*atItsEnd=*/inPlace);
  if (!inPlace) co_await engine::wait_seconds(0.5);
  auto look = [inPlace] { return inPlace ? engine::next_frame() : engine::wait_real_seconds(0.1); };
  autoClear = autoClearArg;
  const SceneLoadingConfig* previousBefore = previousScene;
  if (currentScene) {
    previousScene = currentScene;
    NoteCamera(scenes->find_active_camera());
  }
  auto operation = scenes->load_async(scene->sceneName, loadMode, /*allow_activation=*/false);
  bool cameraSwitchedOff = false;
  for (;;) {
    if (operation->is_done()) {
      if (operation->failed()) {
        // The scene manager has logged it, naming the scene. The current scene stays: give its
        // camera back and uncover it, as a finished load would; nothing is announced, and the
        // scene before it is still the one it came from (the shop's Back goes there).
        previousScene = previousBefore;
        if (engine::Camera* camera = NotedCamera(); camera && cameraSwitchedOff)
          camera->set_enabled(true);
        start_routine(ExitLoaderLater());
        if (onLoadFailed) onLoadFailed();
        co_return;
      }
      currentScene = scene;
      if (!inPlace) co_await engine::wait_real_seconds(0.1);
      break;
    }
    SetProgress(operation->progress());
    co_await look();
    // A load that completed during the wait ends the loop without showing 100 %.
    if (operation->is_done()) continue;
    SetProgress(operation->progress());
    if (operation->progress() >= 0.9f) {
      operation->allow_activation();
      if (engine::Camera* camera = NotedCamera()) {
        camera->set_enabled(false);
        cameraSwitchedOff = true;
      }
    }
  }
  operation->on_completed([this](engine::AsyncOperation& op) { AfterLoadScene(op); });
  if (onAfterLoaded) operation->on_completed(onAfterLoaded);
}

void ScenesTransitionsManager::AfterLoadScene(engine::AsyncOperation&) {
  if (!currentScene) return;
  if (auto* scenes = Scenes()) scenes->set_active(currentScene->sceneName);
  OnSceneLoaded.raise(*currentScene);
  start_routine(ExitLoaderLater());
}

engine::Routine ScenesTransitionsManager::ExitLoaderLater() {
  co_await engine::wait_milliseconds(5);
  PlayLoader("Exit");
}

engine::Routine ScenesTransitionsManager::UnloadScene(
    const SceneLoadingConfig* scene, const SceneLoadingConfig* sceneToActivateAfter,
    OperationCallback onAfterUnloaded) {
  engine::SceneManager* scenes = Scenes();
  if (!scene || !scenes) co_return;
  auto operation = scenes->unload_async(scene->sceneName, /*allow_activation=*/false);
  while (!operation->is_done() && operation->progress() < 0.9f)
    co_await engine::wait_real_seconds(0.1);
  currentScene = sceneToActivateAfter;
  operation->allow_activation();
  if (operation->failed()) co_return;
  operation->on_completed([this](engine::AsyncOperation& op) { AfterUnloadScene(op); });
  if (onAfterUnloaded) operation->on_completed(onAfterUnloaded);
}

void ScenesTransitionsManager::AfterUnloadScene(engine::AsyncOperation&) {
  if (!currentScene) return;
  engine::SceneManager* scenes = Scenes();
  if (!scenes) return;
  scenes->set_active(currentScene->sceneName);
  NoteCamera(scenes->find_active_camera());
  if (currentCamera) currentCamera->set_enabled(true);
  OnSceneUnloaded.raise(*currentScene);
}

bool ScenesTransitionsManager::SwitchScene(SceneSwitch request) {
  auto source = nameScenesDict.find(request.from), target = nameScenesDict.find(request.to);
  if (source == nameScenesDict.end() || target == nameScenesDict.end()) {
    engine::log::error("No scene record named '" +
                       (source == nameScenesDict.end() ? request.from : request.to) + "'.");
    return false;
  }
  const SceneLoadingConfig* leaving = source->second;
  const SceneLoadingConfig* entering = target->second;
  std::function<void()> onFailed;
  if (request.onFailed) {
    // The screen's scene stays, so the screen normally lives; a test or a quit may have taken
    // it meanwhile.
    std::weak_ptr<const bool> alive =
        request.owner ? request.owner->lifetime() : std::weak_ptr<const bool>();
    onFailed = [alive, owned = request.owner != nullptr, to = request.to,
                failed = std::move(request.onFailed)] {
      if (auto flag = alive.lock(); owned && !(flag && *flag)) return;
      engine::log::error("The switch to '" + to + "' failed; the screen stays.");
      failed();
    };
  }
  start_routine(LoadScene(
      entering, request.withSourceLoadMode ? leaving->loadMode : entering->loadMode,
      [this, leaving, entering](engine::AsyncOperation&) {
        start_routine(UnloadScene(leaving, entering));
      },
      request.showLoaderObj, request.autoClear, onFailed));
  return true;
}

}  // namespace Tintwise::Utils
