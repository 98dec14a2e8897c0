/*
 * Turns the saved icon number plus the skipped records into one playable record, then fetches its
 * pictures. RecordAt answers at once with the bare record, while RetrieveCurrentLvlDataInfo runs
 * as a routine and publishes the icon only when its loads have ended. Both read the story by
 * zero-based index and challenges from a table keyed from 1. The skip count is tied to the saved
 * number it started from and lapses when that number moves.
 */
#include "game/core/GameManager.h"

#include "engine/core/log.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"

namespace Tintwise::Core {

void GameManager::Init() {
  InitializableSingleton::Init();
  currentGameType = GameType::DEFAULT;
}

void GameManager::AfterManagersInit() {
  playerSaveManager = PlayerSaveManager::Instance();
  levelsDataManager = LevelsDataManager::Instance();
}

void GameManager::ReleaseSprites(LevelDataInfo& icon) {
  icon.Bn_Icon = nullptr;
  for (int color : icon.ResultColors.Keys()) icon.ResultColors.Set(color, nullptr);
}

int GameManager::SkippedRecords() const {
  const PlayerSaveManager* save =
      playerSaveManager ? playerSaveManager : PlayerSaveManager::Instance();
  return save && save->GetIconNumber() == skippedFrom ? skippedRecords : 0;
}

void GameManager::SkipRecord() {
  const PlayerSaveManager* save =
      playerSaveManager ? playerSaveManager : PlayerSaveManager::Instance();
  if (!save) return;
  // Zero also means an old count has lapsed: two skips counted from icon 7 are dropped once the
  // saved number is 8, and this skip becomes the first from 8.
  if (SkippedRecords() == 0) {
    skippedRecords = 0;
    skippedFrom = save->GetIconNumber();
  }
  ++skippedRecords;
}

std::shared_ptr<LevelDataInfo> GameManager::RecordAt(int n) const {
  LevelsDataManager* levels = levelsDataManager ? levelsDataManager : LevelsDataManager::Instance();
  if (!levels) return nullptr;
  if (currentGameType == GameType::DEFAULT) return levels->BuildAndGetLevelDataInfoByIndex(n - 1);
  const LevelTable* table = levels->TableFor(currentGameType);
  if (!table) return nullptr;
  auto it = table->find(n);
  return it != table->end() ? it->second : nullptr;
}

engine::Routine GameManager::RetrieveCurrentLvlDataInfo(std::function<void()> OnLvlDataRetrieved) {
  LevelsDataManager* levels = levelsDataManager ? levelsDataManager : LevelsDataManager::Instance();
  PlayerSaveManager* save = playerSaveManager ? playerSaveManager : PlayerSaveManager::Instance();
  if (!levels || !save) {
    engine::log::error("GameManager needs the level catalogue and the saved progress.");
    co_return;
  }
  int count = 0;
  LevelTable* table = nullptr;
  if (currentGameType == GameType::DEFAULT) {
    count = static_cast<int>(levels->LevelDatas().size());
  } else if ((table = levels->TableFor(currentGameType))) {
    count = static_cast<int>(table->size());
  }
  currentLvlDataLenght = count;

  // Icon numbers run from 1 to count; one past the last record means the game is done. Past
  // records that were only skipped, nothing was finished: nothing is left to show.
  const int skipped = SkippedRecords();
  const int n = save->GetIconNumber() + skipped;
  if (skipped > 0 && n > count) {
    engine::log::error("No icon from " + std::to_string(save->GetIconNumber()) +
                       " on can be shown; the saved progress is kept.");
    co_return;
  }
  // One past the end is let through for the finish below: with 10 records, 11 ends the game and 12
  // is an error. An empty list is an error, not a finish.
  if (n < 1 || count == 0 || n > count + 1) {
    engine::log::error("Icon number not correct for this game.");
    co_return;
  }
  if (n == count + 1) {
    OnGamefinished.raise(currentGameType);
    engine::log::info("Game finished.");
    co_return;
  }

  // The range check keeps at() from throwing as long as the table's keys run from 1 to count. The
  // shared pointer keeps the record alive across the waits.
  std::shared_ptr<LevelDataInfo> icon =
      table ? table->at(n) : levels->BuildAndGetLevelDataInfoByIndex(n - 1);

  // Cleared first, so that a missing package leaves no picture from an earlier play and the check
  // below reports it.
  icon->Bn_Icon = nullptr;
  if (auto package = levels->BNIconsPackage()) {
    auto load = package->load_sprite("bn_" + icon->IconName);
    co_await engine::wait_for(load);
    icon->Bn_Icon = load->value();
  }
  if (!icon->Bn_Icon) engine::log::error("BNIcon not found: " + icon->IconName);

  // Keys() hands out a copy, so storing layers cannot disturb the loop. A layer that fails to load
  // is stored as null and the icon still goes out.
  for (int color : icon->ResultColors.Keys()) {
    engine::SpriteRef layer;
    if (auto package = levels->GuessedIconsPackage()) {
      auto load = package->load_sprite(std::to_string(color) + "_" + icon->IconName);
      co_await engine::wait_for(load);
      layer = load->value();
    }
    if (!layer)
      engine::log::error("Layer not found: " + std::to_string(color) + "_" + icon->IconName);
    icon->ResultColors.Set(color, layer);
  }

  // A challenge's icons live in its list for the whole run: the icon left behind gives its
  // pictures back (what still shows them keeps its own reference) and loads them again if played.
  if (currentLvlDataInfo && currentLvlDataInfo != icon) ReleaseSprites(*currentLvlDataInfo);
  currentLvlDataInfo = icon;
  // Reached only with an icon published; the early exits above keep the previous icon and do not
  // call back.
  if (OnLvlDataRetrieved) OnLvlDataRetrieved();
}

}  // namespace Tintwise::Core
