// The lives and the spin wheel (GameLives.h).
#include "game/screens/GameLives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/frame/CameraFade.h"
#include "game/frame/Color.h"
#include "game/screens/GameUI.h"
#include "game/text/Texts.h"
#include "game/widgets/Toast.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsScreenNames;
using Core::Sounds;

namespace {

constexpr float kShownAngle = -45;  // segment 11 under the pointer when the wheel opens
constexpr float kRestAngle = -15;   // segment 0 under the pointer between spins
constexpr int kSegments = 12;
constexpr float kSegmentDegrees = 30;

}  // namespace

void GameLives::Awake() {
  if (!ui.lifeHearts.empty() && ui.lifeHearts[0]) lifeHeartDefaultSprite = ui.lifeHearts[0]->sprite;
}

void GameLives::NewIcon() {
  challengeLost = false;
  if (++numberOfIconsWithoutFails == 5 && ui.playerSaveManager->GetLifes() < 8)
    ShowChanceRouletteButton();
}

void GameLives::Update() {
  UpdateRoulette();
  ShowWaitingTime();
}

void GameLives::RefreshLifeHearts() {
  const int lives = std::max(ui.playerSaveManager->GetLifes(), 0);
  for (size_t i = 0; i < ui.lifeHearts.size(); ++i) {
    engine::ui::Image* heart = ui.lifeHearts[i];
    if (!heart) continue;
    heart->sprite = lifeHeartDefaultSprite;
    if (auto* animator = heart->get_component<engine::fx::Animator>();
        animator && animator->has_state("Idle"))
      animator->play("Idle");
    ui.Show(heart, static_cast<int>(i) < lives);
  }
}

void GameLives::UpdateLifes() {
  const int lives = ui.playerSaveManager->GetLifes();
  if (lives < 6) {
    ui.Show(ui.lifesHeartsAmountText, false);
    RefreshLifeHearts();
    return;
  }
  RefreshLifeHearts();
  for (size_t i = 1; i < ui.lifeHearts.size(); ++i) ui.Show(ui.lifeHearts[i], false);
  if (ui.lifesHeartsAmountText) ui.lifesHeartsAmountText->set_phrase(Tr("game.lives", {lives}));
  ui.Show(ui.lifesHeartsAmountText, true);
}

void GameLives::AddLifesToPlayer(int lifes) {
  ui.playerSaveManager->GrantLives(ui.playedGameType, lifes);
}

void GameLives::WrongPress() {
  numberOfIconsWithoutFails = 0;
  ui.PlaySound(ui.world().random().range(0, 2) == 0 ? Sounds::COLOR_FAIL : Sounds::COLOR_FAIL2);
  const int left = ui.playerSaveManager->LoseLife(ui.playedGameType);
  const bool challenge = ui.playedGameType != Core::GameType::DEFAULT;
  if (left == 1 && !challenge) ShowChanceRouletteButton();
  ui.RiseGameplayEvent(
      {.type = AnalyticsEventTypes::LOSE_LIVE, .name = AnalyticsEventsNames::LOSE_LIVE});
  ui.RiseGameplayEvent({.type = AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY,
                        .name = AnalyticsEventsNames::SPENT,
                        .currencyType = "hearts",
                        .currencyValue = left,
                        .previousCurrencyValue = left + 1});
  // The heart just lost: with `left` lives the hearts 0..left-1 stay; above five lives the
  // single heart stands for them all.
  const size_t broken = left <= 4 ? static_cast<size_t>(left) : 0;
  if (broken < ui.lifeHearts.size() && ui.lifeHearts[broken])
    if (auto* animator = ui.lifeHearts[broken]->get_component<engine::fx::Animator>())
      animator->set_trigger("Break");
  if (left == 0 && challenge) BookChallengeLoss();
  if (left == 0 && !challenge) ui.playerSaveManager->StartWait();
  StartLifeCheck();
}

void GameLives::StartLifeCheck() {
  if (lifeCheck) ui.stop_routine(lifeCheck);
  lifeCheck = ui.start_routine(CheckPlayerLife());
}

