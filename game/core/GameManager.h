// Which game is being played (the story or a challenge) and which icon comes next. On request
// it assembles that icon and loads its picture and color layers from the packages.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "game/core/GameType.h"
#include "game/core/LevelDataInfo.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Core {

class LevelsDataManager;
class PlayerSaveManager;

class GameManager : public Utils::InitializableSingleton<GameManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.GameManager";

  void Init() override;
  void AfterManagersInit() override;

  GameType CurrentGameType() const { return currentGameType; }
  void SetCurrentGameType(GameType type) {
    currentGameType = type;
    skippedRecords = 0;
  }
  bool ItIsChallenge() const { return itIsChallenge; }
  void SetItIsChallenge(bool value) { itIsChallenge = value; }
  const std::shared_ptr<LevelDataInfo>& CurrentLvlDataInfo() const { return currentLvlDataInfo; }
  int CurrentLvlDataLenght() const { return currentLvlDataLenght; }

  // Records the game screen has passed over as unplayable since it opened, counted from the
  // saved icon number of the current game. The icon shown is that number plus these: a record
  // that cannot be shown never moves the saved progress, so a level file put right brings every
  // icon back where it was. Once the saved number moves (a win, a reset), they count no more.
  int SkippedRecords() const;
  void SkipRecord();
  void ForgetSkippedRecords() { skippedRecords = 0; }
  // The record of icon `n` (from 1) of the current game, without its pictures; null when the
  // game has none.
  std::shared_ptr<LevelDataInfo> RecordAt(int n) const;

  engine::Event<GameManager, GameType> OnGamefinished;

  // Assembles the current icon and loads its sprites; the caller runs it to its end. A temporary
  // callback may capture only references and plain values (engine::kSafeRoutineCallable).
  template <class F>
  engine::Routine GetCurrentLvlDataInfo(F&& OnLvlDataRetrieved) {
    static_assert(engine::kSafeRoutineCallable<F>,
                  "GetCurrentLvlDataInfo: a temporary callback may only capture references and "
                  "plain values (g++ 12 destroys it twice); pass a named std::function");
    return RetrieveCurrentLvlDataInfo(std::function<void()>(std::forward<F>(OnLvlDataRetrieved)));
  }

 private:
  engine::Routine RetrieveCurrentLvlDataInfo(std::function<void()> OnLvlDataRetrieved);
  static void ReleaseSprites(LevelDataInfo& icon);

  GameType currentGameType = GameType::DEFAULT;
  bool itIsChallenge = false;
  std::shared_ptr<LevelDataInfo> currentLvlDataInfo;
  int currentLvlDataLenght = 0;
  int skippedRecords = 0;
  int skippedFrom = 0;  // the saved icon number they were counted from
  PlayerSaveManager* playerSaveManager = nullptr;
  LevelsDataManager* levelsDataManager = nullptr;
};

}  // namespace Tintwise::Core
