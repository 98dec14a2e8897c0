// The challenges part of the main menu (MenuChallenges.h), and the menu's entries for it.
#include "game/screens/MenuChallenges.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/screens/MainMenu.h"
#include "game/text/Texts.h"
#include "game/widgets/LivesCounter.h"

namespace Tintwise::Monos {

using Core::AnalyticsMissionType;
using Core::AnalyticsScreenNames;
using Core::GameType;

namespace {

// The saved progress of one challenge (its video count and unlocked flag).
const Core::Keys::ChallengeKeys& KeysOf(Core::GameType type) {
  // The lookup is dereferenced without a null test, so a type used in a row of kChallenges must
  // have its keys registered with ForChallenge.
  return *Core::Keys::ForChallenge(type);
}

}  // namespace

// Row order matters twice. The menu's entries below pick rows by position, 0 for Christmas up to 3
// for Candies, and RefreshUnlockedChallengesFromLevel writes the unlock flags by position while
// PlayChallenge reads them by the Challenge value. A new or moved row must keep its position equal
// to that value. The last three members are pointers to MainMenu members, resolved against ui at
// the time of use, so the table can be static.
const std::array<MenuChallenges::ChallengeRow, 4> MenuChallenges::kChallenges = {{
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

// Null is a normal answer here: no row carries VR_EXTRALIFE, and OnVideoFinished takes the missing
// row as the sign to grant a life.
const MenuChallenges::ChallengeRow* MenuChallenges::RowFor(VideoReward forReward) {
  for (const auto& row : kChallenges)
    if (row.reward == forReward) return &row;
  return nullptr;
}

// The match is exact and case-sensitive, so "Motor" finds its row and "motor" finds none.
const MenuChallenges::ChallengeRow* MenuChallenges::RowNamed(const std::string& controlName) {
  for (const auto& row : kChallenges)
    if (controlName == row.controlName) return &row;
  return nullptr;
}

// This is the unlock earned by videos, read from the saved data. It is separate from the
// level-based flags in UnlockedChallenges(), which PlayChallenge consults. Without a player
// manager the challenge counts as locked.
bool MenuChallenges::IsUnlocked(const ChallengeRow& row) const {
  return ui.playerManager && ui.playerManager->PlayerData().*KeysOf(row.type).activatedField;
}

void MenuChallenges::UpdateAllChallenges() {
  for (const auto& row : kChallenges) UpdateChallenge(row);
  // Needed after the loop because UpdateChallenge leaves a locked row's button as it was. Without
  // an ads manager the locked buttons are switched off.
  SetLockedButtonsInteractable(ui.adsManager && ui.adsManager->VideoRewardIsLoaded());
}

// Redraws one row from the saved progress, so it has to run after a change to that progress. The
// label, the button and the player manager may each be absent.
void MenuChallenges::UpdateChallenge(const ChallengeRow& row) {
  if (!ui.playerManager) return;
  engine::ui::Text* label = ui.*row.label;
  engine::ui::Button* button = ui.*row.button;
  if (IsUnlocked(row)) {
    ui.Show(ui.*row.lockImage, false);
    if (label) label->set_phrase(Tr("challenges.unlocked"));
    // An unlocked entry starts the challenge instead of a video, so its button depends on the
    // catalogue and not on whether an ad is loaded.
    if (button) button->set_interactable(ui.ChallengesReady() && !ui.Leaving());
    return;
  }
  ui.Show(ui.*row.lockImage, true);
  const int watched = ui.playerManager->PlayerData().*KeysOf(row.type).videosField;
  // The label shows what is left, not what was watched: with 4 videos needed and 1 watched it says
  // 3.
  if (label) label->set_phrase(Tr("challenges.videos_left", {row.videosNeeded - watched}));
}

// A locked entry plays a video: usable while one is ready (and never once the menu is leaving).
void MenuChallenges::SetLockedButtonsInteractable(bool on) {
  // Unlocked rows are skipped, so an ad loading or closing can't change buttons that no longer
  // need a video.
  for (const auto& row : kChallenges)
    if (engine::ui::Button* button = ui.*row.button; button && !IsUnlocked(row))
      button->set_interactable(on && ui.ChallengesReady() && !ui.Leaving());
}

void MenuChallenges::PlayVideoToUnlock(const ChallengeRow& row) {
  if (ui.Refused()) return;
  // Set even if no video starts afterwards. What gets granted is decided by pendingReward, not by
  // this field.
  ui.reward = row.reward;
  if (IsUnlocked(row)) {
    StartChallenge(row);
    return;
  }
  StartRewardedVideo(row.reward);
}

void MenuChallenges::PlayVideoToGainExtraLife() {
  if (ui.Refused()) return;
  ui.reward = VideoReward::VR_EXTRALIFE;
  StartRewardedVideo(VideoReward::VR_EXTRALIFE);
}

// The reward is remembered only when the video really starts; one video at a time.
bool MenuChallenges::StartRewardedVideo(VideoReward forReward) {
  // The order of the tests counts: ShowRewardedVideo is the one with an effect and comes last, so
  // no second video is requested while a reward is still awaited.
  if (pendingReward || !ui.adsManager || !ui.adsManager->ShowRewardedVideo()) {
    engine::log::info("No se ha podido reproducir el anuncio");
    return false;
  }
  pendingReward = forReward;
  return true;
}

// The reward step, on the main thread: what this menu's own video was for, once.
void MenuChallenges::OnVideoFinished() {
  // A return here for a leaving menu or an absent player manager keeps pendingReward set;
  // OnAdClose clears it.
  if (!pendingReward || ui.Leaving() || !ui.playerManager) return;
  const VideoReward granted = *pendingReward;
  // Cleared before granting, so a repeated call stops at the test above and can't grant the same
  // video twice.
  pendingReward.reset();
  if (const ChallengeRow* row = RowFor(granted)) {
    GrantChallengeVideo(*row);
  } else {
    // The life goes to the DEFAULT game type, whichever type is current, and the counter is given
    // the value GrantLives returns.
    const int lives = ui.playerManager->GrantLives(Core::GameType::DEFAULT, 1);
    if (ui.lifesCounter) ui.lifesCounter->Gain(lives, Tr("lives.gained", {1}));
  }
}

void MenuChallenges::GrantChallengeVideo(const ChallengeRow& row) {
  // The count is saved first because UpdateChallenge reads it back; when this video completes the
  // unlock, the row is redrawn as unlocked at once. OnVideoFinished has already tested
  // playerManager.
  ui.playerManager->CountChallengeVideo(row.type, row.videosNeeded);
  UpdateChallenge(row);
}

void MenuChallenges::OnAdLoad() {
  SetLockedButtonsInteractable(true);
}

// A video closed: whatever it was for is no longer awaited (its reward, if any, came first).
void MenuChallenges::OnAdClose() {
  pendingReward.reset();
  // Locked entries stay off until OnAdLoad reports another video or UpdateAllChallenges finds one
  // loaded.
  SetLockedButtonsInteractable(false);
}

// Nothing changes unless the start really happens: the busy check and the catalogue first.
void MenuChallenges::StartChallenge(const ChallengeRow& row) {
  if (ui.Refused() || !ui.ChallengesReady() || !ui.gameManager) return;
  // The game type must be set before RiseChallengeStart, which reads the icon number and lives of
  // the current game, and PlayGame comes last so that it starts with both settings in place.
  ui.gameManager->SetCurrentGameType(row.type);
  ui.gameManager->SetItIsChallenge(true);
  RiseChallengeStart(row.mission);
  ui.PlayGame();
}

// Raised once the challenge is the current game: its own icon number and its own lives.
void MenuChallenges::RiseChallengeStart(AnalyticsMissionType mission) {
  // A missing analytics manager drops the event, but StartChallenge still goes on to the game.
  if (!ui.analyticsManager || !ui.playerManager) return;
  const auto& data = ui.playerManager->PlayerData();
  ui.analyticsManager->RiseCustomEvent({.type = Core::AnalyticsEventTypes::CHALLENGE_START,
                                        .name = Core::AnalyticsEventsNames::CHALLENGE_START,
                                        .missionLevel = ui.playerManager->GetIconNumber(),
                                        .missionType = mission,
                                        .resourceBalanceLifes = ui.playerManager->GetLifes(),
                                        .resourceBalanceHammer = data.EraserAmount,
                                        .resourceBalanceBrush = data.PaintbrushAmount});
}

void MenuChallenges::PlayChallenge(const engine::Object* control) {
  if (ui.Refused() || !ui.ChallengesReady() || !ui.gameManager || !ui.playerManager) return;
  // A null control is treated like an unknown name: it ends in the log below with an empty name.
  const ChallengeRow* row = control ? RowNamed(control->name()) : nullptr;
  if (!row) {
    engine::log::error(std::string(MainMenu::kLogPrefix) + "no challenge is named '" +
                       (control ? control->name() : std::string()) + "'");
    return;
  }
  // Indexed by the Challenge value, not by the row's position in the table.
  const size_t index = static_cast<size_t>(row->challenge);
  // The level-based flag decides here, and testChallenges opens a challenge regardless of it.
  if (!ui.playerManager->UnlockedChallenges()[index] && !ui.playerManager->testChallenges) return;
  StartChallenge(*row);
}

// The level-based unlock: each challenge's button under the challenges menu carries a "Locked"
// image, shown while the player level is below the challenge's.
void MenuChallenges::CheckUnlockedChallenges() {
  if (!ui.challengesCanvas || !ui.playerManager) return;
  const int level = ui.playerManager->PlayerData().Level;
  for (const auto& row : kChallenges) {
    engine::Object* button = nullptr;
    ui.Walk(*ui.challengesCanvas, [&](engine::Object& o) {
      // The first match is kept and later ones are ignored. The Button test passes over other
      // objects that happen to share the name.
      if (!button && o.name() == row.controlName && o.get_component<engine::ui::Button>())
        button = &o;
    });
    engine::Object* lock = button ? button->find("Locked") : nullptr;
    // Without a button or its "Locked" image, the stored flag keeps its earlier value.
    if (!lock) continue;
    // The bound is inclusive for unlocking: with a levelLock of 19, level 18 shows the lock and
    // level 19 hides it.
    lock->set_active(level < row.levelLock);
    ui.playerManager->UnlockedChallenges()[static_cast<size_t>(row.challenge)] =
        !lock->active_self();
  }
}

// The level-based unlocks follow the level the reset went back to.
void MenuChallenges::RefreshUnlockedChallengesFromLevel() {
  // The caller must have tested playerManager, as ResetGame does, and must have reset the data
  // first, since the level is read from it.
  auto& unlocked = ui.playerManager->UnlockedChallenges();
  const int level = ui.playerManager->PlayerData().Level;
  // The same rule as in CheckUnlockedChallenges, written the other way round, but it sets the
  // flags without touching the "Locked" images.
  for (size_t i = 0; i < kChallenges.size(); ++i) unlocked[i] = level >= kChallenges[i].levelLock;
  // The reset also changes the saved video progress, so labels, lock images and buttons are
  // redrawn from it.
  UpdateAllChallenges();
}

void MenuChallenges::Challenges() {
  if (ui.Refused()) return;
  // Refreshed before the canvas is shown, so the panel doesn't appear with old counts.
  UpdateAllChallenges();
  ui.AfterTween([this] {
    ui.Show(ui.challengesCanvas, true);
    ui.SetScreenName(AnalyticsScreenNames::CHALLENGES_MENU);
  });
}

// Hosted by the menu's controller, which is never hidden, so it runs to its end.
void MenuChallenges::BackFromChallenges() {
  if (ui.Refused()) return;
  ui.AfterTween([this] {
    ui.Show(ui.challengesCanvas, false);
    ui.SetScreenName(AnalyticsScreenNames::MAIN_MENU);
  });
}

// ---- The menu's entries --------------------------------------------------------------------

void MainMenu::Challenges() {
  challenges.Challenges();
}
void MainMenu::BackFromChallenges() {
  challenges.BackFromChallenges();
}
void MainMenu::UpdateAllChallenges() {
  challenges.UpdateAllChallenges();
}
void MainMenu::UpdateChristmasChallenge() {
  // The index is a position in kChallenges, as in the other per-challenge entries below.
  challenges.UpdateChallenge(MenuChallenges::kChallenges[0]);
}
void MainMenu::UpdateMotorChallenge() {
  challenges.UpdateChallenge(MenuChallenges::kChallenges[1]);
}
void MainMenu::UpdateUsaSportsChallenge() {
  challenges.UpdateChallenge(MenuChallenges::kChallenges[2]);
}
void MainMenu::UpdateCandiesChallenge() {
  challenges.UpdateChallenge(MenuChallenges::kChallenges[3]);
}
void MainMenu::PlayVideoToUnlockChristmasChallenge() {
  // For a challenge already unlocked this starts it instead of playing a video.
  challenges.PlayVideoToUnlock(MenuChallenges::kChallenges[0]);
}
void MainMenu::PlayVideoToUnlockMotorChallenge() {
  challenges.PlayVideoToUnlock(MenuChallenges::kChallenges[1]);
}
void MainMenu::PlayVideoToUnlockUSASportsChallenge() {
  challenges.PlayVideoToUnlock(MenuChallenges::kChallenges[2]);
}
void MainMenu::PlayVideoToUnlockCandiesChallenge() {
  challenges.PlayVideoToUnlock(MenuChallenges::kChallenges[3]);
}
void MainMenu::PlayVideoToGainExtraLife() {
  challenges.PlayVideoToGainExtraLife();
}
void MainMenu::PlayChristmasChallenge() {
  // Goes straight to the start, with no video involved; the busy and catalogue tests are made
  // there.
  challenges.StartChallenge(MenuChallenges::kChallenges[0]);
}
void MainMenu::PlayMotorChallenge() {
  challenges.StartChallenge(MenuChallenges::kChallenges[1]);
}
void MainMenu::PlayUSAChallenge() {
  challenges.StartChallenge(MenuChallenges::kChallenges[2]);
}
void MainMenu::PlayCandiesChallenge() {
  challenges.StartChallenge(MenuChallenges::kChallenges[3]);
}
void MainMenu::PlayChallenge(const engine::Object* control) {
  // The control's object name selects the row, so renaming the button in the scene breaks the link
  // to its challenge.
  challenges.PlayChallenge(control);
}
void MainMenu::CheckUnlockedChallenges() {
  challenges.CheckUnlockedChallenges();
}

}  // namespace Tintwise::Monos
