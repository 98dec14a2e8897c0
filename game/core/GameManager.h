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
  void SetCurrentGameType(GameType type) { currentGameType = type; }
  bool ItIsChallenge() const { return itIsChallenge; }
  void SetItIsChallenge(bool value) { itIsChallenge = value; }
  const std::shared_ptr<LevelDataInfo>& CurrentLvlDataInfo() const { return currentLvlDataInfo; }
  int CurrentLvlDataLenght() const { return currentLvlDataLenght; }

  engine::Event<GameManager, GameType> OnGamefinished;

  // Assembles the current icon and loads its sprites; the caller runs it to its end.
  engine::Routine GetCurrentLvlDataInfo(std::function<void()> OnLvlDataRetrieved);

 private:
  static void ReleaseSprites(LevelDataInfo& icon);

  GameType currentGameType = GameType::DEFAULT;
  bool itIsChallenge = false;
  std::shared_ptr<LevelDataInfo> currentLvlDataInfo;
  int currentLvlDataLenght = 0;
  PlayerSaveManager* playerSaveManager = nullptr;
  LevelsDataManager* levelsDataManager = nullptr;
};

}  // namespace Tintwise::Core
