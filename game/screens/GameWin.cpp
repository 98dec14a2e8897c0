// The win sequence (GameWin.h).
#include "game/screens/GameWin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/screens/GameUI.h"
#include "game/screens/RateUs.h"
#include "game/text/IconNames.h"
#include "game/text/Texts.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsScreenNames;

namespace {

constexpr int kParticleBurst = 60;  // per emitter
constexpr int kRateUsIcon = 13;

}  // namespace

void GameWin::Reset() {
  iconCompleted = winSequenceRunning = nextRequested = pendingLevelUp = false;
}

void GameWin::CheckForWonGame() {
  auto icon = ui.Icon();
  if (iconCompleted || !icon) return;
  if (ui.palette.LayerCounter() < static_cast<int>(icon->ResultColors.Count())) {
    ui.EndPhase(GameUI::Phase::FLYING);
    return;
  }
  iconCompleted = winSequenceRunning = true;
  ui.SetPhase(GameUI::Phase::WINNING);
  if (ui.playedGameType == Core::GameType::DEFAULT)
    RefreshPlayerLevelInfo(LevelRise::WITH_WIN_SCREEN);
  ui.start_routine(ShowWinScreen());
}

// The level display for icon N of the game being played. A tenth story icon completed raises
// the level: in play the rise is saved together with the advanced icon number, in the icon
// test mode (no win screen follows) at once. Opening the screen on such an icon only shows
// where the player stands.
void GameWin::RefreshPlayerLevelInfo(LevelRise rise) {
  const int n =
      ui.playerSaveManager->GetIconNumber(ui.playedGameType) + ui.gameManager->SkippedRecords();
  const bool levelUp = rise != LevelRise::NONE && ui.playedGameType == Core::GameType::DEFAULT &&
                       n > 0 && n % 10 == 0;
  if (levelUp && rise == LevelRise::AT_ONCE) ui.playerSaveManager->RaiseLevel();
  pendingLevelUp = levelUp && rise == LevelRise::WITH_WIN_SCREEN;
  if (ui.lvlSlider) ui.lvlSlider->set_value(levelUp ? 0.0f : n / 10.0f - std::floor(n / 10.0f));
  ShowPlayerLevel(ui.playerSaveManager->PlayerData().Level + (pendingLevelUp ? 1 : 0));
  if (ui.greatJobText) ui.greatJobText->set_phrase(Tr(levelUp ? "win.level_up" : "win.great_job"));
  if (levelUp) ui.PlaySound(Core::Sounds::LEVEL_UP);
  ui.Show(levelUp ? ui.startsParticles : ui.confettiParticles, false);
  PlayParticles(levelUp ? ui.confettiParticles : ui.startsParticles);
}

// The level's text and badge picture; past the last picture the badge keeps the last one.
void GameWin::ShowPlayerLevel(int level) {
  if (ui.playerLvlProgressImg && level >= 0 && !ui.playerLevelBGs.empty())
    ui.playerLvlProgressImg->sprite =
        ui.playerLevelBGs[std::min(static_cast<size_t>(level), ui.playerLevelBGs.size() - 1)];
  if (ui.lvlNumberText) ui.lvlNumberText->set_phrase(Tr("game.level", {level + 1}));
}

void GameWin::PlayParticles(engine::Object* group) {
  if (!group) return;
  ui.Show(group, true);
  for (size_t i = 0; i < group->child_count(); ++i)
    if (auto* effect = group->child(i).get_component<engine::fx::ParticleEffect>()) {
      effect->clear();
      effect->burst(kParticleBurst);
    }
}

