// The player's progress: one PlayerSaveData record kept in memory and persisted key by key in
// the preferences store. SetDataValues rebuilds the record (at start-up and when remote tuning
// values arrive). Play changes it through the operations that say what happens (a hammer spent,
// lives granted to a game, the wait started, an icon won), each saving the keys it changed;
// UpdatePlayerData writes the whole record (start-up defaults, remote tuning). Also the per-game
// views (icon number, lives, order string of the current game), the resets, and the spin-wheel
// waiting countdown that survives closing the game.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "game/core/GameType.h"
#include "game/core/TimeOfDay.h"
#include "game/core/UtcTime.h"
#include "game/frame/InitializableBehaviour.h"
#include "game/records/PlayerSaveData.h"

namespace engine {
class PrefsStore;
}
namespace testing_support {
struct ProgressSetup;
}

namespace Tintwise::Core {

class GameManager;
class LevelsDataManager;

class PlayerSaveManager : public Utils::InitializableSingleton<PlayerSaveManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.PlayerSaveManager";

  // ---- Tuning fields (scene data; most are remote-configurable) --------------------------------
  // Built-in values are a developer's; the start-up scene sets a release's.
  bool useRemoteConfig = false;
  bool testIconNumbers = true;
  int mainGameStartingIcon = 1;
  int xmasStartingIcon = 1;
  int motorStartingIcon = 1;
  int usaSportsStartingIcon = 1;
  int candiesStartingIcon = 1;
  bool testLifes = false;
  int testInitLifes = 0;
  bool testPowerUps = false;
  int testHammerAmount = 2;
  int testPaintbrushAmount = 2;
  bool testChallenges = false;
  bool testTutorial = true;
  bool testIcons = true;
  int startingChallengeLifes = 5;
  int rouletteInitialWaitingTime = 10;
  bool useWaitPerLevel = false;
  std::vector<int> rouletteWaitingTimeLevels;
  int iconAmountToShowAd = 2;

  // Where the countdown reads the local time of day and the UTC date and time; automation
  // replaces them for repeatable runs.
  std::function<TimeOfDay()> clockOfDay = TimeOfDay::Now;
  std::function<UtcTime()> clockUtc = UtcTime::Now;

  PlayerSaveManager();
  ~PlayerSaveManager() override;

  // ---- Manager contract ------------------------------------------------------------------------
  void Init() override;
  void AfterManagersInit() override;

  // ---- The record ------------------------------------------------------------------------------
  // Read-only: play changes it through the operations below (tests set it up through
  // ProgressSetup).
  const Pocos::PlayerSaveData& PlayerData() const { return playerData; }
  void SetDataValues();
  void UpdatePlayerData();

  int IntroTutorialDone() const { return introTutorialDone; }
  std::array<bool, 4>& UnlockedChallenges() { return unlockedChallenges; }

  // ---- What play does to the progress; each saves what it changed
  // -------------------------------- A hammer or a paintbrush used; false, and nothing spent, when
  // the stock is empty.
  bool SpendHammer();
  bool SpendPaintbrush();
  // Lives granted to a game (a count at or below 0 counts as none); its new count.
  int GrantLives(GameType type, int lives);
  // One life of a game lost, never below 0; the lives left.
  int LoseLife(GameType type);
  // The story's wait for the wheel: started by its last life (both clock stamps, so an older
  // UTC stamp is not read as its start), or cleared by a video, after which the next wait
  // starts from the level's full time.
  void StartWait();
  void ClearWait();
  // The icon of a game won: its number becomes `next`, and with a level-up the level rises in
  // the same step.
  void AdvanceIcon(GameType type, int next, bool levelUp);
  // The level rises alone (the icon test mode, where no win screen follows).
  void RaiseLevel();
  // A challenge lost: back to its first icon with fresh lives; its order is to be drawn anew.
  void RestartChallenge(GameType type);
  // One unlock video of a challenge watched; it unlocks with the `needed`-th.
  void CountChallengeVideo(GameType type, int needed);
  // A challenge's icon order, as the catalogue drew or checked it, for the next start; the record
  // keeps the string it was read with.
  void SaveChallengeOrder(GameType type, const std::string& order);
  // The settings' switches, stored as 1 or 0 (read at the next start, and by the game screen).
  void SetSoundEnabled(bool on);
  void SetColorBlindAssist(bool on);

  // ---- Views of the current game (GameManager::CurrentGameType) --------------------------------
  int GetIconNumber() const;
  void SetIconNumber(int value);
  // The same counter of a named game, for work that must finish in the game it began in.
  int GetIconNumber(GameType type) const;
  void SetIconNumber(GameType type, int value);
  int GetLifes() const;
  void SetLifes(int value);
  std::string CurrentSortedIcons() const;
  void SetCurrentSortedIcons(const std::string& value);

  // ---- Resets ----------------------------------------------------------------------------------
  void ResetGame(GameType gameChallengeType);
  void ResetGameData();
  void ResetChallengesData();
  void SetTutorialDone();
  void ResetTutorial();

  // ---- Spin-wheel countdown --------------------------------------------------------------------
  // The wait the wheel starts from at the player's level; the countdown only shortens it.
  int RouletteWaitForLevel() const;
  void ResetRouletteWaitingTime();
  bool CountingAndUpdateRouletteWaiting(int newTime);
  // Starts the countdown on this manager, so it outlives the screen that asks for it. Its start
  // step runs at once; while a countdown runs, asking again returns that one.
  engine::RoutineHandle CountDownWaitingTime();
  // Stamps "lastTimeOpened" and "lastTimeOpenedUtc" with the current time: each tick, and the
  // game screen when the last life goes.
  void SaveLastTimeOpened();
  const std::string& MinStr() const { return minStr; }
  const std::string& SecStr() const { return secStr; }
  bool IsCountingDown() const { return isCountingDown; }
  // The game shows again after resting behind a hidden window or page (the app's
  // shown_again): the time away, by the wall clock as across a restart, comes off the
  // countdown at its next tick.
  void OnShownAgain();
  engine::Event<PlayerSaveManager> OnCountDownFinish;

  engine::PrefsStore& Store();

 private:
  friend struct testing_support::ProgressSetup;

  int* IconNumberField(GameType type);
  int* LifesField(GameType type);
  GameType CurrentType() const;
  void ApplyTestOverrides();
  void ReadRecord();
  void ReadChallengeFlags();
  void ApplyFirstRunDefaults();
  int StoreInt(const char* key, int value);  // write, then read back
  void SaveIconNumber(GameType type);
  void SaveLifes(GameType type);
  std::optional<int> ReadInt(const char* key);
  void UpdateTimeStrings(int t);
  engine::Routine CountDown();
  // Seconds since the last tick was stamped; nothing when none was, or it cannot be read.
  std::optional<int64_t> SecondsAway();

  Pocos::PlayerSaveData playerData;
  int introTutorialDone = 0;
  std::array<bool, 4> unlockedChallenges{};
  std::string minStr = "00", secStr = "00";
  bool isCountingDown = false;
  engine::RoutineHandle countDown;
  int secondsAwayToTakeOff = 0;  // seconds the countdown rested through, for its next tick
  engine::Connection shownAgain;
  GameManager* gameManager = nullptr;
  LevelsDataManager* levelsDataManager = nullptr;
  std::unique_ptr<engine::PrefsStore> memoryStore;  // when the world has no store
};

}  // namespace Tintwise::Core
