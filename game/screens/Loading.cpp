/*
 * Polls a progress source every frame and turns its done and total counts into a slider value and
 * a percentage text. start() has to come first, as it picks the source and fixes the total that
 * update() measures against. Once the count reaches that total, the polling stops for good, while
 * the scene event can still show the letters and logo.
 */
#include "game/screens/Loading.h"

#include "engine/core/world.h"
#include "engine/text/language.h"
#include "game/configs/SceneNames.h"
#include "game/frame/ExtensionMethods.h"
#include "game/frame/ScenesTransitionsManager.h"

using Tintwise::Core::LevelsDataManager;
using Tintwise::Utils::ExtensionMethods;

namespace {

void ShowPart(engine::Component* component, bool shown) {
  if (component) component->object().set_active(shown);
}

// The language the percentage is written in.
std::string Language(const engine::World& world) {
  const auto* strings = world.service<engine::text::Strings>();
  return strings ? strings->language() : std::string(engine::text::Strings::kFallback);
}

}  // namespace

void Loading::start() {
  if (loadingCanvas) loadingCanvas->sorting_order = loadingSortingOrder;
  if (!progressSource) {
    progressSource = [] {
      const LevelsDataManager* catalogue = LevelsDataManager::Instance();
      return catalogue ? catalogue->LoadingProgress() : Progress{};
    };
  }
  levelsTotalAmount = static_cast<float>(progressSource().total);
  if (auto* scenes = Tintwise::Utils::ScenesTransitionsManager::Instance())
    sceneLoaded = scenes->OnSceneLoaded.connect(this, &Loading::ActivateUI);
}

void Loading::update() {
  // Without a positive total there is no range to map onto 0 to 1, so nothing is shown or hidden.
  if (!showPercentage || levelsTotalAmount <= 0) return;
  levelsLoadingAmount = static_cast<float>(progressSource().done);
  if (levelsLoadingAmount > 0) ShowProgress();
  if (levelsLoadingAmount >= levelsTotalAmount) TakeScreenAway();
}

void Loading::ShowProgress() {
  if (loadingSlider && !loadingSlider->object().active_self()) ShowPart(loadingSlider, true);
  // With 3 of 12 steps done this gives 0.25, and the text is built from 25.
  loadingValue = ExtensionMethods::Remap(levelsLoadingAmount, 0, levelsTotalAmount, 0, 1);
  if (loadingSlider) loadingSlider->set_value(loadingValue);
  if (loadingPercText)
    loadingPercText->set_text(engine::text::format_percent(
        Language(world()), ExtensionMethods::WholeNumberPattern(loadingValue * 100)));
}

void Loading::TakeScreenAway() {
  // Ends the work in update(), so letters shown later by ActivateUI are not hidden again.
  showPercentage = false;
  ShowPart(loadingSlider, false);
  ShowPart(loadingCanvas, false);
  ShowPart(colorLetters, false);
  ShowPart(wiseImg, false);
}

void Loading::ActivateUI(const Tintwise::Configs::SceneLoadingConfig& sceneConfig) {
  if (sceneConfig.sceneName != Tintwise::Configs::SceneNames::kMainMenu || !colorLetters) return;
  ShowPart(colorLetters, true);
  ShowPart(wiseImg, true);
}
