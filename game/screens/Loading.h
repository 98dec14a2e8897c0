// The start-up loading screen: the title letters, the logo, and once the loading has started a
// slider with the percentage of it done; when it is complete the screen takes itself away (the
// slider, the canvas, the letters and the logo), for good. Whenever the main menu scene has
// loaded, the letters and the logo are set visible again: whether that shows depends on whether
// they sit under the hidden canvas (scene data).
//
// What it counts is the catalogue's loading steps (LevelsDataManager::LoadingProgress) unless
// the scene data gives another source; the total is taken on the first frame.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/core/LevelsDataManager.h"
#include "game/widgets/Colorful.h"

class Loading : public engine::Component {
 public:
  using Progress = Tintwise::Core::LevelsDataManager::LoadingSteps;

  // ---- Scene data ------------------------------------------------------------------------------
  engine::ui::Canvas* loadingCanvas = nullptr;
  engine::ui::Slider* loadingSlider = nullptr;
  engine::ui::Text* loadingPercText = nullptr;
  Colorful* colorLetters = nullptr;
  engine::ui::Image* wiseImg = nullptr;
  int loadingSortingOrder = 1;               // given to the canvas on the first frame
  std::function<Progress()> progressSource;  // empty: the catalogue's loading steps

  bool showPercentage = true;

  // Subscribed to the scene manager's OnSceneLoaded on the first frame, for the whole run.
  void ActivateUI(const Tintwise::Configs::SceneLoadingConfig& sceneConfig);

 protected:
  void start() override;
  void update() override;

 private:
  void ShowProgress();
  void TakeScreenAway();

  float levelsTotalAmount = 0;
  float levelsLoadingAmount = 0;
  float loadingValue = 0;
  engine::Connection sceneLoaded;
};