engine::Routine GameLives::CheckPlayerLife() {
  co_await engine::wait_seconds(0.5);
  // Opened on a challenge whose stored lives are spent: it is lost like any other.
  if (!ui.InStory() && !challengeLost && !ui.HasLives()) BookChallengeLoss();
  if (challengeLost) {
    ui.SetPhase(GameUI::Phase::NO_LIVES);
    for (auto* heart : ui.lifeHearts) ui.Show(heart, false);
    ui.Show(ui.lifesHeartsAmountText, false);
    co_await LoseChallenge();
    co_return;
  }
  UpdateLifes();
  if (ui.HasLives()) {
    ui.EndPhase(GameUI::Phase::LIFE_CHECK);
    co_return;
  }
  if (ui.Holding() == GameUI::Phase::WHEEL) co_return;  // the wheel open meanwhile brings the lives
  co_await RunOutOfStoryLives();
}

// Booked at the wrong press itself, so leaving before the lose panel cannot undo it.
void GameLives::BookChallengeLoss() {
  engine::log::info("Challenge lost!");
  ui.RiseGameplayEvent(
      {.type = AnalyticsEventTypes::CHALLENGE_END, .name = AnalyticsEventsNames::CHALLENGE_END});
  const Core::GameType type = ui.gameManager->CurrentGameType();
  ui.playerSaveManager->RestartChallenge(type);
  ui.levelsDataManager->ResetCurrentLvlDataPressedColors();
  ui.levelsDataManager->RenewChallengeIconsSort(type);
  challengeLost = true;
}

engine::Routine GameLives::LoseChallenge() {
  ui.Show(ui.loseChallengePanel, true);
  co_await engine::wait_seconds(1.75);
  ui.BackToMain();
}

// Out of story lives: the wait on the no-lives overlay, or the wheel when the wait is over.
engine::Routine GameLives::RunOutOfStoryLives() {
  ui.SetPhase(GameUI::Phase::NO_LIVES);
  ui.PlaySound(Core::Sounds::TIME_OUT);
  co_await engine::wait_seconds(0.6);
  if (ui.Leaving()) {
    ui.cutWhileLeaving = true;
    co_return;
  }
  // The countdown is the manager's, so it goes on after the screen is left. Its start step
  // clears a wait that ran out while the game was closed.
  if (!ui.playerSaveManager->IsCountingDown() && ui.playerSaveManager->PlayerData().WaitingRoulette)
    ui.playerSaveManager->CountDownWaitingTime();
  if (ui.playerSaveManager->PlayerData().WaitingRoulette) {
    ui.Show(ui.noLifesCanvas, true);
    if (ui.waitingTimeText) ui.waitingTimeText->set_text("");
    co_return;
  }
  FadeThrough(0.1f, [this] {
    ui.Show(ui.noLifesCanvas, true);
    if (ui.waitingTimeText) ui.waitingTimeText->set_text("");
    ShowRoulette();
  });
}

void GameLives::ShowWaitingTime() {
  if (!ui.waitingTimeText || !ui.playerSaveManager || !ui.playerSaveManager->IsCountingDown())
    return;
  if (!ui.noLifesCanvas || !ui.noLifesCanvas->active_self()) return;
  ui.waitingTimeText->set_text(ui.playerSaveManager->MinStr() + ":" +
                               ui.playerSaveManager->SecStr());
}

// The story's wait is over. A challenge being played has its own lives: no wheel there; the
// story's life check opens it when the story is played again.
void GameLives::OnCountDownFinish() {
  if (!ui.InStory() || ui.Leaving() || ui.HasLives()) return;
  ShowRoulette();
}

void GameLives::ShowChanceRouletteButton() {
  ui.Show(ui.chanceRouletteButton, true);
}

// Both video buttons use the offer up only when the video really starts.
void GameLives::CallVideoForRouletteBonus() {
  engine::log::info(std::string(GameUI::kLogPrefix) + "Video para la ruleta pulsado");
  if (ui.Leaving() || !ui.adsManager) return;
  if (!ui.adsManager->ShowRewardedVideo()) {
    engine::log::info(std::string(GameUI::kLogPrefix) + "No se pudo mostrar el video de la ruleta");
    return;
  }
  ui.Show(ui.chanceRouletteButton, false);
}

