// The challenges menu: one entry per challenge, unlocked by rewarded videos watched from here
// (or by the player level, the second way), and the extra-life video of the main menu. Every
// video reward goes through OnVideoFinished, which grants only what this menu asked for.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/frame/ShortTween.h"
#include "game/screens/MainMenu.h"
#include "game/widgets/LivesCounter.h"

namespace Tintwise::Monos {

using Core::AnalyticsMissionType;
using Core::AnalyticsScreenNames;
using Core::GameType;

const std::array<MainMenu::ChallengeRow, 4> MainMenu::kChallenges = {{
    {Challenge::CHRISTMAS, VideoReward::VR_XMAS, GameType::XMAS,
     AnalyticsMissionType::CHALLENGE_CHRISTMAS, 1, 9, "Christmas",
     &MainMenu::txt_christmasChallenge, &MainMenu::img_lockChristmasChallenge,
     &MainMenu::xmasButton},
    {Challenge::MOTOR, VideoReward::VR_MOTOR, GameType::MOTOR,
     AnalyticsMissionType::CHALLENGE_MOTOR, 4, 19, "Motor", &MainMenu::txt_MotorChallenge,
     &MainMenu::img_lockMotorChallenge, &MainMenu::motorButton},
    {Challenge::USA_SPORTS, VideoReward::VR_USA_SPORTS, GameType::USA_SPORTS,
     AnalyticsMissionType::CHALLENGE_USASPORTS, 4, 39, "UsaSports", &MainMenu::txt_USAmasChallenge,
     &MainMenu::img_lockUSAChallenge, &MainMenu::usaSportButton},
    {Challenge::CANDIES, VideoReward::VR_CANDIES, GameType::CANDIES,
     AnalyticsMissionType::CHALLENGE_CANDIES, 4, 49, "Candies", &MainMenu::txt_CandiesChallenge,
     &MainMenu::img_lockCandiesChallenge, &MainMenu::candiesButton},
}};

const MainMenu::ChallengeRow* MainMenu::RowFor(VideoReward forReward) {
  for (const auto& row : kChallenges)
    if (row.reward == forReward) return &row;
  return nullptr;
}

const MainMenu::ChallengeRow* MainMenu::RowNamed(const std::string& controlName) {
  for (const auto& row : kChallenges)
    if (controlName == row.controlName) return &row;
  return nullptr;
}

// The saved progress of one challenge (its video count and unlocked flag).
static const Core::Keys::ChallengeKeys& KeysOf(Core::GameType type) {
  return *Core::Keys::ForChallenge(type);
}

bool MainMenu::IsUnlocked(const ChallengeRow& row) const {
  return playerManager && playerManager->PlayerData().*KeysOf(row.type).activatedField;
}

// ---- Opening and closing -----------------------------------------------------------------

void MainMenu::Challenges() {
  if (Refused()) return;
  UpdateAllChallenges();
  AfterTween([this] {
    Show(challengesCanvas, true);
    SetScreenName(AnalyticsScreenNames::CHALLENGES_MENU);
  });
}

// Hosted by the menu's controller, which is never hidden, so it runs to its end.
void MainMenu::BackFromChallenges() {
  if (Refused()) return;
  AfterTween([this] {
    Show(challengesCanvas, false);
    SetScreenName(AnalyticsScreenNames::MAIN_MENU);
  });
}

// ---- Display ---------------------------------------------------------------------------------

void MainMenu::UpdateAllChallenges() {
  UpdateChristmasChallenge();
  UpdateMotorChallenge();
  UpdateUsaSportsChallenge();
  UpdateCandiesChallenge();
  SetLockedButtonsInteractable(adsManager && adsManager->VideoRewardIsLoaded());
}

void MainMenu::UpdateChristmasChallenge() {
  UpdateChallenge(kChallenges[0]);
}
void MainMenu::UpdateMotorChallenge() {
  UpdateChallenge(kChallenges[1]);
}
void MainMenu::UpdateUsaSportsChallenge() {
  UpdateChallenge(kChallenges[2]);
}
void MainMenu::UpdateCandiesChallenge() {
  UpdateChallenge(kChallenges[3]);
}

void MainMenu::UpdateChallenge(const ChallengeRow& row) {
  if (!playerManager) return;
  engine::ui::Text* label = this->*row.label;
  engine::ui::Button* button = this->*row.button;
  if (IsUnlocked(row)) {
    Show(this->*row.lockImage, false);
    if (label) label->set_text("Unlocked");
    if (button) button->set_interactable(ChallengesReady() && !Leaving());
    return;
  }
  Show(this->*row.lockImage, true);
  const int watched = playerManager->PlayerData().*KeysOf(row.type).videosField;
  if (label) label->set_text("Videos To Unlock:<br> " + std::to_string(row.videosNeeded - watched));
}

// A locked entry plays a video: usable while one is ready (and never once the menu is leaving).
void MainMenu::SetLockedButtonsInteractable(bool on) {
  for (const auto& row : kChallenges)
    if (engine::ui::Button* button = this->*row.button; button && !IsUnlocked(row))
      button->set_interactable(on && ChallengesReady() && !Leaving());
}

// ---- Unlock videos -------------------------------------------------------------------------

void MainMenu::PlayVideoToUnlockChristmasChallenge() {
  PlayVideoToUnlock(kChallenges[0]);
}
void MainMenu::PlayVideoToUnlockMotorChallenge() {
  PlayVideoToUnlock(kChallenges[1]);
}
void MainMenu::PlayVideoToUnlockUSASportsChallenge() {
  PlayVideoToUnlock(kChallenges[2]);
}
void MainMenu::PlayVideoToUnlockCandiesChallenge() {
  PlayVideoToUnlock(kChallenges[3]);
}

void MainMenu::PlayVideoToUnlock(const ChallengeRow& row) {
  if (Refused()) return;
  reward = row.reward;
  if (IsUnlocked(row)) {
    StartChallenge(row);
    return;
  }
  StartRewardedVideo(row.reward);
}

void MainMenu::PlayVideoToGainExtraLife() {
  if (Refused()) return;
  reward = VideoReward::VR_EXTRALIFE;
  StartRewardedVideo(VideoReward::VR_EXTRALIFE);
}

// The reward is remembered only when the video really starts; one video at a time.
bool MainMenu::StartRewardedVideo(VideoReward forReward) {
  if (pendingReward || !adsManager || !adsManager->ShowRewardedVideo()) {
    engine::log::info("No se ha podido reproducir el anuncio");
    return false;
  }
  pendingReward = forReward;
  return true;
}

// The reward step, on the main thread: what this menu's own video was for, once.
void MainMenu::OnVideoFinished() {
  if (!pendingReward || Leaving() || !playerManager) return;
  const VideoReward granted = *pendingReward;
  pendingReward.reset();
  if (const ChallengeRow* row = RowFor(granted)) {
    GrantChallengeVideo(*row);
  } else {
    const int lives = playerManager->GrantLives(Core::GameType::DEFAULT, 1);
    if (lifesCounter) lifesCounter->Gain(lives, "+1 LIFE!");
  }
}

void MainMenu::GrantChallengeVideo(const ChallengeRow& row) {
  playerManager->CountChallengeVideo(row.type, row.videosNeeded);
  UpdateChallenge(row);
}

void MainMenu::OnAdLoad() {
  SetLockedButtonsInteractable(true);
}

// A video closed: whatever it was for is no longer awaited (its reward, if any, came first).
void MainMenu::OnAdClose() {
  pendingReward.reset();
  SetLockedButtonsInteractable(false);
}

// ---- Starting a challenge ------------------------------------------------------------------

void MainMenu::PlayChristmasChallenge() {
  StartChallenge(kChallenges[0]);
}
void MainMenu::PlayMotorChallenge() {
  StartChallenge(kChallenges[1]);
}
void MainMenu::PlayUSAChallenge() {
  StartChallenge(kChallenges[2]);
}
void MainMenu::PlayCandiesChallenge() {
  StartChallenge(kChallenges[3]);
}

// Nothing changes unless the start really happens: the busy check and the catalogue first.
void MainMenu::StartChallenge(const ChallengeRow& row) {
  if (Refused() || !ChallengesReady() || !gameManager) return;
  gameManager->SetCurrentGameType(row.type);
  gameManager->SetItIsChallenge(true);
  RiseChallengeStart(row.mission);
  PlayGame();
}

// Raised once the challenge is the current game: its own icon number and its own lives.
void MainMenu::RiseChallengeStart(AnalyticsMissionType mission) {
  if (!analyticsManager || !playerManager) return;
  const auto& data = playerManager->PlayerData();
  analyticsManager->RiseCustomEvent(
      Core::AnalyticsEventTypes::CHALLENGE_START, Core::AnalyticsEventsNames::CHALLENGE_START,
      playerManager->GetIconNumber(), mission, playerManager->GetLifes(), data.EraserAmount,
      data.PaintbrushAmount);
}

void MainMenu::PlayChallenge(const engine::Object* control) {
  if (Refused() || !ChallengesReady() || !gameManager || !playerManager) return;
  const ChallengeRow* row = control ? RowNamed(control->name()) : nullptr;
  if (!row) {
    engine::log::error(std::string(kLogPrefix) + "no challenge is named '" +
                       (control ? control->name() : std::string()) + "'");
    return;
  }
  const size_t index = static_cast<size_t>(row->challenge);
  if (!playerManager->UnlockedChallenges()[index] && !playerManager->testChallenges) return;
  StartChallenge(*row);
}

// The level-based unlock: each challenge's button under the challenges menu carries a "Locked"
// image, shown while the player level is below the challenge's.
void MainMenu::CheckUnlockedChallenges() {
  if (!challengesCanvas || !playerManager) return;
  const int level = playerManager->PlayerData().Level;
  for (const auto& row : kChallenges) {
    engine::Object* button = nullptr;
    Walk(*challengesCanvas, [&](engine::Object& o) {
      if (!button && o.name() == row.controlName && o.get_component<engine::ui::Button>())
        button = &o;
    });
    engine::Object* lock = button ? button->find("Locked") : nullptr;
    if (!lock) continue;
    lock->set_active(level < row.levelLock);
    playerManager->UnlockedChallenges()[static_cast<size_t>(row.challenge)] = !lock->active_self();
  }
}

}  // namespace Tintwise::Monos
