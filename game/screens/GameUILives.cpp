// Lives on the game screen: the life check after every layout and wrong press, a challenge lost
// when its lives run out, the story running out of lives (the wait on the no-lives overlay, then
// the wheel), and the rewarded videos that shorten the way to the wheel.
//
// The story's wait belongs to the story: the countdown runs on PlayerSaveManager whatever is
// being played, but only story play starts it, shows it, opens the wheel when it ends, or has a
// video clear it. A challenge's wheel grants that challenge's lives and leaves the wait alone.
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
  // Opened on a challenge whose stored lives are spent: it is lost like any other.
  if (!InStory() && !challengeLost && !HasLives()) BookChallengeLoss();
  if (challengeLost) {
    SetPhase(Phase::NO_LIVES);
    for (auto* heart : lifeHearts) Show(heart, false);
    Show(lifesHeartsAmountText, false);
    co_await LoseChallenge();
    co_return;
  }
  UpdateLifes();
  if (HasLives()) {
    EndPhase(Phase::LIFE_CHECK);
    co_return;
  }
  if (phase == Phase::WHEEL) co_return;  // the wheel open meanwhile brings the lives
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
  BackToMain();
}

// Out of story lives: the wait on the no-lives overlay, or the wheel when the wait is over.
engine::Routine GameUI::RunOutOfStoryLives() {
  SetPhase(Phase::NO_LIVES);
  PlaySound(Core::Sounds::TIME_OUT);
  co_await engine::wait_seconds(0.6);
  if (Leaving()) {
    cutWhileLeaving = true;
    co_return;
  }
  // The countdown is the manager's, so it goes on after the screen is left. Its start step
  // clears a wait that ran out while the game was closed.
  if (!playerSaveManager->IsCountingDown() && playerSaveManager->PlayerData().WaitingRoulette)
    playerSaveManager->CountDownWaitingTime();
  if (playerSaveManager->PlayerData().WaitingRoulette) {
    Show(noLifesCanvas, true);
    if (waitingTimeText) waitingTimeText->set_text("");
    co_return;
  }
  FadeThrough(0.1f, [this] {
    Show(noLifesCanvas, true);
    if (waitingTimeText) waitingTimeText->set_text("");
    ShowRoulette();
  });
}

void GameUI::ShowWaitingTime() {
  if (!waitingTimeText || !playerSaveManager || !playerSaveManager->IsCountingDown()) return;
  if (!noLifesCanvas || !noLifesCanvas->active_self()) return;
  waitingTimeText->set_text(playerSaveManager->MinStr() + ":" + playerSaveManager->SecStr());
}

// The story's wait is over. A challenge being played has its own lives: no wheel there; the
// story's life check opens it when the story is played again.
void GameUI::OnCountDownFinish() {
  if (!InStory() || Leaving() || HasLives()) return;
  ShowRoulette();
}

void GameUI::ShowChanceRouletteButton() {
  Show(chanceRouletteButton, true);
}

// Both video buttons use the offer up only when the video really starts.
void GameUI::CallVideoForRouletteBonus() {
  engine::log::info(std::string(kLogPrefix) + "Video para la ruleta pulsado");
  if (Leaving() || !adsManager) return;
  if (!adsManager->ShowRewardedVideo()) {
    engine::log::info(std::string(kLogPrefix) + "No se pudo mostrar el video de la ruleta");
    return;
  }
  Show(chanceRouletteButton, false);
}

void GameUI::PressChanceRouletteButton() {
  if (Leaving() || !adsManager) return;
  if (!adsManager->ShowRewardedVideo()) {
    engine::log::error(std::string(kLogPrefix) +
                       "Error al mostrar el video en chance roulette button");
    return;
  }
  Show(chanceRouletteButton, false);
}

// Both video buttons follow whether a video is ready, in look and in use: a button that looks
// ready always starts a video.
void GameUI::SetVideoButtonsReady(bool ready) {
  if (videoBonusButton) {
    videoBonusButton->set_interactable(ready);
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

// A video watched to its end opens the wheel. In story play it also skips the wait: the next
// one starts from the level's full time.
void GameUI::OnAdRewardWork() {
  if (Leaving()) return;
  if (InStory()) {
    auto& store = playerSaveManager->Store();
    store.set_int(Core::Keys::WaitingRoulette, 0);
    playerSaveManager->PlayerData().WaitingRoulette =
        store.get_int(Core::Keys::WaitingRoulette) != 0;
    playerSaveManager->ResetRouletteWaitingTime();
  }
  ShowRoulette();
}

}  // namespace Tintwise::Monos
