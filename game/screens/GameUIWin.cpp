// Icon completion: the player level, the win sequence with the icon in full color, Next, and
// the congratulations when a list is finished.
#include <algorithm>
#include <cctype>
#include <cmath>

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

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsScreenNames;

namespace {

constexpr int kParticleBurst = 60;  // per emitter
constexpr int kRateUsIcon = 13;

constexpr size_t kNameLine = 18;  // characters that fit across the win panel

// blue_whale reads BLUE WHALE.
std::string DisplayName(std::string name) {
  for (char& ch : name)
    ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

// A long name goes on two lines, broken at the space nearest its middle.
std::string WrappedName(const std::string& name) {
  if (name.size() <= kNameLine) return name;
  size_t best = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] == ' ' &&
        (best == std::string::npos ||
         std::abs(int(i) - int(name.size() / 2)) < std::abs(int(best) - int(name.size() / 2))))
      best = i;
  if (best == std::string::npos) return name;
  return name.substr(0, best) + "<br>" + name.substr(best + 1);
}

}  // namespace

// The level display for icon N of the game being played. A tenth story icon completed raises
// the level: in play the rise is saved together with the advanced icon number, in the icon
// test mode (no win screen follows) at once. Opening the screen on such an icon only shows
// where the player stands.
void GameUI::RefreshPlayerLevelInfo(LevelRise rise) {
  const int n = playerSaveManager->GetIconNumber(playedGameType) + gameManager->SkippedRecords();
  const bool levelUp =
      rise != LevelRise::NONE && playedGameType == Core::GameType::DEFAULT && n > 0 && n % 10 == 0;
  if (levelUp && rise == LevelRise::AT_ONCE) {
    playerSaveManager->PlayerData().Level += 1;
    playerSaveManager->UpdatePlayerData();
  }
  pendingLevelUp = levelUp && rise == LevelRise::WITH_WIN_SCREEN;
  if (lvlSlider) lvlSlider->set_value(levelUp ? 0.0f : n / 10.0f - std::floor(n / 10.0f));
  ShowPlayerLevel(playerSaveManager->PlayerData().Level + (pendingLevelUp ? 1 : 0));
  if (greatJobText) greatJobText->set_text(levelUp ? "LEVEL UP!" : "GREAT JOB!");
  if (levelUp) PlaySound(Core::Sounds::LEVEL_UP);
  Show(levelUp ? startsParticles : confettiParticles, false);
  PlayParticles(levelUp ? confettiParticles : startsParticles);
}

// The level's text and badge picture; past the last picture the badge keeps the last one.
void GameUI::ShowPlayerLevel(int level) {
  if (playerLvlProgressImg && level >= 0 && !playerLevelBGs.empty())
    playerLvlProgressImg->sprite =
        playerLevelBGs[std::min(static_cast<size_t>(level), playerLevelBGs.size() - 1)];
  if (lvlNumberText) lvlNumberText->set_text("Level " + std::to_string(level + 1));
}

void GameUI::PlayParticles(engine::Object* group) {
  if (!group) return;
  Show(group, true);
  for (size_t i = 0; i < group->child_count(); ++i)
    if (auto* effect = group->child(i).get_component<engine::fx::ParticleEffect>()) {
      effect->clear();
      effect->burst(kParticleBurst);
    }
}

