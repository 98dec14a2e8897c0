// Lives on the game screen: the life check after every layout and wrong press, a challenge lost
// when its lives run out, the story running out of lives, and the chance-roulette offer.
//
// The spin wheel and the waiting countdown come in on RunOutOfStoryLives and OnAdRewardWork;
// until then the no-lives overlay says that no lives are left and offers the way back.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;

// One life check at a time: a new one replaces the one under way.
void GameUI::StartLifeCheck() {
  if (lifeCheck) stop_routine(lifeCheck);
  lifeCheck = start_routine(CheckPlayerLife());
}

engine::Routine GameUI::CheckPlayerLife() {
  co_await engine::wait_seconds(0.5);
  if (challengeLost) {
    for (auto* heart : lifeHearts) Show(heart, false);
    Show(lifesHeartsAmountText, false);
    co_await LoseChallenge();
    co_return;
  }
  UpdateLifes();
  if (HasLives()) {
    if (!moveColorToCase && !winSequenceRunning && !OverlayShown() && !leaving) inputAllowed = true;
    co_return;
  }
  co_await RunOutOfStoryLives();
}

// Booked at the wrong press itself, so leaving before the lose panel cannot undo it.
void GameUI::BookChallengeLoss() {
  engine::log::info("Challenge lost!");
  RiseGameplayEvent(AnalyticsEventTypes::CHALLENGE_END, AnalyticsEventsNames::CHALLENGE_END);
  const Core::GameType type = gameManager->CurrentGameType();
  playerSaveManager->ResetGame(type);
  levelsDataManager->ResetCurrentLvlDataPressedColors();
  playerSaveManager->SetCurrentSortedIcons("");
  levelsDataManager->RenewChallengeIconsSort(type);
  playerSaveManager->SetLifes(playerSaveManager->startingChallengeLifes);
  playerSaveManager->UpdatePlayerData();
  challengeLost = true;
}

engine::Routine GameUI::LoseChallenge() {
  Show(loseChallengePanel, true);
  co_await engine::wait_seconds(1.75);
  inputAllowed = true;
  BackToMain();
}

// Out of story lives: the no-lives overlay, with the way back to the menu and to the shop.
engine::Routine GameUI::RunOutOfStoryLives() {
  PlaySound(Core::Sounds::TIME_OUT);
  co_await engine::wait_seconds(0.6);
  Show(noLifesCanvas, true);
  inputAllowed = true;
}

void GameUI::ShowChanceRouletteButton() {
  Show(chanceRouletteButton, true);
}

// The offer is used up only when its video really starts.
void GameUI::PressChanceRouletteButton() {
  if (leaving || !adsManager) return;
  if (!adsManager->ShowRewardedVideo()) {
    engine::log::error(std::string(kLogPrefix) +
                       "Error al mostrar el video en chance roulette button");
    return;
  }
  Show(chanceRouletteButton, false);
}

// The video buttons' look follows whether a video is ready.
void GameUI::SetVideoButtonsReady(bool ready) {
  if (videoBonusButton) {
    for (auto* image :
         videoBonusButton->object().get_components_in_children<engine::ui::Image>(true))
      image->color.a = ready ? 255 : 102;
  }
  if (chanceRouletteButton)
    if (auto* button = chanceRouletteButton->get_component_in_children<engine::ui::Button>(true))
      button->set_interactable(ready);
}

void GameUI::OnAdLoadWork() {
  SetVideoButtonsReady(true);
}

void GameUI::OnAdClosedWork() {
  SetVideoButtonsReady(false);
}

// A video watched to its end skips the wait: the next one starts from the level's full time.
void GameUI::OnAdRewardWork() {
  auto& store = playerSaveManager->Store();
  store.set_int(Core::Keys::WaitingRoulette, 0);
  playerSaveManager->PlayerData().WaitingRoulette = store.get_int(Core::Keys::WaitingRoulette) != 0;
  playerSaveManager->ResetRouletteWaitingTime();
  // The spin wheel (ShowRoulette) opens here once it is built.
}

}  // namespace Tintwise::Monos
