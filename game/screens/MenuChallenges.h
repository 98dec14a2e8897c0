// The main menu's challenges: the challenges panel (one entry per challenge, unlocked by
// rewarded videos watched from here or by the player level, the second way), the extra-life
// video, and the one video this menu waits for. Every video reward goes through
// OnVideoFinished, which grants only what this menu asked for, once. A part of MainMenu, which
// holds its widgets (scene data) and hosts its routines.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "game/core/AnalyticsTypes.h"
#include "game/core/GameType.h"

namespace engine {
class Object;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace Tintwise::Monos {

class MainMenu;

class MenuChallenges {
 public:
  enum class Challenge { CHRISTMAS = 0, MOTOR = 1, USA_SPORTS = 2, CANDIES = 3 };
  enum class VideoReward {
    VR_XMAS = 0,
    VR_MOTOR = 1,
    VR_USA_SPORTS = 2,
    VR_CANDIES = 3,
    VR_EXTRALIFE = 4
  };

  explicit MenuChallenges(MainMenu& menu) : ui(menu) {}

  // One row per challenge; every per-challenge operation reads it.
  struct ChallengeRow {
    Challenge challenge;
    VideoReward reward;
    Core::GameType type;
    Core::AnalyticsMissionType mission;
    int videosNeeded;
    int levelLock;            // the level-based lock holds while the player level is below it
    const char* controlName;  // the level-based way's control
    engine::ui::Text* MainMenu::*label;
    engine::ui::Image* MainMenu::*lockImage;
    engine::ui::Button* MainMenu::*button;
  };
  static const std::array<ChallengeRow, 4> kChallenges;

  void Challenges();
  void BackFromChallenges();
  void UpdateAllChallenges();
  void UpdateChallenge(const ChallengeRow& row);
  // A locked entry plays a video: usable while one is ready (and never once the menu leaves).
  void SetLockedButtonsInteractable(bool on);
  void PlayVideoToUnlock(const ChallengeRow& row);
  void PlayVideoToGainExtraLife();
  void StartChallenge(const ChallengeRow& row);
  // The level-based way: `control` is the pressed control, which names the challenge.
  void PlayChallenge(const engine::Object* control);
  void CheckUnlockedChallenges();
  // The level-based unlocks follow the level a progress reset went back to.
  void RefreshUnlockedChallengesFromLevel();
  // The advertising notices' work, on the main thread.
  void OnVideoFinished();
  void OnAdLoad();
  void OnAdClose();
  // The menu leaves: no reward is awaited any more.
  void ForgetPendingReward() { pendingReward.reset(); }

  std::optional<VideoReward> PendingReward() const { return pendingReward; }

 private:
  static const ChallengeRow* RowFor(VideoReward reward);
  static const ChallengeRow* RowNamed(const std::string& controlName);
  bool IsUnlocked(const ChallengeRow& row) const;
  bool StartRewardedVideo(VideoReward forReward);
  void GrantChallengeVideo(const ChallengeRow& row);
  void RiseChallengeStart(Core::AnalyticsMissionType mission);

  MainMenu& ui;
  std::optional<VideoReward> pendingReward;  // the reward of the video this menu started
};

}  // namespace Tintwise::Monos
