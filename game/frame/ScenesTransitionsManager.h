// Loads and unloads the screen scenes beside the start-up scene, behind the loader screen's
// animation ("MoveToCenter" in, "Exit" out), keeps the current and previous scene, and announces
// every finished load with OnSceneLoaded; each screen opens when the name is its own.
//
// Every screen leaves through SwitchScene: LoadScene(B, mode, [](...) { start UnloadScene(A, B) }),
// both started as routines of this manager so the switch runs on while A's scene goes away. A
// load that fails keeps A and tells the screen that asked, which takes itself back.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/media/texture.h"
#include "engine/scene/scene_manager.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/frame/InitializableBehaviour.h"

namespace engine::fx {
class Animator;
}
namespace engine {
class Camera;
}

namespace Tintwise::Utils {

using Configs::SceneLoadingConfig;

class ScenesTransitionsManager : public InitializableSingleton<ScenesTransitionsManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Utils.ScenesTransitionsManager";
  using OperationCallback = std::function<void(engine::AsyncOperation&)>;

  // ---- Scene data ------------------------------------------------------------------------------
  // Builds the loader screen (an object with an animator that has "MoveToCenter" and "Exit").
  std::function<engine::Object&(engine::World&)> loaderScreenObject;
  engine::SpriteRef loaderDefaultBG;  // not read by the manager
  std::vector<const SceneLoadingConfig*> scenesLoadingConfig;

  // ---- State -----------------------------------------------------------------------------------
  engine::Object* loaderScreen = nullptr;
  engine::fx::Animator* loaderScreenAnimator = nullptr;
  engine::Camera* currentCamera = nullptr;
  std::map<std::string, const SceneLoadingConfig*> nameScenesDict;
  engine::Event<ScenesTransitionsManager, const SceneLoadingConfig&> OnSceneLoaded;
  engine::Event<ScenesTransitionsManager, const SceneLoadingConfig&> OnSceneUnloaded;

  const SceneLoadingConfig* PreviousScene() const { return previousScene; }
  const SceneLoadingConfig* CurrentScene() const { return currentScene; }
  const std::string& LoadingProgress() const { return loadingProgress; }
  bool AutoClear() const { return autoClear; }

  void Init() override;
  void AfterManagersInit() override {}
  void Clear() override {}  // stays registered

  void CallLoadScenes(std::function<void()> afterLoaded = nullptr);
  engine::Routine LoadScenes(std::function<void()> afterLoaded = nullptr);
  // `onLoadFailed` runs when the load fails (the current scene stays, uncovered). A temporary
  // callback may capture only references and plain values (engine::kSafeRoutineCallable).
  template <class Loaded = std::nullptr_t, class Failed = std::nullptr_t>
  engine::Routine LoadScene(const SceneLoadingConfig* scene,
                            engine::LoadMode loadMode = engine::LoadMode::Single,
                            Loaded&& onAfterLoaded = nullptr, bool showLoaderObj = true,
                            bool autoClear = true, Failed&& onLoadFailed = nullptr) {
    static_assert(engine::kSafeRoutineCallable<Loaded> && engine::kSafeRoutineCallable<Failed>,
                  "LoadScene: a temporary callback may only capture references and plain values "
                  "(g++ 12 destroys it twice); pass a named std::function");
    return LoadSceneRoutine(scene, loadMode, OperationCallback(std::forward<Loaded>(onAfterLoaded)),
                            showLoaderObj, autoClear,
                            std::function<void()>(std::forward<Failed>(onLoadFailed)));
  }
  engine::Routine UnloadScene(const SceneLoadingConfig* scene,
                              const SceneLoadingConfig* sceneToActivateAfter,
                              OperationCallback onAfterUnloaded = nullptr);
  void AfterLoadScene(engine::AsyncOperation& operation);
  void AfterUnloadScene(engine::AsyncOperation& operation);

  // One switch from the screen scene `from` to `to`.
  struct SceneSwitch {
    std::string from, to;
    bool withSourceLoadMode = false;  // load `to` with `from`'s load mode instead of its own
    bool showLoaderObj = true;
    bool autoClear = true;
    // The screen that asked: `onFailed` runs only while it lives.
    const engine::Component* owner = nullptr;
    std::function<void()> onFailed;  // the load failed and `from` stays current
  };
  // The one switch of the screens: load `to`, then unload `from`. False, with an error line
  // (and no call of `onFailed`), when either has no record; the screen then never left.
  bool SwitchScene(SceneSwitch request);

 private:
  engine::Routine LoadSceneRoutine(const SceneLoadingConfig* scene, engine::LoadMode loadMode,
                                   OperationCallback onAfterLoaded, bool showLoaderObj,
                                   bool autoClear, std::function<void()> onLoadFailed);
  void PlayLoader(const char* state, bool atItsEnd = false);
  void SetProgress(float progress);
  engine::Routine ExitLoaderLater();
  engine::SceneManager* Scenes();
  engine::Camera* NotedCamera() const;  // currentCamera, unless its scene has gone
  void NoteCamera(engine::Camera* camera);

  const SceneLoadingConfig* previousScene = nullptr;
  const SceneLoadingConfig* currentScene = nullptr;
  std::string loadingProgress;
  bool autoClear = true;
  std::weak_ptr<const bool> cameraAlive;
};

}  // namespace Tintwise::Utils