void GameLives::PressChanceRouletteButton() {
  if (ui.Leaving() || !ui.adsManager) return;
  if (!ui.adsManager->ShowRewardedVideo()) {
    engine::log::error(std::string(GameUI::kLogPrefix) +
                       "Error al mostrar el video en chance roulette button");
    return;
  }
  ui.Show(ui.chanceRouletteButton, false);
}

// Both video buttons follow whether a video is ready, in look and in use: a button that looks
// ready always starts a video.
void GameLives::SetVideoButtonsReady(bool ready) {
  if (ui.videoBonusButton) {
    ui.videoBonusButton->set_interactable(ready);
    for (auto* image :
         ui.videoBonusButton->object().get_components_in_children<engine::ui::Image>(true))
      image->color.a = ready ? 255 : 102;
  }
  if (ui.chanceRouletteButton)
    if (auto* button = ui.chanceRouletteButton->get_component_in_children<engine::ui::Button>(true))
      button->set_interactable(ready);
}

// A video watched to its end opens the wheel. In story play it also skips the wait: the next
// one starts from the level's full time.
void GameLives::OnAdRewardWork() {
  if (ui.Leaving()) return;
  if (ui.InStory()) ui.playerSaveManager->ClearWait();
  ShowRoulette();
}

void GameLives::ShowRoulette() {
  if (rouletteSpinning || (ui.rouletteCanvas && ui.rouletteCanvas->active_self())) return;
  isRouletteOneShot = true;
  // The wheel holds play from here; a flight or a win under way finishes first and finds the
  // wheel over it.
  if (const GameUI::Phase now = ui.Holding(); now == GameUI::Phase::PLAYING ||
                                              now == GameUI::Phase::LIFE_CHECK ||
                                              now == GameUI::Phase::NO_LIVES)
    ui.SetPhase(GameUI::Phase::WHEEL);
  if (!ui.rouletteImg) engine::log::info("RouletteIMG no exits");
  SetWheelRotation(kShownAngle);
  ui.Show(ui.noLifesCanvas, false);
  ui.Show(ui.rouletteCanvas, true);
  PlayRouletteState("Idle");
  ui.SetScreenName(AnalyticsScreenNames::SPIN_WHEEL);
  ui.PlaySound(Core::Sounds::ALERT);
}

void GameLives::SpinRouletteAndGetBonus() {
  if (rouletteSpinning || !isRouletteOneShot || !ui.rouletteCanvas ||
      !ui.rouletteCanvas->active_self())
    return;
  isRouletteOneShot = false;
  rouletteSpinning = true;
  SpinRouletteV2();
}

void GameLives::SpinRouletteV2() {
  timeToSpinCounter = 0;
  spinRoulette = true;
  previousRouletteAngle = std::fmod(WheelRotation(), 360.0f);
  if (previousRouletteAngle < 0) previousRouletteAngle += 360;
  indexRouletteReward = ui.world().random().range(0, kSegments);
  lifesGainedOnRoulette = ui.rouletteBonusLifes.at(indexRouletteReward);
  // Four full turns and index + 1 segments: from 315 degrees it stops at 30 * index - 15.
  const float delta = static_cast<float>(indexRouletteReward + 49) * kSegmentDegrees;
  nextRouletteAngle = previousRouletteAngle + delta;
  engine::log::info(
      "indice de premio: " + std::to_string(indexRouletteReward) +
      ", numero de corazones de recompensa: " + std::to_string(lifesGainedOnRoulette));
  timeToSpin = delta / ui.rouletteSpeed;
  PlayRouletteState("Spinning");
  ui.PlaySound(Core::Sounds::SPIN);
}

// Each frame: the spin eases in and out over nine tenths of its time and stands still for the
// last tenth; the pointer tips back by up to 15 degrees as each segment passes it.
void GameLives::UpdateRoulette() {
  if (!spinRoulette) {
    if (ui.topTriangle) ui.topTriangle->object().transform().rotation = 0;
    return;
  }
  timeToSpinCounter += static_cast<float>(ui.world().time().delta_time());
  const float t = std::clamp(timeToSpinCounter / (0.9f * timeToSpin), 0.0f, 1.0f);
  const float s = 3 * t * t - 2 * t * t * t;
  const float angle = previousRouletteAngle + (nextRouletteAngle - previousRouletteAngle) * s;
  SetWheelRotation(angle);
  float r = std::fmod(angle, kSegmentDegrees);
  if (r < 0) r += kSegmentDegrees;
  if (ui.topTriangle) ui.topTriangle->object().transform().rotation = -(15 - std::abs(r - 15));
  if (timeToSpinCounter > timeToSpin) RouletteReward();
}