engine::Routine GameUI::ShowWinScreen() {
  co_await engine::wait_seconds(0.5);
  Show(winNextButton, false);
  Show(iconWinNumberText, true);
  layerCounter = 0;
  const int n = playerSaveManager->GetIconNumber(playedGameType) + gameManager->SkippedRecords();
  ShowCompletedIcon(n);
  // One write: the advanced icon number (past the icon won, and so past the records skipped
  // before it) and, on a tenth story icon, the new level.
  playerSaveManager->SetIconNumber(playedGameType, n + 1);
  gameManager->ForgetSkippedRecords();
  if (pendingLevelUp) playerSaveManager->PlayerData().Level += 1;
  pendingLevelUp = false;
  playerSaveManager->UpdatePlayerData();
  // A switch under way takes the screen away: the progress is kept, nothing more is shown.
  if (Leaving()) {
    cutWhileLeaving = true;
    co_return;
  }
  listFinished = false;
  co_await gameManager->GetCurrentLvlDataInfo([this] { Show(winNextButton, true); });
  if (Leaving()) {
    cutWhileLeaving = true;
    co_return;
  }
  Show(winScreenCanvas, true);
  // A finished list sent its level end before starting over (GameFinished); no icon starts.
  if (listFinished) co_return;
  LaunchLevelStartEvent();
  RiseGameplayEvent(AnalyticsEventTypes::LEVEL_END, AnalyticsEventsNames::LEVEL_END);
}

void GameUI::ShowCompletedIcon(int iconNumber) {
  auto icon = Icon();
  if (iconGuessedWin) iconGuessedWin->sprite = icon->Bn_Icon;
  if (iconWinNameText) {
    const std::string name = WrappedName(DisplayName(icon->IconName));
    size_t longest = 0;
    for (const std::string& line : engine::ui::split_lines(name))
      longest = std::max(longest, line.size());
    iconWinNameText->font_size = longest > kNameLine ? int(60 * kNameLine / longest) : 60;
    iconWinNameText->set_text(name);
  }
  if (iconWinNumberText) iconWinNumberText->set_text("Icon " + std::to_string(iconNumber));
  HideLayers(iconLayersWin);
  size_t i = 0;
  for (const auto& [color, sprite] : icon->ResultColors) {
    if (i >= iconLayersWin.size()) break;
    iconLayersWin[i]->sprite = sprite;
    Show(iconLayersWin[i++], true);
  }
}

void GameUI::NextIcon() {
  if (Leaving() || nextRequested || !winSequenceRunning) return;
  nextRequested = true;
  start_routine(NextIconRoutine());
}

engine::Routine GameUI::NextIconRoutine() {
  co_await engine::wait_seconds(0.3);
  if (Leaving()) {
    cutWhileLeaving = true;
    co_return;
  }
  NextIconProcess();
  // Icon 13 reached through Next offers the rate-us prompt with its gift, in every game type.
  if (rateUs && !Leaving() && playerSaveManager->GetIconNumber(playedGameType) == kRateUsIcon &&
      !OverlayShown())
    rateUs->ShowRewardsPanel();
}

void GameUI::LaunchLevelStartEvent() {
  if (playedGameType != Core::GameType::DEFAULT) {
    SetScreenName(AnalyticsScreenNames::CHALLENGE_GAME);
    RiseGameplayEvent(AnalyticsEventTypes::CHALLENGE_LEVEL_START,
                      AnalyticsEventsNames::CHALLENGE_LEVEL_START);
  } else {
    SetScreenName(AnalyticsScreenNames::STORY_GAME);
    RiseGameplayEvent(AnalyticsEventTypes::LEVEL_START, AnalyticsEventsNames::LEVEL_START);
  }
}

// The list is done: that game starts over, and a challenge replayed later starts with fresh
// colors on every icon.
void GameUI::GameFinished(Core::GameType gameType) {
  // The last icon's win: its level end carries the advanced icon number and the lives it was
  // finished with, as every icon's does, so it is sent before the restart resets them.
  if (winSequenceRunning && gameType == playedGameType) {
    listFinished = true;
    RiseGameplayEvent(AnalyticsEventTypes::LEVEL_END, AnalyticsEventsNames::LEVEL_END);
  }
  // The congratulations cover the lower part of the win screen: the number would peek out.
  Show(iconWinNumberText, false);
  Show(congratsCanvas, true);
  playerSaveManager->ResetGame(gameType);
  if (gameType != Core::GameType::DEFAULT && gameManager->CurrentGameType() == gameType)
    levelsDataManager->ResetCurrentLvlDataPressedColors();
}

}  // namespace Tintwise::Monos
