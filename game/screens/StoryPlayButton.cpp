/*
 * Keeps the button's state in step with the level data and turns a press into a scene switch.
 * Refresh() decides whether it can be pressed, Play() runs the tween, and StartStory() sets the
 * game mode before switching.
 */
#include "game/screens/StoryPlayButton.h"

#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/frame/ShortTween.h"

namespace Tintwise::Monos {

void StoryPlayButton::awake() {
  if (!button) return;
  clicked = button->on_click.connect(this, &StoryPlayButton::Play);
  if (auto* levels = Core::LevelsDataManager::Instance())
    levelsLoaded = levels->OnLevelsLoaded.connect(this, &StoryPlayButton::Refresh);
  // Covers levels that were loaded before this subscription and would not be announced again.
  Refresh();
}

void StoryPlayButton::Refresh() {
  const auto* levels = Core::LevelsDataManager::Instance();
  if (button) button->set_interactable(levels && !levels->LevelDatas().empty());
}

void StoryPlayButton::Play() {
  if (routineIsActive || !button || !button->is_interactable()) return;
  routineIsActive = true;
  start_routine(Utils::ShortTween::Play(0.3, [this](float value) {
    if (value >= 1) StartStory();
  }));
}

void StoryPlayButton::StartStory() {
  auto* game = Core::GameManager::Instance();
  auto* scenes = Utils::ScenesTransitionsManager::Instance();
  if (!game || !scenes) {
    engine::log::error("The play button needs the game and the scene managers.");
    // Both failure exits free the button for another press; after a successful start the flag
    // stays set, which refuses presses during the switch.
    routineIsActive = false;
    return;
  }
  auto record = scenes->nameScenesDict.find("Game");
  if (record == scenes->nameScenesDict.end()) {
    engine::log::error("No scene record named 'Game'.");
    routineIsActive = false;
    return;
  }
  // The mode is set before the switch so that the game scene finds it in place.
  game->SetItIsChallenge(false);
  game->SetCurrentGameType(Core::GameType::DEFAULT);
  scenes->SwitchScene("MainMenu", "Game", record->second->loadMode, false, true);
}

}  // namespace Tintwise::Monos