void GameLives::RouletteReward() {
  spinRoulette = false;
  SetWheelRotation(nextRouletteAngle);
  const int won = 2 * lifesGainedOnRoulette;
  AddLifesToPlayer(won);
  rouletteSpinning = false;  // granted and saved: from here nothing can take the spin away
  const int now = ui.playerSaveManager->GetLifes();
  ui.RiseGameplayEvent({.type = AnalyticsEventTypes::SPIN_WHEEL,
                        .name = AnalyticsEventsNames::SPIN_WHEEL,
                        .spinLifes = lifesGainedOnRoulette});
  ui.RiseGameplayEvent({.type = AnalyticsEventTypes::EARN_VIRTUAL_CURRENCY,
                        .name = AnalyticsEventsNames::EARN,
                        .currencyType = "hearts",
                        .currencyValue = now,
                        .previousCurrencyValue = now - won});
  const size_t picture = static_cast<size_t>(lifesGainedOnRoulette - 1);
  if (ui.bonusLifesImg) {
    if (picture < ui.rouletteBonusSprites.size())
      ui.bonusLifesImg->sprite = ui.rouletteBonusSprites[picture];
    ui.Show(ui.bonusLifesImg, true);
  }
  if (ui.bonusLifesText) ui.bonusLifesText->set_phrase(Tr("wheel.won", {won}));
  PlayRouletteState("ShowReward");
  ui.PlaySound(Core::Sounds::NEW_LIFE);
  ui.start_routine(PauseAfterRouletteReward());
}

engine::Routine GameLives::PauseAfterRouletteReward() {
  co_await engine::wait_seconds(3);  // the reward on display
  FadeThrough(0.2f, [this] {
    ui.Show(ui.rouletteCanvas, false);
    SetWheelRotation(kRestAngle);
    if (ui.bonusLifesImg) {
      ui.bonusLifesImg->object().transform().scale_x =
          ui.bonusLifesImg->object().transform().scale_y = 1;
      ui.Show(ui.bonusLifesImg, false);
    }
    rouletteSpinning = false;
    // The hearts show the lives won as the screen comes back, and a toast says how many.
    UpdateLifes();
    if (ui.lifesGainedToast)
      ui.lifesGainedToast->Show(Tr("wheel.won", {2 * lifesGainedOnRoulette}));
    StartLifeCheck();
    // Play comes back as the wheel goes, unless something else still holds it.
    ui.EndPhase(GameUI::Phase::WHEEL);
    ui.SetScreenName(ui.InStory() ? AnalyticsScreenNames::STORY_GAME
                                  : AnalyticsScreenNames::CHALLENGE_GAME);
  });
}

void GameLives::PlayRouletteState(const char* state) {
  if (!ui.rouletteCanvas) return;
  if (auto* animator = ui.rouletteCanvas->get_component<engine::fx::Animator>();
      animator && animator->has_state(state))
    animator->play(state);
}

void GameLives::SetWheelRotation(float degrees) {
  if (ui.rouletteImg) ui.rouletteImg->object().transform().rotation = degrees;
}

float GameLives::WheelRotation() const {
  return ui.rouletteImg ? ui.rouletteImg->object().transform().rotation : kShownAngle;
}

// The fade outlives the screen (the start-up object hosts it): what it does to the screen checks
// that the screen is still there, and the fade back to clear always follows. Without a fade
// the screen changes at once.
void GameLives::FadeThrough(float toBlack, std::function<void()> covered) {
  Utils::CameraFade* fade = Utils::CameraFade::Instance();
  if (!fade) {
    covered();
    return;
  }
  std::weak_ptr<const bool> alive = ui.lifetime();
  fade->StartFade(Utils::Color::Black(), toBlack, 99, [fade, alive, covered = std::move(covered)] {
    if (auto flag = alive.lock(); flag && *flag) covered();
    fade->StartFade(Utils::Color::Clear(), 0.5f, 99);
  });
}

}  // namespace Tintwise::Monos