engine::Routine GameWin::ShowWinScreen() {
  co_await engine::wait_seconds(0.5);
  ui.Show(ui.winNextButton, false);
  ui.Show(ui.iconWinNumberText, true);
  ui.palette.ForgetPlacedLayers();
  const int n =
      ui.playerSaveManager->GetIconNumber(ui.playedGameType) + ui.gameManager->SkippedRecords();
  ShowCompletedIcon(n);
  // One step: the advanced icon number (past the icon won, and so past the records skipped
  // before it) and, on a tenth story icon, the new level.
  ui.playerSaveManager->AdvanceIcon(ui.playedGameType, n + 1, std::exchange(pendingLevelUp, false));
  ui.gameManager->ForgetSkippedRecords();
  // A switch under way takes the screen away: the progress is kept, nothing more is shown.
  if (ui.Leaving()) {
    ui.cutWhileLeaving = true;
    co_return;
  }
  listFinished = false;
  co_await ui.gameManager->GetCurrentLvlDataInfo([this] { ui.Show(ui.winNextButton, true); });
  if (ui.Leaving()) {
    ui.cutWhileLeaving = true;
    co_return;
  }
  ui.Show(ui.winScreenCanvas, true);
  // A finished list sent its level end before starting over (GameFinished); no icon starts.
  if (listFinished) co_return;
  LaunchLevelStartEvent();
  ui.RiseGameplayEvent(
      {.type = AnalyticsEventTypes::LEVEL_END, .name = AnalyticsEventsNames::LEVEL_END});
}

void GameWin::ShowCompletedIcon(int iconNumber) {
  auto icon = ui.Icon();
  if (ui.iconGuessedWin) ui.iconGuessedWin->sprite = icon->Bn_Icon;
  // A long name shrinks, then takes two lines (the label's fit).
  if (ui.iconWinNameText) ui.iconWinNameText->set_text(Texts::IconName(ui.world(), icon->IconName));
  if (ui.iconWinNumberText) ui.iconWinNumberText->set_phrase(Tr("game.icon", {iconNumber}));
  ui.HideLayers(ui.iconLayersWin);
  size_t i = 0;
  for (const auto& [color, sprite] : icon->ResultColors) {
    if (i >= ui.iconLayersWin.size()) break;
    ui.iconLayersWin[i]->sprite = sprite;
    ui.Show(ui.iconLayersWin[i++], true);
  }
}

void GameWin::NextIcon() {
  if (ui.Leaving() || nextRequested || !winSequenceRunning) return;
  nextRequested = true;
  ui.start_routine(NextIconRoutine());
}

engine::Routine GameWin::NextIconRoutine() {
  co_await engine::wait_seconds(0.3);
  if (ui.Leaving()) {
    ui.cutWhileLeaving = true;
    co_return;
  }
  ui.NextIconProcess();
  // Icon 13 reached through Next offers the rate-us prompt with its gift, in every game type.
  if (ui.rateUs && !ui.Leaving() &&
      ui.playerSaveManager->GetIconNumber(ui.playedGameType) == kRateUsIcon && !ui.OverlayShown())
    ui.rateUs->ShowRewardsPanel();
}

void GameWin::LaunchLevelStartEvent() {
  if (ui.playedGameType != Core::GameType::DEFAULT) {
    ui.SetScreenName(AnalyticsScreenNames::CHALLENGE_GAME);
    ui.RiseGameplayEvent({.type = AnalyticsEventTypes::CHALLENGE_LEVEL_START,
                          .name = AnalyticsEventsNames::CHALLENGE_LEVEL_START});
  } else {
    ui.SetScreenName(AnalyticsScreenNames::STORY_GAME);
    ui.RiseGameplayEvent(
        {.type = AnalyticsEventTypes::LEVEL_START, .name = AnalyticsEventsNames::LEVEL_START});
  }
}

// The list is done: that game starts over, and a challenge replayed later starts with fresh
// colors on every icon.
void GameWin::GameFinished(Core::GameType gameType) {
  // The last icon's win: its level end carries the advanced icon number and the lives it was
  // finished with, as every icon's does, so it is sent before the restart resets them.
  if (winSequenceRunning && gameType == ui.playedGameType) {
    listFinished = true;
    ui.RiseGameplayEvent(
        {.type = AnalyticsEventTypes::LEVEL_END, .name = AnalyticsEventsNames::LEVEL_END});
  }
  // The congratulations cover the lower part of the win screen: the number would peek out.
  ui.Show(ui.iconWinNumberText, false);
  ui.Show(ui.congratsCanvas, true);
  ui.playerSaveManager->ResetGame(gameType);
  if (gameType != Core::GameType::DEFAULT && ui.gameManager->CurrentGameType() == gameType)
    ui.levelsDataManager->ResetCurrentLvlDataPressedColors();
}

}  // namespace Tintwise::Monos
